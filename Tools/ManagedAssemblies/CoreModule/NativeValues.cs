using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // Classes that own a native value instead of an engine object: the
    // constructor has the engine allocate it and store its address in m_Ptr,
    // the first field, where the serializer finds it; the finalizer frees it.
    // The finalizers test m_Ptr first so that an object whose constructor
    // failed never reaches the engine again.

    // A keyframed float curve.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationCurve
    {
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys)
        {
            Init(keys);
        }

        public AnimationCurve()
        {
            Init(null);
        }

        ~AnimationCurve()
        {
            if (m_Ptr != IntPtr.Zero)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }

    // A colour gradient.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient()
        {
            Init();
        }

        ~Gradient()
        {
            if (m_Ptr != IntPtr.Zero)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }

    // Four integer margins: left, right, top, bottom.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;

        public RectOffset()
        {
            Init();
        }

        ~RectOffset()
        {
            if (m_Ptr != IntPtr.Zero)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
