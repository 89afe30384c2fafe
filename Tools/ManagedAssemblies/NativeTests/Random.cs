using System;
using KavexEngine;
using Random = KavexEngine.Random;

namespace KavexNativeTests
{
    // Random's calls as scripts make them. Floats are compared by their
    // bits: a seeded stream is the same on every run, to the last bit.
    public static class RandomCases
    {
        static string Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString("X8");
        }

        // The state's four words as signed ints.
        static unsafe string Words(Random.State state)
        {
            int* words = (int*)&state;
            return words[0] + " " + words[1] + " " + words[2] + " " + words[3];
        }

        static unsafe Random.State StateOf(int x, int y, int z, int w)
        {
            Random.State state = new Random.State();
            int* words = (int*)&state;
            words[0] = x;
            words[1] = y;
            words[2] = z;
            words[3] = w;
            return state;
        }

        // x = 0 and w = 0x7FFFF0: the next draw's low 23 bits are all set,
        // so its unit float is exactly 1. All zeros draw zeros.
        static readonly Random.State DrawsOne = StateOf(0, 5, 6, 0x7FFFF0);
        static readonly Random.State DrawsZero = StateOf(0, 5, 6, 0);

        // How many plain draws bring a fresh seed-9 stream to the state the
        // call leaves behind.
        static int DrawsTaken(Action call)
        {
            Random.InitState(9);
            call();
            string after = Words(Random.state);
            Random.InitState(9);
            for (int draws = 0; draws < 8; ++draws)
            {
                if (Words(Random.state) == after)
                    return draws;
                float ignored = Random.value;
            }
            return -1;
        }

        // Every member once, from one seed, as text.
        static string OneOfEach(int seed)
        {
            Random.InitState(seed);
            return Bits(Random.value) + " " + Bits(Random.Range(-1.5f, 4f)) + " " + Random.Range(3, 90) + " " +
                   BindingTable.Describe(Random.insideUnitSphere) + " " + BindingTable.Describe(Random.onUnitSphere) + " " +
                   Bits(Random.insideUnitCircle.x) + " " + BindingTable.Describe(Random.rotation) + " " +
                   BindingTable.Describe(Random.rotationUniform) + " " + Random.seed;
        }

        static bool NeverNegativeW(Func<Quaternion> draw)
        {
            Random.InitState(1234);
            for (int i = 0; i < 2000; ++i)
                if (draw().w < 0)
                    return false;
            return true;
        }

        static bool Within(float low, float high, Func<float> draw)
        {
            Random.InitState(77);
            for (int i = 0; i < 2000; ++i)
            {
                float v = draw();
                if (!(v >= low && v <= high))
                    return false;
            }
            return true;
        }

        static float Length(Vector3 v)
        {
            return (float)Math.Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }

