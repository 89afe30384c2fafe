using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // Script methods that each log one line from a different shape of the
    // managed stack: namespaces and nesting, generic types and methods,
    // parameter types of every kind, compiler-made classes, frames without
    // debug symbols, wrappers, internal calls and a worker thread. The native
    // test compares the trace the engine builds for each line with the one
    // the managed StackTraceUtility makes of the same stack. Every entry
    // point is public, static and takes no argument.
    public static class StackTraceShapes
    {
        // Logs natively, from inside an internal call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LogFromInternalCall(int value);

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Plain()
        {
            Debug.Log("shape");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void NestedWithParameters()
        {
            int value = 1;
            string text;
            List<int>.Enumerator enumerator = new List<int>().GetEnumerator();
            new Outer.Inner().Log(new int[1], new int[1, 1], new int[1][], ref value, out text, new List<string>(),
                                  ref enumerator, null, null, new Dictionary<string, Outer.Inner[]>());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static unsafe void Pointers()
        {
            int value = 0;
            LogWithPointers(&value, null);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static unsafe void LogWithPointers(int* value, byte** bytes)
        {
            Debug.Log("shape");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void GenericTypeOfValue()
        {
            new Generic<int>().Log(1, new int[0], null);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void GenericTypeOfReference()
        {
            new Generic<string>().Log("", new string[0], null);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void GenericNestedType()
        {
            new Generic<Outer>.Nested().Log();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void GenericMethodOfValue()
        {
            LogGeneric(1, new List<int>());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void GenericMethodOfReference()
        {
            LogGeneric("", new List<string>());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void LogGeneric<T>(T value, List<T> values)
        {
            Debug.Log("shape");
        }

        // The iterator's MoveNext, called from script code.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Iterator()
        {
            IEnumerator steps = Steps();
            steps.MoveNext();
        }

        static IEnumerator Steps()
        {
            Debug.Log("shape");
            yield return null;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Lambda()
        {
            int captured = 2;
            Action<int> log = value => Debug.Log(value + captured > 0 ? "shape" : "");
            log(1);
        }

        // Two targets: the delegate's invocation goes through a wrapper.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void MulticastDelegate()
        {
            Action log = Plain;
            log += Nothing;
            log();
        }

        static void Nothing()
        {
        }

        // Frames of the core library, which has no debug symbols.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ThroughCoreLibrary()
        {
            Array.ForEach(new[] { "shape" }, text => Debug.Log(text));
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ThroughCoreLibraryGenericType()
        {
            new List<int> { 1 }.ForEach(value => Debug.Log("shape"));
        }

        // Reflection goes through an instance internal call and a
        // runtime-invoke wrapper.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ThroughReflection()
        {
            typeof(StackTraceShapes).GetMethod("Plain").Invoke(null, null);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void StaticConstructor()
        {
            Initialised.Touch();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void InternalCall()
        {
            LogFromInternalCall(3);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void InstanceInternalCall()
        {
            new InstanceCalls().LogFromInstance("x");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void InCatchBlock()
        {
            try
            {
                throw new InvalidOperationException();
            }
            catch (InvalidOperationException)
            {
                Debug.Log("shape");
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void WorkerThread()
        {
            Thread worker = new Thread(Plain);
            worker.Start();
            worker.Join();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Interface()
        {
            ILogging logging = new Outer.Inner();
            logging.LogThrough<Outer>(null);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ValueTypeMethod()
        {
            new Point().Log(new Point?());
        }

        // The runtime locks around the method in a wrapper of its own.
        [MethodImpl(MethodImplOptions.NoInlining | MethodImplOptions.Synchronized)]
        public static void Synchronized()
        {
            Debug.Log("shape");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void CallsSynchronized()
        {
            Synchronized();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Deep()
        {
            Recurse(20);
        }

        static void Recurse(int depth)
        {
            if (depth == 0)
                Debug.Log("shape");
            else
                Recurse(depth - 1);
        }
    }

    interface ILogging
    {
        void LogThrough<T>(T value);
    }

    public class Outer
    {
        public class Inner : ILogging
        {
            [MethodImpl(MethodImplOptions.NoInlining)]
            public void Log(int[] vector, int[,] matrix, int[][] jagged, ref int value, out string text,
                            List<string> list, ref List<int>.Enumerator enumerator, Func<int, string> function,
                            Inner[] inners, Dictionary<string, Inner[]> map)
            {
                text = "";
                Debug.Log("shape");
            }

            [MethodImpl(MethodImplOptions.NoInlining)]
            void ILogging.LogThrough<T>(T value)
            {
                Debug.Log("shape");
            }
        }
    }

    public class Generic<T>
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Log(T value, T[] values, List<T> list)
        {
            Debug.Log("shape");
        }

        public class Nested
        {
            [MethodImpl(MethodImplOptions.NoInlining)]
            public void Log()
            {
                Debug.Log("shape");
            }
        }
    }

    public struct Point
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Log(Point? other)
        {
            Debug.Log("shape");
        }
    }

    static class Initialised
    {
        static Initialised()
        {
            Debug.Log("shape");
        }

        public static void Touch()
        {
        }
    }

    public class InstanceCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LogFromInstance(string text);
    }
}
