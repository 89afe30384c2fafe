using System;
using System.Reflection;
using KavexEngine;

namespace KavexNativeTests
{
    // The Application calls against build settings of two scenes that the
    // native test installed. Settings a row changes are put back.
    public static class ApplicationBindingCases
    {
        public static int logsReceived;

        static object CallPrivate(string name, params object[] arguments)
        {
            return typeof(Application).GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
        }

        public static string Run()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            table.Row("GetStreamProgressForLevel(-1)", () => Application.GetStreamProgressForLevel(-1), "=0");
            table.Row("GetStreamProgressForLevel(last)", () => Application.GetStreamProgressForLevel(1), "=1");
            table.Row("GetStreamProgressForLevel(count)", () => Application.GetStreamProgressForLevel(2), "=0");
            table.Row("GetStreamProgressForLevelByName(any)", () => Application.GetStreamProgressForLevelByName("None"), "=1");
            table.Row("CanStreamedLevelBeLoaded(0)", () => Application.CanStreamedLevelBeLoaded(0), "=True");
            table.Row("CanStreamedLevelBeLoaded(count)", () => Application.CanStreamedLevelBeLoaded(2), "=False");
            table.Row("CanStreamedLevelBeLoadedByName(build)", () => Application.CanStreamedLevelBeLoadedByName("Second"), "=True");
            table.Row("CanStreamedLevelBeLoadedByName(none)", () => Application.CanStreamedLevelBeLoadedByName("None"), "=False");
            table.Row("streamedBytes", () => Application.streamedBytes, "=0");
            table.Row("isEditor", () => Application.isEditor, "=False");
            table.Row("isWebPlayer", () => Application.isWebPlayer, "=False");
            table.Row("platform", () => (int)Application.platform, "=1");
            table.Row("isBatchmode", () => Application.isBatchmode, "=True");
            table.Row("webSecurityEnabled", () => Application.webSecurityEnabled, "=False");
            table.Row("webSecurityHostUrl", () => Application.webSecurityHostUrl, "=");
            table.Row("srcValue", () => Application.srcValue, "=");
            table.Row("absoluteURL", () => Application.absoluteURL, "=");
            table.Row("HasARGV(batchmode)", () => CallPrivate("HasARGV", "batchmode"), "=True");
            table.Row("GetValueForARGV(absent)", () => CallPrivate("GetValueForARGV", "noSuchOption"), "=");
            table.Row("internetReachability", () => Application.internetReachability, "=ReachableViaLocalAreaNetwork");
            table.Row("HasUserAuthorization", () => Application.HasUserAuthorization(UserAuthorization.WebCam), "=True");
            table.Row("DontDestroyOnLoad(null)", () => { Application.DontDestroyOnLoad(null); return null; }, "=null");
            table.Row("ForceCrash(3)", () => { CallPrivate("ForceCrash", 3); return null; }, "=null");
            table.Row("OpenURL(\"\")", () => { Application.OpenURL(""); return null; }, "=null");
            table.Row("buildGUID", () => Application.buildGUID, "=00000000000000000000000000000000");

            table.Row("build tags", () => {
                Application.SetBuildTags(new string[] { "alpha", "b\u00e9ta" });
                string tags = string.Join(",", Application.GetBuildTags());
                Application.SetBuildTags(null);
                return tags + "|" + Application.GetBuildTags().Length;
            }, "=alpha,b\u00e9ta|0");

            int savedRate = Application.targetFrameRate;
            table.Row("targetFrameRate", () => { Application.targetFrameRate = -5; return Application.targetFrameRate; }, "=-5");
            Application.targetFrameRate = savedRate;

            StackTraceLogType savedTrace = Application.GetStackTraceLogType(LogType.Warning);
            table.Row("stack trace of warnings", () => {
                Application.SetStackTraceLogType(LogType.Warning, StackTraceLogType.None);
                return Application.GetStackTraceLogType(LogType.Warning);
            }, "=None");
            Application.SetStackTraceLogType(LogType.Warning, savedTrace);

            // The log hook: a handler added twice is called for the message.
            logsReceived = 0;
            Application.LogCallback handler = (condition, stackTrace, type) => {
                if (condition == "hook probe" && type == LogType.Log)
                    ++logsReceived;
            };
            Application.logMessageReceived += handler;
            Application.logMessageReceived += handler;
            Debug.Log("hook probe");
            table.Row("log hook", () => logsReceived, "=2");
            Application.logMessageReceived -= handler;
            Application.logMessageReceived -= handler;
            return table.Failures();
        }

        public static string RunOffTheMainThread()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            int calls = table.AllRefusedOffTheMainThread(typeof(Application), "get_platform", "get_webSecurityEnabled",
                                                          "get_webSecurityHostUrl") +
                        table.AllRefusedOffTheMainThread(typeof(WeakListenerBindings));
            if (calls != 61)
                table.Fail("expected 61 internal calls, found " + calls);
            return table.Failures();
        }
    }
}
