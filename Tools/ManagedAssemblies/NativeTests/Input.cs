using System;
using System.Runtime.InteropServices;
using KavexEngine;
using KavexEngineInternal.Input;

namespace KavexNativeTests
{
    // The Input group's calls as a script makes them, against the state the
    // native test sets up first: space held, mouse button 6 gone down, key
    // "a" pressed and released in this frame, the mouse at (3, 4). Run
    // gives one line per row whose result differs from the expected one,
    // nothing when all agree; a raised exception reads
    // "Namespace.Class|message".
    public static class InputCalls
    {
        [StructLayout(LayoutKind.Explicit)]
        struct ScriptBool
        {
            [FieldOffset(0)] public byte raw;
            [FieldOffset(0)] public bool value;
        }

        // A boolean whose byte is 2, as native code may hand one over.
        static bool BoolOfByte(byte raw)
        {
            ScriptBool b = new ScriptBool();
            b.raw = raw;
            return b.value;
        }

        static string Outcome(Func<object> call)
        {
            try
            {
                object result = call();
                return result == null ? "null" : result.ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
        }

        static string V(Vector2 v) { return "(" + v.x + ", " + v.y + ")"; }
        static string V(Vector3 v) { return "(" + v.x + ", " + v.y + ", " + v.z + ")"; }
        static string Q(Quaternion q) { return "(" + q.x + ", " + q.y + ", " + q.z + ", " + q.w + ")"; }

        const string BadKey = "System.ArgumentException|Invalid KeyCode enum.";
        const string BadButton = "System.ArgumentException|Invalid mouse button index.";
        const string BadIndex = "System.ArgumentException|Index out of bounds.";

        public static string Run()
        {
            object[][] rows = {
                new object[] { "GetKeyInt(space)", (Func<object>)(() => Input.GetKeyInt(32)), "True" },
                new object[] { "GetKeyInt(0)", (Func<object>)(() => Input.GetKeyInt(0)), "False" },
                new object[] { "GetKeyInt(569)", (Func<object>)(() => Input.GetKeyInt(569)), "False" },
                new object[] { "GetKeyInt(570)", (Func<object>)(() => Input.GetKeyInt(570)), BadKey },
                new object[] { "GetKeyInt(-1)", (Func<object>)(() => Input.GetKeyInt(-1)), BadKey },
                new object[] { "GetKeyDownInt(570)", (Func<object>)(() => Input.GetKeyDownInt(570)), BadKey },
                new object[] { "GetKeyUpInt(-1)", (Func<object>)(() => Input.GetKeyUpInt(-1)), BadKey },
                new object[] { "GetKeyInt(a)", (Func<object>)(() => Input.GetKeyInt(97)), "True" },
                new object[] { "GetKeyDownInt(a)", (Func<object>)(() => Input.GetKeyDownInt(97)), "True" },
                new object[] { "GetKeyUpInt(a)", (Func<object>)(() => Input.GetKeyUpInt(97)), "True" },
                new object[] { "GetKeyString(space)", (Func<object>)(() => Input.GetKeyString("space")), "True" },
                new object[] { "GetKeyUpString(space)", (Func<object>)(() => Input.GetKeyUpString("space")), "False" },
                new object[] { "GetKeyString(Space)", (Func<object>)(() => Input.GetKeyString("Space")),
                               "System.ArgumentException|Input Key named: Space is unknown" },
                new object[] { "GetKeyDownString(null)", (Func<object>)(() => Input.GetKeyDownString(null)),
                               "System.ArgumentException|Input Key named:  is unknown" },
                new object[] { "GetKeyUpString()", (Func<object>)(() => Input.GetKeyUpString("")),
                               "System.ArgumentException|Input Key named:  is unknown" },
                new object[] { "GetMouseButton(6)", (Func<object>)(() => Input.GetMouseButton(6)), "True" },
                new object[] { "GetMouseButtonDown(6)", (Func<object>)(() => Input.GetMouseButtonDown(6)), "True" },
                new object[] { "GetMouseButtonUp(0)", (Func<object>)(() => Input.GetMouseButtonUp(0)), "False" },
                new object[] { "GetMouseButton(7)", (Func<object>)(() => Input.GetMouseButton(7)), BadButton },
                new object[] { "GetMouseButtonDown(-1)", (Func<object>)(() => Input.GetMouseButtonDown(-1)), BadButton },
                new object[] { "GetAxis(Nothing)", (Func<object>)(() => Input.GetAxis("Nothing")), "0" },
                new object[] { "GetAxisRaw(null)", (Func<object>)(() => Input.GetAxisRaw(null)), "0" },
                new object[] { "GetButtonUp(Nothing)", (Func<object>)(() => Input.GetButtonUp("Nothing")), "False" },
                new object[] { "anyKey", (Func<object>)(() => Input.anyKey), "True" },
                new object[] { "mousePosition", (Func<object>)(() => V(Input.mousePosition)), "(3, 4, 0)" },
                new object[] { "mousePresent", (Func<object>)(() => Input.mousePresent), "True" },
                new object[] { "GetJoystickNames", (Func<object>)(() => Input.GetJoystickNames() != null), "True" },
                new object[] { "imeCompositionMode", (Func<object>)(() => { Input.imeCompositionMode = 7; return Input.imeCompositionMode; }), "7" },
                new object[] { "compositionCursorPos", (Func<object>)(() => { Input.compositionCursorPos = new Vector2(7, 8); return V(Input.compositionCursorPos); }), "(7, 8)" },
                new object[] { "simulateMouseWithTouches byte 2", (Func<object>)(() => { Input.simulateMouseWithTouches = false; Input.simulateMouseWithTouches = BoolOfByte(2); return Input.simulateMouseWithTouches; }), "True" },
                new object[] { "eatKeyPress byte 2", (Func<object>)(() => { Input.eatKeyPressOnTextFieldFocus = false; Input.eatKeyPressOnTextFieldFocus = BoolOfByte(2); return Input.eatKeyPressOnTextFieldFocus; }), "True" },
                new object[] { "acceleration", (Func<object>)(() => V(Input.acceleration)), "(0, 0, 0)" },
                new object[] { "accelerationEventCount", (Func<object>)(() => Input.accelerationEventCount), "0" },
                new object[] { "GetAccelerationEvent(0)", (Func<object>)(() => Input.GetAccelerationEvent(0)), BadIndex },
                new object[] { "touchCount", (Func<object>)(() => Input.touchCount), "0" },
                new object[] { "GetTouch(0)", (Func<object>)(() => Input.GetTouch(0)), BadIndex },
                new object[] { "GetTouch(-1)", (Func<object>)(() => Input.GetTouch(-1)), BadIndex },
                new object[] { "touchSupported", (Func<object>)(() => Input.touchSupported), "False" },
                new object[] { "multiTouchEnabled", (Func<object>)(() => { Input.multiTouchEnabled = true; return Input.multiTouchEnabled; }), "False" },
                new object[] { "deviceOrientation", (Func<object>)(() => Input.deviceOrientation), "0" },
                new object[] { "isGyroAvailable", (Func<object>)(() => Input.isGyroAvailable), "False" },
                new object[] { "gyro.attitude", (Func<object>)(() => Q(Input.gyro.attitude)), "(0, 0, 0, 1)" },
                new object[] { "gyro.gravity", (Func<object>)(() => V(Input.gyro.gravity)), "(0, 0, 0)" },
                new object[] { "gyro.enabled", (Func<object>)(() => { Input.gyro.enabled = true; return Input.gyro.enabled; }), "False" },
                new object[] { "gyro.updateInterval", (Func<object>)(() => Input.gyro.updateInterval), "0" },
                new object[] { "compass.trueHeading", (Func<object>)(() => Input.compass.trueHeading), "0" },
                new object[] { "compass.rawVector", (Func<object>)(() => V(Input.compass.rawVector)), "(0, 0, 0)" },
                new object[] { "compass.timestamp", (Func<object>)(() => Input.compass.timestamp), "0" },
                new object[] { "location.isEnabledByUser", (Func<object>)(() => Input.location.isEnabledByUser), "True" },
                new object[] { "location.status", (Func<object>)(() => Input.location.status), "Stopped" },
                new object[] { "location.lastData", (Func<object>)(() => { LocationInfo l = Input.location.lastData; return l.latitude + " " + l.timestamp; }), "0 0" },
                new object[] { "GetDeviceConfiguration", (Func<object>)(() => NativeInputSystem.GetDeviceConfiguration(1)), "null" },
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

        // A call from a worker thread, as the script sees it.
        public static string WorkerCall()
        {
            return Outcome(() => Input.GetKeyInt(32));
        }

        // Queues a bare header of the given size field through the script
        // entry, with the header's own bytes behind it.
        public static void SendHeader(int size)
        {
            InputEventData header = new InputEventData();
            header.type = 0x54534554;
            header.sizeInBytes = size;
            NativeInputSystem.SendInput(ref header);
        }
    }
}
