using System.Runtime.CompilerServices;
using KavexEngine;

namespace KavexBench
{
    // The math binding benchmark's script side (bench/MathBindingBenchmarks.cpp).
    public static class MathBindingBench
    {
        // Registered by the benchmark program with Slerp's shape; its body is
        // glm's slerp: the anchor is the transition plus the reference math.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ReferenceSlerp(ref Quaternion a, ref Quaternion b, float t, out Quaternion value);

        static readonly Quaternion From = new Quaternion(0.1f, 0.2f, 0.3f, 0.92736185f);
        static readonly Quaternion To = new Quaternion(-0.3f, 0.1f, 0.5f, 0.80622577f);

        // Two rotations about 54 degrees apart, t swept over [0, 1): every
        // call takes the full slerp (not the near-parallel lerp), and the
        // calls do not wait on each other's results.
        public static float Slerps(int count)
        {
            float sum = 0;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.Slerp(From, To, (i & 255) * (1.0f / 256)).w;
            return sum;
        }

        public static float ReferenceSlerps(int count)
        {
            Quaternion from = From;
            Quaternion to = To;
            float sum = 0;
            for (int i = 0; i < count; ++i)
            {
                Quaternion result;
                ReferenceSlerp(ref from, ref to, (i & 255) * (1.0f / 256), out result);
                sum += result.w;
            }
            return sum;
        }
    }
}
