using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // One accelerometer sample: the acceleration and the time it covers.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct AccelerationEvent
    {
        Vector3 m_Acceleration;
        float m_TimeDelta;

        public Vector3 acceleration { get { return m_Acceleration; } }
        public float deltaTime { get { return m_TimeDelta; } }
    }

    // One touch, seventeen 4-byte fields copied whole from the platform's
    // record (this desktop player reports none).
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Touch
    {
        public int fingerId;
        public Vector2 position;
        public Vector2 rawPosition;
        public Vector2 deltaPosition;
        public float deltaTime;
        public int tapCount;
        public int phase;
        public int type;
        public float pressure;
        public float maximumPossiblePressure;
        public float altitudeAngle;
        public float azimuthAngle;
        public float radius;
        public float radiusVariance;
    }

    // The last location fix: five floats and a timestamp, 28 bytes.
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    public partial struct LocationInfo
    {
        public float latitude;
        public float longitude;
        public float altitude;
        public float horizontalAccuracy;
        public float verticalAccuracy;
        public double timestamp;
    }

    public enum LocationServiceStatus
    {
        Stopped = 0,
        Initializing = 1,
        Running = 2,
        Failed = 3
    }

    // The legacy input manager as scripts read it: keys by code and name,
    // virtual axes and buttons, the mouse, text and composition input, and
    // the device queries (no touches or sensors on this player).
    public partial class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyUpInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyUpString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyDownInt(int key);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetKeyDownString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButton(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonUp(string buttonName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetInputAxes();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetJoystickNames();

        // True while the named key ("space", "a", "left shift") is held.
        public static bool GetKey(string name) { return GetKeyString(name); }
        // True during the frame the named key went down, went up.
        public static bool GetKeyDown(string name) { return GetKeyDownString(name); }
        public static bool GetKeyUp(string name) { return GetKeyUpString(name); }

        public static extern bool anyKey { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool anyKeyDown { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // The characters typed this frame.
        public static extern string inputString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool mousePresent { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool simulateMouseWithTouches
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool eatKeyPressOnTextFieldFocus
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int imeCompositionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern string compositionString { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool imeIsSelected { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int accelerationEventCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool touchSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool touchPressureSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool stylusTouchSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int deviceOrientation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool compensateSensors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool isGyroAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool backButtonLeavesApp
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static Vector3 mousePosition
        {
            get { Vector3 value; INTERNAL_get_mousePosition(out value); return value; }
        }
        public static Vector2 mouseScrollDelta
        {
            get { Vector2 value; INTERNAL_get_mouseScrollDelta(out value); return value; }
        }
        public static Vector2 compositionCursorPos
        {
            get { Vector2 value; INTERNAL_get_compositionCursorPos(out value); return value; }
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }
        public static Vector3 acceleration
        {
            get { Vector3 value; INTERNAL_get_acceleration(out value); return value; }
        }

        public static AccelerationEvent GetAccelerationEvent(int index)
        {
            AccelerationEvent value;
            INTERNAL_CALL_GetAccelerationEvent(index, out value);
            return value;
        }

        public static Touch GetTouch(int index)
        {
            Touch value;
            INTERNAL_CALL_GetTouch(index, out value);
            return value;
        }

        static Gyroscope s_MainGyro;
        public static Gyroscope gyro
        {
            get
            {
                if (s_MainGyro == null)
                    s_MainGyro = new Gyroscope(mainGyroIndex_Internal());
                return s_MainGyro;
            }
        }

        static Compass s_Compass;
        public static Compass compass { get { return s_Compass ?? (s_Compass = new Compass()); } }
        static LocationService s_Location;
        public static LocationService location { get { return s_Location ?? (s_Location = new LocationService()); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_mousePosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_mouseScrollDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_compositionCursorPos(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_acceleration(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetAccelerationEvent(int index, out AccelerationEvent value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetTouch(int index, out Touch value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int mainGyroIndex_Internal();
    }

    // The device's gyroscope by the index the input manager gave.
    public partial class Gyroscope
    {
        readonly int m_GyroIndex;

        internal Gyroscope(int index)
        {
            m_GyroIndex = index;
        }

        public Vector3 rotationRate { get { Vector3 v; INTERNAL_CALL_rotationRate_Internal(m_GyroIndex, out v); return v; } }
        public Vector3 rotationRateUnbiased
        {
            get { Vector3 v; INTERNAL_CALL_rotationRateUnbiased_Internal(m_GyroIndex, out v); return v; }
        }
        public Vector3 gravity { get { Vector3 v; INTERNAL_CALL_gravity_Internal(m_GyroIndex, out v); return v; } }
        public Vector3 userAcceleration
        {
            get { Vector3 v; INTERNAL_CALL_userAcceleration_Internal(m_GyroIndex, out v); return v; }
        }
        public Quaternion attitude { get { Quaternion q; INTERNAL_CALL_attitude_Internal(m_GyroIndex, out q); return q; } }
        public bool enabled
        {
            get { return getEnabled_Internal(m_GyroIndex); }
            set { setEnabled_Internal(m_GyroIndex, value); }
        }
        public float updateInterval
        {
            get { return getUpdateInterval_Internal(m_GyroIndex); }
            set { setUpdateInterval_Internal(m_GyroIndex, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_rotationRate_Internal(int idx, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_rotationRateUnbiased_Internal(int idx, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_gravity_Internal(int idx, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_userAcceleration_Internal(int idx, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_attitude_Internal(int idx, out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool getEnabled_Internal(int idx);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setEnabled_Internal(int idx, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float getUpdateInterval_Internal(int idx);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void setUpdateInterval_Internal(int idx, float interval);
    }

    // The device's compass (none here: every heading reads 0).
    public partial class Compass
    {
        public extern float magneticHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float trueHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float headingAccuracy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern double timestamp { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public Vector3 rawVector { get { Vector3 v; INTERNAL_get_rawVector(out v); return v; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rawVector(out Vector3 value);
    }

    // The device's location service (enabled by the user, never started).
    public partial class LocationService
    {
        public extern bool isEnabledByUser { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern LocationServiceStatus status { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern LocationInfo lastData { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        public void Start(float desiredAccuracyInMeters) { Start(desiredAccuracyInMeters, 10f); }
        public void Start() { Start(10f, 10f); }
    }
}
