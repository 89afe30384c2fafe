using System;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Threading;

namespace KavexNativeTests
{
    // The row runner of the small binding groups' C# tables: each row is a
    // name, a call and its expected outcome; a raised exception reads
    // "Namespace.Class|message", a float its round-trip text, a call without
    // result "done".
    public static class BindingRows
    {
        [StructLayout(LayoutKind.Explicit)]
        struct ScriptBool
        {
            [FieldOffset(0)] public byte raw;
            [FieldOffset(0)] public bool value;
        }

        // A boolean whose byte is not 0 or 1, as native code may hand one over.
        public static bool BoolOfByte(byte raw)
        {
            ScriptBool b = new ScriptBool();
            b.raw = raw;
            return b.value;
        }

        public static string Outcome(Func<object> call)
        {
            try
            {
                object result = call();
                if (result is float)
                    return ((float)result).ToString("R", CultureInfo.InvariantCulture);
                return result == null ? "null" : result.ToString();
            }
            catch (System.Reflection.TargetInvocationException wrapped)
            {
                // A call made through reflection arrives wrapped.
                Exception exception = wrapped.InnerException ?? wrapped;
                return exception.GetType().FullName + "|" + exception.Message;
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
        }

        public static object Done(Action call)
        {
            call();
            return "done";
        }

        // One line per row whose outcome differs from the expected one.
        public static string Run(object[][] rows)
        {
            string mismatches = "";
            foreach (object[] row in rows)
            {
                string got = Outcome((Func<object>)row[1]);
                if (got != (string)row[2])
                    mismatches += row[0] + ": got " + got + ", expected " + row[2] + "\n";
            }
            return mismatches;
        }

        // A worker's stack: small enough that a native thread of the default
        // size never takes it over once the worker ended. The collector's
        // per-thread cache is keyed by stack address, and a native thread
        // that attaches on the stack of an ended script thread can be handed
        // that thread's freed data.
        public const int WorkerStackBytes = 256 * 1024;

        // The call's outcome on a thread of the script's own.
        public static string OnWorker(Func<object> call)
        {
            string outcome = null;
            RunOnWorker(() => outcome = Outcome(call));
            return outcome;
        }

        // The body on a thread of the script's own, which ends before this
        // returns.
        public static void RunOnWorker(ThreadStart body)
        {
            Thread thread = new Thread(body, WorkerStackBytes);
            thread.Start();
            thread.Join();
        }
    }
}
