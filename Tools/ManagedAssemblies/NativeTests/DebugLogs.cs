using System;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // Script logging as games use it, from the main thread and from a
    // thread of the script's own.
    public static class DebugLogProbe
    {
        public static void Log(string message, KavexEngine.Object context)
        {
            Debug.Log(message, context);
        }

        public static void Warning(string message)
        {
            Debug.LogWarning(message);
        }

        public static void Error(string message, KavexEngine.Object context)
        {
            Debug.LogError(message, context);
        }

        public static void LogFromOtherThread(string message, KavexEngine.Object context)
        {
            Thread thread = new Thread(() => Debug.Log(message, context));
            thread.Start();
            thread.Join();
        }

        public static void CaughtException(KavexEngine.Object context)
        {
            try
            {
                throw new InvalidOperationException("probe exception");
            }
            catch (Exception exception)
            {
                Debug.LogException(exception, context);
            }
        }
    }
}
