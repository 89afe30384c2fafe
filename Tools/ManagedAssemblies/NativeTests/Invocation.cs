using System;
using System.Runtime.CompilerServices;

namespace KavexNativeTests
{
    // Targets of the engine's calls into scripts: what each received is
    // recorded as text, read back with Take.
    public interface IInvocationMarker
    {
    }

    public class InvocationBase
    {
        public virtual string Describe()
        {
            return "base";
        }

        public void Update()
        {
            InvocationRecord.Add("InvocationBase.Update");
        }

        public static void StaticOnBase()
        {
            InvocationRecord.Add("InvocationBase.StaticOnBase");
        }

        public void Overload(int value)
        {
            InvocationRecord.Add("InvocationBase.Overload int " + value);
        }
    }

    public class InvocationDerived : InvocationBase, IInvocationMarker
    {
        public override string Describe()
        {
            return "derived";
        }

        // Static and parameterless: skipped by an instance-only search.
        public static void Overload()
        {
            InvocationRecord.Add("InvocationDerived.Overload static");
        }

        public void Overload(string text)
        {
            InvocationRecord.Add("InvocationDerived.Overload string " + text);
        }

        // Only an open generic method of this name.
        public void OnlyGeneric<T>(T value)
        {
        }
    }

    // Implements the marker without deriving from a class that has it.
    public class InvocationMarkerOnly : IInvocationMarker
    {
    }

    public struct InvocationPair
    {
        public int first;
        public int second;

        public int Sum()
        {
            return first + second;
        }
    }

    public class InvocationTarget
    {
        public int field = 3;

        public void AllKinds(bool flag, int number, float single, double wide, string text, object item,
                             InvocationPair pair, int[] array, DayOfWeek day, long big, IntPtr pointer,
                             ulong unsignedBig)
        {
            // Numbers only: the text of each value without culture formatting.
            InvocationRecord.Add((flag ? "True" : "False") + " " + number + " " + (int)(single * 1000) + " " +
                                 (long)(wide * 1000) + " " + (text == null ? "null" : text) + " " +
                                 (item == null ? "null" : item.GetType().Name) + " " + pair.first + "+" +
                                 pair.second + " " + (array == null ? -1 : array.Length) + " " + (int)day + " " + big +
                                 " " + pointer.ToInt64() + " " + unsignedBig);
        }

        public void TakeBase(InvocationBase value)
        {
            InvocationRecord.Add("TakeBase " + (value == null ? "null" : value.Describe()));
        }

        public void TakeMarker(IInvocationMarker value)
        {
            InvocationRecord.Add("TakeMarker");
        }

        public static void Fill(out object result)
        {
            result = "filled";
        }

        public static bool IsPositive(int value)
        {
            return value > 0;
        }

        public static int Twice(int value)
        {
            return value * 2;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int Fail()
        {
            throw new InvalidOperationException("InvocationTarget.Fail failed");
        }

        public static string Echo(string text)
        {
            return text;
        }
    }

    public static class InvocationRecord
    {
        static string entries = "";

        public static void Add(string entry)
        {
            entries = entries.Length == 0 ? entry : entries + "; " + entry;
        }

        public static string Take()
        {
            string taken = entries;
            entries = "";
            return taken;
        }
    }
}
