using System;
using KavexEngine;

namespace KavexNativeTests
{
    // Screen's calls against the headless screen manager the native test
    // set up: a 640x480 window, nothing pending, every orientation enabled.
    public static class ScreenCalls
    {
        static string Size()
        {
            return Screen.width + "x" + Screen.height;
        }

        public static string Run()
        {
            object[][] rows = {
                new object[] { "size", (Func<object>)(() => Size()), "640x480" },
                new object[] { "currentResolution", (Func<object>)(() => Screen.currentResolution.ToString()), "640 x 480 @ 0Hz" },
                new object[] { "resolutions", (Func<object>)(() => { Resolution[] all = Screen.resolutions; return all.Length + " " + all[0]; }), "1 640 x 480 @ 0Hz" },
                new object[] { "dpi", (Func<object>)(() => Screen.dpi), "0" },
                new object[] { "fullScreen", (Func<object>)(() => Screen.fullScreen), "False" },
                new object[] { "sleepTimeout = 5", (Func<object>)(() => { Screen.sleepTimeout = 5; return Screen.sleepTimeout; }), "-1" },
                new object[] { "orientation", (Func<object>)(() => Screen.orientation), "LandscapeLeft" },
                new object[] { "orientation = Portrait (recorded only)", (Func<object>)(() => { Screen.orientation = ScreenOrientation.Portrait; return Screen.orientation; }), "LandscapeLeft" },
                new object[] { "autorotateToPortrait = false", (Func<object>)(() => { Screen.autorotateToPortrait = false; return Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " + Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToLandscapeRight; }), "False True True True" },
                new object[] { "autorotateToLandscapeRight = false", (Func<object>)(() => { Screen.autorotateToLandscapeRight = false; return Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " + Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToLandscapeRight; }), "False True True False" },
                new object[] { "autorotateToPortrait = byte 2", (Func<object>)(() => { Screen.autorotateToPortrait = BindingRows.BoolOfByte(2); return Screen.autorotateToPortrait; }), "True" },
                new object[] { "autorotateToPortraitUpsideDown = false", (Func<object>)(() => { Screen.autorotateToPortraitUpsideDown = false; Screen.autorotateToLandscapeLeft = false; return Screen.autorotateToPortraitUpsideDown + " " + Screen.autorotateToLandscapeLeft; }), "False False" },
            };
            return BindingRows.Run(rows);
        }

        public static void SetFullScreen(bool value)
        {
            Screen.fullScreen = value;
        }

        public static void SetResolution(int width, int height, bool fullscreen, int refreshRate)
        {
            Screen.SetResolution(width, height, fullscreen, refreshRate);
        }

        public static bool FullScreen()
        {
            return Screen.fullScreen;
        }

        // The size and a main-thread-only call, both on a worker.
        public static string WorkerCalls()
        {
            return BindingRows.OnWorker(() => Size()) + ";" + BindingRows.OnWorker(() => Screen.dpi);
        }
    }
}
