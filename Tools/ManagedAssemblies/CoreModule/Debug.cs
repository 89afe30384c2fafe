using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The kind of a log entry, as the engine's log binding reads it.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4,
    }

    // Script logging into the engine log. The optional context is the engine
    // object the entry is about.
    public static class Debug
    {
        public static void Log(object message)
        {
            DebugLogHandler.Internal_Log(LogType.Log, TextOf(message), null);
        }

        public static void Log(object message, Object context)
        {
            DebugLogHandler.Internal_Log(LogType.Log, TextOf(message), context);
        }

        public static void LogWarning(object message)
        {
            DebugLogHandler.Internal_Log(LogType.Warning, TextOf(message), null);
        }

        public static void LogWarning(object message, Object context)
        {
            DebugLogHandler.Internal_Log(LogType.Warning, TextOf(message), context);
        }

        public static void LogError(object message)
        {
            DebugLogHandler.Internal_Log(LogType.Error, TextOf(message), null);
        }

        public static void LogError(object message, Object context)
        {
            DebugLogHandler.Internal_Log(LogType.Error, TextOf(message), context);
        }

        public static void LogException(Exception exception)
        {
            DebugLogHandler.Internal_LogException(exception, null);
        }

        public static void LogException(Exception exception, Object context)
        {
            DebugLogHandler.Internal_LogException(exception, context);
        }

        static string TextOf(object message)
        {
            return message != null ? message.ToString() : "Null";
        }
    }

    // The native end of script logging; safe to call from any thread.
    static class DebugLogHandler
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(LogType level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object obj);
    }
}
