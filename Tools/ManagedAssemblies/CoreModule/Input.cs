using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The legacy input manager as scripts read it: keys by name and the text
    // typed this frame. The engine's calls hand back an exception instead of
    // raising it (an unknown key name, a call off the main thread).
    public static class Input
    {
        // True during the frame the named key ("space", "a", "left shift")
        // went down.
        public static bool GetKeyDown(string name)
        {
            Exception exception;
            bool down = GetKeyDownString(name, out exception);
            if (exception != null)
                throw exception;
            return down;
        }

        // True while the named key is held.
        public static bool GetKey(string name)
        {
            Exception exception;
            bool held = GetKeyString(name, out exception);
            if (exception != null)
                throw exception;
            return held;
        }

        // The characters typed this frame.
        public static string inputString
        {
            get
            {
                Exception exception;
                string typed = get_inputString(out exception);
                if (exception != null)
                    throw exception;
                return typed;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyDownString(string name, out Exception exception);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetKeyString(string name, out Exception exception);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string get_inputString(out Exception exception);
    }
}
