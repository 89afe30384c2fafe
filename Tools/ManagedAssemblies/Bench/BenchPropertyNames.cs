using KavexEngine;

namespace KavexBench
{
    // Names to PropertyName ids from a script, as material and animator code
    // does: `count` conversions of one name in a loop.
    public static class BenchPropertyNames
    {
        public static PropertyName last;

        public static void Convert(string name, int count)
        {
            for (int i = 0; i < count; ++i)
                last = PropertyNameUtils.PropertyNameFromString(name);
        }
    }
}
