using System;
using System.Reflection;
using KavexEngine;

namespace KavexNativeTests
{
    // Display's calls as a script makes them through its wrappers. The
    // expected sizes come from the native test.
    public static class DisplayCalls
    {
        static string Buffer(RenderBuffer buffer)
        {
            return buffer.Equals(default(RenderBuffer)) ? "empty" : "written";
        }

        public static string Run(int renderingWidth, int renderingHeight)
        {
            Display main = Display.main;
            // A handle beyond any display count, made as the engine's list makes
            // its entries.
            Display beyond = (Display)Activator.CreateInstance(typeof(Display), BindingFlags.NonPublic | BindingFlags.Instance,
                                                               null, new object[] { (IntPtr)99 }, null);
            object[][] rows = {
                new object[] { "main.active", (Func<object>)(() => main.active), "True" },
                new object[] { "beyond.active", (Func<object>)(() => beyond.active), "False" },
                new object[] { "main.renderingWidth", (Func<object>)(() => main.renderingWidth), renderingWidth.ToString() },
                new object[] { "main.renderingHeight", (Func<object>)(() => main.renderingHeight), renderingHeight.ToString() },
                new object[] { "beyond.systemWidth (nothing written)", (Func<object>)(() => beyond.systemWidth), "0" },
                new object[] { "beyond.renderingHeight (nothing written)", (Func<object>)(() => beyond.renderingHeight), "0" },
                new object[] { "RelativeMouseAt", (Func<object>)(() => { Vector3 v = Display.RelativeMouseAt(new Vector3(30, 40, 0)); return v.x + " " + v.y + " " + v.z; }), "0 0 0" },
                new object[] { "colorBuffer (nothing written)", (Func<object>)(() => Buffer(main.colorBuffer)), "empty" },
                new object[] { "depthBuffer (nothing written)", (Func<object>)(() => Buffer(main.depthBuffer)), "empty" },
                new object[] { "SetParams", (Func<object>)(() => BindingRows.Done(() => main.SetParams(1, 2, 3, 4))), "done" },
                new object[] { "SetRenderingResolution", (Func<object>)(() => { main.SetRenderingResolution(3, 4); return main.renderingWidth; }), renderingWidth.ToString() },
                new object[] { "beyond.Activate", (Func<object>)(() => { beyond.Activate(); return beyond.active; }), "False" },
            };
            return BindingRows.Run(rows);
        }

        public static string WorkerCall()
        {
            return BindingRows.OnWorker(() => Display.main.active);
        }
    }
}
