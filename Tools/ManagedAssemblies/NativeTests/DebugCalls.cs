using System;
using KavexEngine;

namespace KavexNativeTests
{
    // Debug's calls against a developer console that the native test
    // installs (visible false at the start) and counts.
    public static class DebugCalls
    {
        public static string Run()
        {
            object switches = new object[] { "untouched" };
            object[][] rows = {
                new object[] { "Break", (Func<object>)(() => BindingRows.Done(() => Debug.Break())), "done" },
                new object[] { "DebugBreak", (Func<object>)(() => BindingRows.Done(() => Debug.DebugBreak())), "done" },
                new object[] { "DrawLine", (Func<object>)(() => BindingRows.Done(() => Debug.DrawLine(new Vector3(1, 2, 3), new Vector3(4, 5, 6), new Color(1, 0, 0, 1), 2, true))), "done" },
                new object[] { "GetDiagnosticSwitches", (Func<object>)(() => { Debug.GetDiagnosticSwitches(switches); return ((object[])switches)[0]; }), "untouched" },
                new object[] { "SetDiagnosticSwitch", (Func<object>)(() => BindingRows.Done(() => Debug.SetDiagnosticSwitch("x", 1, true))), "done" },
                new object[] { "developerConsoleVisible", (Func<object>)(() => Debug.developerConsoleVisible), "False" },
                new object[] { "developerConsoleVisible = true", (Func<object>)(() => { Debug.developerConsoleVisible = true; return Debug.developerConsoleVisible; }), "True" },
                new object[] { "developerConsoleVisible = false", (Func<object>)(() => { Debug.developerConsoleVisible = false; return Debug.developerConsoleVisible; }), "False" },
                new object[] { "developerConsoleVisible = byte 2", (Func<object>)(() => { Debug.developerConsoleVisible = BindingRows.BoolOfByte(2); return Debug.developerConsoleVisible; }), "True" },
                new object[] { "ClearDeveloperConsole", (Func<object>)(() => BindingRows.Done(() => Debug.ClearDeveloperConsole())), "done" },
            };
            return BindingRows.Run(rows);
        }

        public static bool IsDebugBuild()
        {
            return Debug.isDebugBuild;
        }

        public static bool ConsoleVisible()
        {
            return Debug.developerConsoleVisible;
        }

        public static string WorkerCall()
        {
            return BindingRows.OnWorker(() => BindingRows.Done(() => Debug.Break()));
        }
    }
}
