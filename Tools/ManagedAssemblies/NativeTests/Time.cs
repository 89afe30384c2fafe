using System;
using System.Globalization;
using KavexEngine;

namespace KavexNativeTests
{
    // The Time group's calls as a script makes them, against a new time
    // manager with the default settings. The rows run in order, so a setter
    // row sees what the rows above it left. Run gives one line per row whose
    // result differs from the expected one, nothing when all agree.
    public static class TimeCalls
    {
        static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        static string Outcome(Func<object> call)
        {
            try
            {
                object result = call();
                if (result is float)
                    return F((float)result);
                return result == null ? "null" : result.ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
        }

        public static string Run()
        {
            object[][] rows = {
                new object[] { "fixedDeltaTime", (Func<object>)(() => Time.fixedDeltaTime), F(0.02f) },
                new object[] { "maximumDeltaTime", (Func<object>)(() => Time.maximumDeltaTime), F(1.0f / 3.0f) },
                new object[] { "maximumParticleDeltaTime", (Func<object>)(() => Time.maximumParticleDeltaTime), F(0.03f) },
                new object[] { "timeScale", (Func<object>)(() => Time.timeScale), F(1.0f) },
                new object[] { "captureFramerate", (Func<object>)(() => Time.captureFramerate), "0" },
                new object[] { "fixedDeltaTime = 0", (Func<object>)(() => { Time.fixedDeltaTime = 0; return Time.fixedDeltaTime; }), F(0.0001f) },
                new object[] { "fixedDeltaTime = 20", (Func<object>)(() => { Time.fixedDeltaTime = 20; return Time.fixedDeltaTime; }), F(10.0f) },
                new object[] { "fixedDeltaTime = 10 raised the maximum", (Func<object>)(() => Time.maximumDeltaTime), F(10.0f) },
                new object[] { "fixedDeltaTime = 0.5 keeps the raised maximum", (Func<object>)(() => { Time.fixedDeltaTime = 0.5f; return Time.maximumDeltaTime; }), F(10.0f) },
                new object[] { "maximumDeltaTime = 1/3 under a step of 0.5", (Func<object>)(() => { Time.maximumDeltaTime = 1.0f / 3.0f; return Time.maximumDeltaTime; }), F(0.5f) },
                new object[] { "fixedDeltaTime = 0.02 never lowers the maximum", (Func<object>)(() => { Time.fixedDeltaTime = 0.02f; return Time.maximumDeltaTime; }), F(0.5f) },
                new object[] { "maximumDeltaTime = 0.001", (Func<object>)(() => { Time.maximumDeltaTime = 0.001f; return Time.maximumDeltaTime; }), F(0.02f) },
                new object[] { "maximumParticleDeltaTime = 0.001", (Func<object>)(() => { Time.maximumParticleDeltaTime = 0.001f; return Time.maximumParticleDeltaTime; }), F(0.02f) },
                new object[] { "maximumParticleDeltaTime = 0.25", (Func<object>)(() => { Time.maximumParticleDeltaTime = 0.25f; return Time.maximumParticleDeltaTime; }), F(0.25f) },
                new object[] { "timeScale = 100", (Func<object>)(() => { Time.timeScale = 100; return Time.timeScale; }), F(100.0f) },
                new object[] { "timeScale = 0", (Func<object>)(() => { Time.timeScale = 0; return Time.timeScale; }), F(0.0f) },
                new object[] { "timeScale = 0.25", (Func<object>)(() => { Time.timeScale = 0.25f; return Time.timeScale; }), F(0.25f) },
                new object[] { "timeScale = 100.5 refused", (Func<object>)(() => { Time.timeScale = 100.5f; return Time.timeScale; }), F(0.25f) },
                new object[] { "timeScale = -1 refused", (Func<object>)(() => { Time.timeScale = -1; return Time.timeScale; }), F(0.25f) },
                new object[] { "timeScale = NaN refused", (Func<object>)(() => { Time.timeScale = float.NaN; return Time.timeScale; }), F(0.25f) },
                new object[] { "captureFramerate = -5", (Func<object>)(() => { Time.captureFramerate = -5; return Time.captureFramerate; }), "-5" },
                new object[] { "captureFramerate = 60", (Func<object>)(() => { Time.captureFramerate = 60; return Time.captureFramerate; }), "60" },
            };
            string mismatches = "";
            foreach (object[] row in rows)
            {
                string got = Outcome((Func<object>)row[1]);
                if (got != (string)row[2])
                    mismatches += row[0] + ": got " + got + ", expected " + row[2] + "\n";
            }
            return mismatches;
        }

        // Every clock getter, in the order of the native test's list: what a
        // script sees at this point of the frame (counts and the flag as
        // floats).
        public static float[] Clocks()
        {
            return new float[] {
                Time.time, Time.timeSinceLevelLoad, Time.deltaTime, Time.unscaledTime, Time.unscaledDeltaTime,
                Time.smoothDeltaTime, Time.fixedTime, Time.fixedUnscaledTime, Time.fixedUnscaledDeltaTime,
                Time.fixedDeltaTime, Time.frameCount, Time.renderedFrameCount, Time.realtimeSinceStartup,
                Time.inFixedTimeStep ? 1 : 0 };
        }

        // A call from a thread of the script's own, as the script sees it.
        public static string WorkerCall()
        {
            return BindingRows.OnWorker(() => Time.time);
        }
    }
}
