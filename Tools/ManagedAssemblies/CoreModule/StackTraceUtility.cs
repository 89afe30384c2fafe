using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KavexEngine
{
    // Managed stack traces as the engine's log shows them: one frame a line,
    //     Namespace.Class:Method (ParameterType, ParameterType) (at path:line)
    // where the "(at path:line)" part appears only when the runtime knows the
    // frame's source location. The engine takes the script location of a log
    // entry from the first "(at " of the text, so a path never holds ':'.
    static class StackTraceUtility
    {
        // "/" terminated; trace paths inside it are shown relative to it.
        // The engine's native trace reads this field by name: keep the name.
        static string s_ProjectFolder = "";

        static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder != null ? folder.Replace('\\', '/') : "";
        }

        // The calling thread's managed stack below the logging functions:
        // the first line is the script method that logged.
        static string ExtractStackTrace()
        {
            return FormatFrames(new StackTrace(1, true));
        }

        // `stackTrace` with paths made relative to the project folder and,
        // when `stripEngineInternalInformation` is not 0, without the frames
        // of the logging functions.
        static string PostprocessStacktrace(string stackTrace, int stripEngineInternalInformation)
        {
            if (stackTrace == null)
                return "";
            StringBuilder result = new StringBuilder(stackTrace.Length);
            foreach (string line in stackTrace.Split('\n'))
            {
                if (line.Length == 0)
                    continue;
                if (stripEngineInternalInformation != 0 && IsLoggingFrameLine(line))
                    continue;
                result.Append(RelativeLocation(line)).Append('\n');
            }
            return result.ToString();
        }

        // The message ("Type: text") and the trace of an exception; the trace
        // goes on with each inner exception, introduced by a line naming it.
        static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                       out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("An exception is needed to describe one.", "exceptionObject");
            message = Describe(exception);
            StringBuilder trace = new StringBuilder(FormatFrames(new StackTrace(exception, true)));
            for (Exception inner = exception.InnerException; inner != null; inner = inner.InnerException)
            {
                trace.Append("Inner exception ").Append(Describe(inner)).Append('\n');
                trace.Append(FormatFrames(new StackTrace(inner, true)));
            }
            stackTrace = trace.ToString();
        }

        static string Describe(Exception exception)
        {
            string type = exception.GetType().Name;
            return string.IsNullOrEmpty(exception.Message) ? type : type + ": " + exception.Message;
        }

        static string FormatFrames(StackTrace stackTrace)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < stackTrace.FrameCount; ++i)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null || IsLoggingType(method.DeclaringType))
                    continue;
                text.Append(method.DeclaringType.FullName ?? method.DeclaringType.Name)
                    .Append(':')
                    .Append(method.Name)
                    .Append(" (");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p != 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');
                string file = frame.GetFileName();
                if (!string.IsNullOrEmpty(file))
                    text.Append(" (at ").Append(file.Replace('\\', '/')).Append(':').Append(frame.GetFileLineNumber())
                        .Append(')');
                text.Append('\n');
            }
            return text.ToString();
        }

        static bool IsLoggingType(Type type)
        {
            return type == typeof(StackTraceUtility) || type == typeof(Debug) || type == typeof(DebugLogHandler);
        }

        static bool IsLoggingFrameLine(string line)
        {
            return line.StartsWith(typeof(Debug).FullName + ":", StringComparison.Ordinal) ||
                   line.StartsWith(typeof(DebugLogHandler).FullName + ":", StringComparison.Ordinal) ||
                   line.StartsWith(typeof(StackTraceUtility).FullName + ":", StringComparison.Ordinal);
        }

        static string RelativeLocation(string line)
        {
            const string marker = "(at ";
            int at = line.IndexOf(marker, StringComparison.Ordinal);
            if (at < 0 || s_ProjectFolder.Length == 0)
                return line;
            int path = at + marker.Length;
            if (string.CompareOrdinal(line, path, s_ProjectFolder, 0, s_ProjectFolder.Length) != 0)
                return line;
            return line.Substring(0, path) + line.Substring(path + s_ProjectFolder.Length);
        }
    }
}
