using System;
using KavexEngine;

namespace KavexBench
{
    // The least a script's Update can do, as the peer engine's counter node
    // does: count.
    public class BenchCounter : MonoBehaviour
    {
        public int counter;

        void Update()
        {
            counter += 1;
        }
    }

    // Sixteen blittable serialized fields, the shape of a small component's
    // settings, read by the field-reading benchmark.
    public class BenchFields : MonoBehaviour
    {
        public int a0, a1, a2, a3, a4, a5, a6, a7;
        public float f0, f1, f2, f3, f4, f5, f6, f7;
    }
}
