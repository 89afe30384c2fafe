using System.Collections.Generic;

namespace KavexNativeTests
{
    // What the test scripts were called with, in order, one entry a call:
    // "Class.Method", or "Class.Method detail" when the call has something to
    // tell. Native tests clear it, run the engine, and compare Text().
    // Serialization callbacks may run on the loading thread, hence the lock.
    public static class CallLog
    {
        static readonly List<string> s_Calls = new List<string>();

        public static void Add(object script, string call)
        {
            lock (s_Calls)
                s_Calls.Add(script.GetType().Name + "." + call);
        }

        public static void Clear()
        {
            lock (s_Calls)
                s_Calls.Clear();
        }

        public static int Count()
        {
            lock (s_Calls)
                return s_Calls.Count;
        }

        // The entries joined by "; ".
        public static string Text()
        {
            lock (s_Calls)
                return string.Join("; ", s_Calls.ToArray());
        }
    }
}
