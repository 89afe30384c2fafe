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
    public partial class Debug
    {
        // Draws nothing in the player.
        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        // The editor's pause; nothing in the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DebugBreak();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeveloperConsole();

        // False without the immediate-mode GUI module.
        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Whether the player is a development build.
        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Opens the player's log file with the desktop's default application.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void OpenConsoleFile();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDiagnosticSwitches(object switches);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDiagnosticSwitch(string name, object value, bool setPersistent);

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
    partial class DebugLogHandler
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(LogType level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(Exception exception, Object obj);
    }
}