        public static unsafe int StateSize()
        {
            return sizeof(Random.State);
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            Random.State saved = Random.state;
            try
            {
                // Seeding: x = s, then each word is 1812433253 times the
                // previous plus 1, modulo 2^32.
                t.Expect("InitState(0)", "0 1 1812433254 1900727103", () => { Random.InitState(0); return Words(Random.state); });
                t.Expect("InitState(42)", "42 -1187214701 1225807616 -218017023", () => { Random.InitState(42); return Words(Random.state); });
                t.Expect("set_seed is InitState", "42 -1187214701 1225807616 -218017023", () => { Random.seed = 42; return Words(Random.state); });
                t.Expect("seed before and after a draw", "42 -1187214701", () => { Random.InitState(42); int before = Random.seed; float ignored = Random.value; return before + " " + Random.seed; });

                // Seeded streams, pinned.
                t.Expect("value from seed 42", "3A60D802 3ED5E3EA 3F2D24D7", () => { Random.InitState(42); return Bits(Random.value) + " " + Bits(Random.value) + " " + Bits(Random.value); });
                t.Expect("Range(-3, 7) from seed 42", "40DFB9BD 4034A31C 3E723E70", () => { Random.InitState(42); return Bits(Random.Range(-3f, 7f)) + " " + Bits(Random.Range(-3f, 7f)) + " " + Bits(Random.Range(-3f, 7f)); });
                t.Expect("Range(-10, 10) from seed 42", "-7 -8 5 -3 4", () => { Random.InitState(42); return Random.Range(-10, 10) + " " + Random.Range(-10, 10) + " " + Random.Range(-10, 10) + " " + Random.Range(-10, 10) + " " + Random.Range(-10, 10); });
                t.Expect("Range(10, -10) from seed 7", "0 10 1 6 6", () => { Random.InitState(7); return Random.Range(10, -10) + " " + Random.Range(10, -10) + " " + Random.Range(10, -10) + " " + Random.Range(10, -10) + " " + Random.Range(10, -10); });
                t.Expect("Range over every int", "1929387035 775256314 -447311253", () => { Random.InitState(42); return Random.Range(int.MinValue, int.MaxValue) + " " + Random.Range(int.MinValue, int.MaxValue) + " " + Random.Range(int.MinValue, int.MaxValue); });
                t.Expect("the same seed gives the same of everything", "true", () => OneOfEach(5) == OneOfEach(5) && OneOfEach(5) != OneOfEach(6));
                t.Expect("state restored replays the stream", "true", () => { Random.InitState(3); Random.State mid = Random.state; string a = Bits(Random.value) + Random.Range(0, 100) + Random.rotation; Random.state = mid; return a == Bits(Random.value) + Random.Range(0, 100) + Random.rotation; });

                // The ends of the unit float and of a float range.
                t.Expect("value can be 1 and 0", "1 0", () => { Random.state = DrawsOne; float one = Random.value; Random.state = DrawsZero; return one + " " + Random.value; });
                t.Expect("Range(1, 2) can be 1 and 2", "1 2", () => { Random.state = DrawsOne; float low = Random.Range(1f, 2f); Random.state = DrawsZero; return low + " " + Random.Range(1f, 2f); });
                t.Expect("any state is taken, all zeros too", "0 0 0 0", () => { Random.state = StateOf(0, 0, 0, 0); float ignored = Random.value; return Words(Random.state); });

                // Integer ranges.
                t.Expect("Range(5, 5) is 5 without a draw", "5 true", () => { Random.InitState(42); string before = Words(Random.state); int five = Random.Range(5, 5); return five + " " + BindingTable.Describe(before == Words(Random.state)); });
                t.Expect("Range(0, 1) is always 0", "true", () => Within(0, 0, () => Random.Range(0, 1)));
                t.Expect("Range(1, 0) is always 1", "true", () => Within(1, 1, () => Random.Range(1, 0)));
                t.Expect("Range(-3, 3) stays in [-3, 2]", "true", () => Within(-3, 2, () => Random.Range(-3, 3)));
                t.Expect("Range(3, -3) stays in [-2, 3]", "true", () => Within(-2, 3, () => Random.Range(3, -3)));

                // Distributions: their draws, their ranges, their signs.
                t.Expect("draws of insideUnitSphere", "3", () => DrawsTaken(() => { Vector3 v = Random.insideUnitSphere; }));
                t.Expect("draws of onUnitSphere", "2", () => DrawsTaken(() => { Vector3 v = Random.onUnitSphere; }));
                t.Expect("draws of insideUnitCircle", "2", () => DrawsTaken(() => { Vector2 v = Random.insideUnitCircle; }));
                t.Expect("draws of rotation", "4", () => DrawsTaken(() => { Quaternion q = Random.rotation; }));
                t.Expect("draws of rotationUniform", "3", () => DrawsTaken(() => { Quaternion q = Random.rotationUniform; }));
                t.Expect("draws of value and Range", "1 1 1", () => DrawsTaken(() => { float v = Random.value; }) + " " + DrawsTaken(() => Random.Range(0f, 1f)) + " " + DrawsTaken(() => Random.Range(0, 7)));
                t.Expect("rotation never has a negative w", "true", () => NeverNegativeW(() => Random.rotation));
                t.Expect("rotationUniform never has a negative w", "true", () => NeverNegativeW(() => Random.rotationUniform));
                t.Expect("onUnitSphere has length 1", "true", () => Within(0.9999f, 1.0001f, () => Length(Random.onUnitSphere)));
                t.Expect("insideUnitSphere is inside", "true", () => Within(0, 1.0001f, () => Length(Random.insideUnitSphere)));
                t.Expect("insideUnitCircle is inside", "true", () => Within(0, 1.0001f, () => { Vector2 v = Random.insideUnitCircle; return (float)Math.Sqrt(v.x * v.x + v.y * v.y); }));
                t.Expect("rotationUniform has length 1", "true", () => Within(0.9999f, 1.0001f, () => { Quaternion q = Random.rotationUniform; return (float)Math.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }));
                // f(r1) = 1 puts z at -1 and the point at the south pole.
                t.Expect("onUnitSphere of a first draw of 1", "(0.0, 0.0, -1.0)", () => { Random.state = DrawsOne; return Random.onUnitSphere; });

                // Main thread only.
                t.ExpectOnWorker("InitState on a worker", "KavexException: InitState can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.", () => { Random.InitState(1); return "returned"; });
            }
            finally
            {
                Random.state = saved;
            }
            return t.Mismatches;
        }
    }
}
