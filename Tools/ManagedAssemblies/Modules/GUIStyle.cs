using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The look of an immediate-mode GUI element. Like the other classes over
    // a native value, the constructor has the engine allocate the style and
    // store its address in m_Ptr, the first field; the finalizer frees it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            if (m_Ptr != IntPtr.Zero)
                Cleanup();
        }

        // Called by the engine after it read a stored style into this one;
        // nothing on the managed side depends on the native style yet.
        void InternalOnAfterDeserialize()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
