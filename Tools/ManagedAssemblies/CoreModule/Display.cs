using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A render target as it crosses by reference: the render texture's
    // instance ID and its native surface.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }

    // One display of a multi-display setup, addressed by its native handle
    // (its index, 0 the main display). The engine hands the list over once
    // through RecreateDisplayList.
    public partial class Display
    {
        internal IntPtr nativeDisplay;

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        public static Display[] displays = new Display[] { new Display(IntPtr.Zero) };

        public static Display main { get { return displays[0]; } }

        public int renderingWidth { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, out w, out h); return w; } }
        public int renderingHeight { get { int w = 0, h = 0; GetRenderingExtImpl(nativeDisplay, out w, out h); return h; } }
        public int systemWidth { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, out w, out h); return w; } }
        public int systemHeight { get { int w = 0, h = 0; GetSystemExtImpl(nativeDisplay, out w, out h); return h; } }
        public bool active { get { return GetActiveImp(nativeDisplay); } }

        public void Activate()
        {
            ActivateDisplayImpl(nativeDisplay, 0, 0, 60);
        }

        public void SetParams(int width, int height, int x, int y)
        {
            SetParamsImpl(nativeDisplay, width, height, x, y);
        }

        public RenderBuffer colorBuffer { get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return color; } }
        public RenderBuffer depthBuffer { get { RenderBuffer color, depth; GetRenderingBuffersImpl(nativeDisplay, out color, out depth); return depth; } }

        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

        public static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates)
        {
            int rx = 0, ry = 0;
            int display = RelativeMouseAtImpl((int)inputMouseCoordinates.x, (int)inputMouseCoordinates.y, out rx, out ry);
            return new Vector3(rx, ry, display);
        }

        static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            Display[] list = new Display[nativeDisplay.Length];
            for (int i = 0; i < nativeDisplay.Length; ++i)
                list[i] = new Display(nativeDisplay[i]);
            displays = list;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void ActivateDisplayImpl(IntPtr nativeDisplay, int width, int height, int refreshRate);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int SetParamsImpl(IntPtr nativeDisplay, int width, int height, int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int RelativeMouseAtImpl(int x, int y, out int rx, out int ry);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool GetActiveImp(IntPtr nativeDisplay);
    }
}
