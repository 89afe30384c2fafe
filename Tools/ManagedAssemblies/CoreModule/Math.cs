using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The members of the math value types that the engine computes. All of
    // them are pure functions of their arguments and run on any thread.

    public partial struct Vector3
    {
        public static Vector3 Slerp(Vector3 a, Vector3 b, float t)
        {
            Vector3 result;
            INTERNAL_CALL_Slerp(ref a, ref b, t, out result);
            return result;
        }

        public static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t)
        {
            Vector3 result;
            INTERNAL_CALL_SlerpUnclamped(ref a, ref b, t, out result);
            return result;
        }

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent)
        {
            INTERNAL_CALL_Internal_OrthoNormalize2(ref normal, ref tangent);
        }

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal)
        {
            INTERNAL_CALL_Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        }

        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
        {
            Vector3 result;
            INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SlerpUnclamped(ref Vector3 a, ref Vector3 b, float t, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta,
                                                       float maxMagnitudeDelta, out Vector3 value);
    }

    public partial struct Quaternion
    {
        public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            Quaternion result;
            INTERNAL_CALL_AngleAxis(angle, ref axis, out result);
            return result;
        }

        public static Quaternion AxisAngle(Vector3 axis, float angle)
        {
            Quaternion result;
            INTERNAL_CALL_AxisAngle(ref axis, angle, out result);
            return result;
        }

        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            Quaternion result;
            INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection, out result);
            return result;
        }

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            Quaternion result;
            INTERNAL_CALL_LookRotation(ref forward, ref upwards, out result);
            return result;
        }

        public static Quaternion LookRotation(Vector3 forward)
        {
            return LookRotation(forward, new Vector3(0, 1, 0));
        }

        public static Quaternion Slerp(Quaternion a, Quaternion b, float t)
        {
            Quaternion result;
            INTERNAL_CALL_Slerp(ref a, ref b, t, out result);
            return result;
        }

        public static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t)
        {
            Quaternion result;
            INTERNAL_CALL_SlerpUnclamped(ref a, ref b, t, out result);
            return result;
        }

        public static Quaternion Lerp(Quaternion a, Quaternion b, float t)
        {
            Quaternion result;
            INTERNAL_CALL_Lerp(ref a, ref b, t, out result);
            return result;
        }

        public static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t)
        {
            Quaternion result;
            INTERNAL_CALL_LerpUnclamped(ref a, ref b, t, out result);
            return result;
        }

        public static Quaternion Inverse(Quaternion rotation)
        {
            Quaternion result;
            INTERNAL_CALL_Inverse(ref rotation, out result);
            return result;
        }

        // Euler angles in degrees, rotation order z, then x, then y.
        public Vector3 eulerAngles
        {
            get
            {
                Vector3 radians;
                INTERNAL_CALL_Internal_ToEulerRad(ref this, out radians);
                const float toDegrees = 57.29578f;
                return new Vector3(radians.x * toDegrees, radians.y * toDegrees, radians.z * toDegrees);
            }
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            const float toRadians = 0.017453292f;
            Vector3 radians = new Vector3(x * toRadians, y * toRadians, z * toRadians);
            Quaternion result;
            INTERNAL_CALL_Internal_FromEulerRad(ref radians, out result);
            return result;
        }

        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref this, out axis, out angle);
            angle *= 57.29578f;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Slerp(ref Quaternion a, ref Quaternion b, float t, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SlerpUnclamped(ref Quaternion a, ref Quaternion b, float t, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Lerp(ref Quaternion a, ref Quaternion b, float t, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LerpUnclamped(ref Quaternion a, ref Quaternion b, float t, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Inverse(ref Quaternion rotation, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
    }

    public partial struct Matrix4x4
    {
        public Matrix4x4 inverse
        {
            get
            {
                Matrix4x4 result;
                INTERNAL_CALL_Inverse(ref this, out result);
                return result;
            }
        }

        public static bool Inverse3DAffine(Matrix4x4 input, ref Matrix4x4 result)
        {
            return INTERNAL_CALL_Invert(ref input, out result);
        }

        public Matrix4x4 transpose
        {
            get
            {
                Matrix4x4 result;
                INTERNAL_CALL_Transpose(ref this, out result);
                return result;
            }
        }

        public extern bool isIdentity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public float determinant { get { return INTERNAL_CALL_Determinant(ref this); } }

        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            Matrix4x4 result;
            INTERNAL_CALL_TRS(ref pos, ref q, ref s, out result);
            return result;
        }

        public static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
        {
            Matrix4x4 result;
            INTERNAL_CALL_Ortho(left, right, bottom, top, zNear, zFar, out result);
            return result;
        }

        public static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar)
        {
            Matrix4x4 result;
            INTERNAL_CALL_Perspective(fov, aspect, zNear, zFar, out result);
            return result;
        }

        public static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up)
        {
            Matrix4x4 result;
            INTERNAL_CALL_LookAt(ref from, ref to, ref up, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Inverse(ref Matrix4x4 m, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 m, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Transpose(ref Matrix4x4 m, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_Determinant(ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Ortho(float left, float right, float bottom, float top, float zNear, float zFar,
                                               out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_LookAt(ref Vector3 from, ref Vector3 to, ref Vector3 up, out Matrix4x4 value);
    }

    // A half line: origin, then direction.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction;
        }
    }

    public partial struct Bounds
    {
        public bool Contains(Vector3 point)
        {
            return INTERNAL_CALL_Internal_Contains(ref this, ref point);
        }

        public float SqrDistance(Vector3 point)
        {
            return INTERNAL_CALL_Internal_SqrDistance(ref this, ref point);
        }

        public bool IntersectRay(Ray ray, out float distance)
        {
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance);
        }

        public Vector3 ClosestPoint(Vector3 point)
        {
            Vector3 result;
            INTERNAL_CALL_Internal_GetClosestPoint(ref this, ref point, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds m, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds m, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetClosestPoint(ref Bounds bounds, ref Vector3 point, out Vector3 value);
    }

    public partial struct Mathf
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ushort FloatToHalf(float val);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HalfToFloat(ushort val);

        public static Color CorrelatedColorTemperatureToRGB(float kelvin)
        {
            Color result;
            INTERNAL_CALL_CorrelatedColorTemperatureToRGB(kelvin, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CorrelatedColorTemperatureToRGB(float kelvin, out Color value);
    }

    // How a curve continues before its first key and after its last.
    public enum WrapMode
    {
        Once = 1,
        Loop = 2,
        PingPong = 4,
        Default = 0,
        ClampForever = 8,
        Clamp = 1
    }

    public sealed partial class AnimationCurve
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        public Keyframe[] keys
        {
            get { return GetKeys(); }
            set { SetKeys(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        public int AddKey(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        public Keyframe this[int index]
        {
            get
            {
                Keyframe key;
                INTERNAL_CALL_GetKey_Internal(this, index, out key);
                return key;
            }
        }

        public extern int length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetKeys(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Keyframe[] GetKeys();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetKey_Internal(AnimationCurve self, int index, out Keyframe value);
    }
}
