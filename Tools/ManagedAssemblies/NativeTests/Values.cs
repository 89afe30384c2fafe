using System;
using System.Runtime.CompilerServices;

namespace KavexNativeTests
{
    // Managed values for the native value helpers: strings and arrays made by
    // scripts, whose layout the native side addresses directly, and the
    // constructors that the helpers run.
    public static class ValueSource
    {
        public static string MakeString(string prefix, int repeat)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            for (int i = 0; i < repeat; ++i)
                text.Append(prefix);
            return text.ToString();
        }

        public static int[] MakeIntArray(int length)
        {
            int[] values = new int[length];
            for (int i = 0; i < length; ++i)
                values[i] = i * 10;
            return values;
        }

        public static int SumGrid(int[,] grid)
        {
            int sum = 0;
            foreach (int value in grid)
                sum += value;
            return sum;
        }

        public static int CountCube(float[,,] cube)
        {
            return cube.GetLength(0) * 100 + cube.GetLength(1) * 10 + cube.GetLength(2);
        }
    }

    public class CountingConstructor
    {
        public static int constructed;
        public int value;

        public CountingConstructor()
        {
            ++constructed;
            value = 7;
        }

        public CountingConstructor(int value)
        {
            this.value = value;
        }
    }

    // No constructor of its own without parameters.
    public class OnlyParameterConstructor
    {
        public int value;

        public OnlyParameterConstructor(int value)
        {
            this.value = value;
        }
    }

    public class FailingConstructor
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public FailingConstructor()
        {
            throw new InvalidOperationException("FailingConstructor failed");
        }
    }
}
