using System;
using KavexEngine;

namespace KavexNativeTests
{
    // Cursor's calls against the screen manager the native test set up
    // (the cursor wished visible and not locked).
    public static class CursorCalls
    {
        public static string Run()
        {
            object[][] rows = {
                new object[] { "visible", (Func<object>)(() => Cursor.visible), "True" },
                new object[] { "visible = false", (Func<object>)(() => { Cursor.visible = false; return Cursor.visible; }), "False" },
                new object[] { "visible = byte 2", (Func<object>)(() => { Cursor.visible = BindingRows.BoolOfByte(2); return Cursor.visible; }), "True" },
                new object[] { "lockState", (Func<object>)(() => Cursor.lockState), "None" },
                new object[] { "lockState = Locked", (Func<object>)(() => { Cursor.lockState = CursorLockMode.Locked; return Cursor.lockState; }), "Locked" },
                new object[] { "lockState = Confined", (Func<object>)(() => { Cursor.lockState = CursorLockMode.Confined; return Cursor.lockState; }), "Confined" },
                new object[] { "SetCursor(null)", (Func<object>)(() => BindingRows.Done(() => Cursor.SetCursor(null, new Vector2(1, 2), CursorMode.Auto))), "done" },
            };
            return BindingRows.Run(rows);
        }

        public static string WorkerCall()
        {
            return BindingRows.OnWorker(() => Cursor.visible);
        }
    }
}
