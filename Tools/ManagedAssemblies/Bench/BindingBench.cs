using System.Runtime.CompilerServices;
using KavexEngine;

namespace KavexBench
{
    // The binding benchmarks' script side (bench/BindingBenchmarks.cpp).
    public static class BindingBench
    {
        // Registered by the benchmark program: takes the transform and does
        // nothing, the floor of an instance call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int EmptyCall(Transform self);

        public static int EmptyCalls(Transform transform, int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += EmptyCall(transform);
            return sum;
        }

        public static int ChildCounts(Transform transform, int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum += transform.childCount;
            return sum;
        }

        static Transform[] s_Roots;
        static Transform[] s_Leaves;
        static readonly Vector3 Up = new Vector3(0, 1, 0);

        // The peer's scene: chains of the depth, each link placed and turned
        // a little from its parent.
        public static void BuildChains(int chains, int depth)
        {
            s_Roots = new Transform[chains];
            s_Leaves = new Transform[chains];
            System.Random random = new System.Random(777);
            for (int c = 0; c < chains; ++c)
            {
                Transform parent = null;
                for (int d = 0; d < depth; ++d)
                {
                    Transform link = new GameObject("link").transform;
                    if (parent != null)
                        link.SetParent(parent, false);
                    link.localPosition = new Vector3((float)random.NextDouble(), 1.0f, (float)random.NextDouble());
                    link.RotateAroundLocal(new Vector3(0, 0, 1), (float)(random.NextDouble() * 57.0));
                    if (d == 0)
                        s_Roots[c] = link;
                    parent = link;
                }
                s_Leaves[c] = parent;
            }
        }

        // One frame: every root turned about y, every leaf's world position
        // read.
        public static float MoveAndRead(float degrees)
        {
            foreach (Transform root in s_Roots)
                root.RotateAroundLocal(Up, degrees);
            float sum = 0;
            foreach (Transform leaf in s_Leaves)
                sum += leaf.position.x;
            return sum;
        }
    }
}
