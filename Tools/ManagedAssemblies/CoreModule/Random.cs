using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The one pseudo-random generator that every script shares. Seeding it
    // gives the same numbers on every run, in the same order of calls. Main
    // thread only.
    public sealed partial class Random
    {
        // The generator's whole state: four 32-bit words, 16 bytes, exactly
        // the engine's record. Saving and restoring it replays the stream.
        [Serializable]
        [StructLayout(LayoutKind.Sequential)]
        public partial struct State
        {
            // Only the engine writes and reads them.
#pragma warning disable 169
            [SerializeField] int s0;
            [SerializeField] int s1;
            [SerializeField] int s2;
            [SerializeField] int s3;
#pragma warning restore 169
        }

        // The first state word: the seed only until the first draw.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InitState(int seed);

        public static State state
        {
            get { State result; INTERNAL_get_state(out result); return result; }
            set { INTERNAL_set_state(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_state(out State value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_state(ref State value);

        // Between min and max, both included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // From min up to but not including max (or down from min to above
        // max when max is smaller); min itself when they are equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RandomRangeInt(int min, int max);

        // In [0, 1], both ends included.
        public static extern float value
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static Vector3 insideUnitSphere
        {
            get { Vector3 result; INTERNAL_get_insideUnitSphere(out result); return result; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_insideUnitSphere(out Vector3 value);

        public static Vector2 insideUnitCircle
        {
            get { Vector2 result; GetRandomUnitCircle(out result); return result; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRandomUnitCircle(out Vector2 output);

        public static Vector3 onUnitSphere
        {
            get { Vector3 result; INTERNAL_get_onUnitSphere(out result); return result; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_onUnitSphere(out Vector3 value);

        // A rotation with w >= 0; not uniformly spread.
        public static Quaternion rotation
        {
            get { Quaternion result; INTERNAL_get_rotation(out result); return result; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_rotation(out Quaternion value);

        // A uniformly spread rotation with w >= 0.
        public static Quaternion rotationUniform
        {
            get { Quaternion result; INTERNAL_get_rotationUniform(out result); return result; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_rotationUniform(out Quaternion value);
    }
}
