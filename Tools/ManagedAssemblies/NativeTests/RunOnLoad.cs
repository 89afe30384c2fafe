using System;

// The run-on-load methods of the native tests: each records one letter, so
// the order of the calls reads as a word.
namespace KavexNativeTests.RunOnLoadEngine
{
    public static class Boot
    {
        static void E()
        {
            KavexNativeTests.RunOnLoadRecord.Add('E');
        }

        static void F()
        {
            KavexNativeTests.RunOnLoadRecord.Add('F');
        }
    }
}

namespace KavexNativeTests.RunOnLoadGame
{
    public class Base
    {
        protected static void A()
        {
            KavexNativeTests.RunOnLoadRecord.Add('a');
        }

        // Reference parameters: a call without arguments passes nulls.
        static void B(object first, object second)
        {
            KavexNativeTests.RunOnLoadRecord.Add('b');
        }
    }

    public class Derived : Base
    {
        new static void A()
        {
            KavexNativeTests.RunOnLoadRecord.Add('A');
        }

        // A later overload is not the one found.
        static void A(object value)
        {
            KavexNativeTests.RunOnLoadRecord.Add('Z');
        }
    }

    public class Thrower
    {
        static void Throw()
        {
            KavexNativeTests.RunOnLoadRecord.Add('!');
            throw new ArgumentException("thrown while starting");
        }
    }
}

namespace KavexNativeTests
{
    public static class RunOnLoadRecord
    {
        static string calls = "";

        public static void Add(char call)
        {
            calls += call;
        }

        // The calls recorded since the last Take.
        public static string Take()
        {
            string taken = calls;
            calls = "";
            return taken;
        }
    }
}
