using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A screen mode: pixels and the refresh rate in hertz (12 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Resolution
    {
        int m_Width;
        int m_Height;
        int m_RefreshRate;

        public int width { get { return m_Width; } set { m_Width = value; } }
        public int height { get { return m_Height; } set { m_Height = value; } }
        public int refreshRate { get { return m_RefreshRate; } set { m_RefreshRate = value; } }

        public override string ToString()
        {
            return m_Width + " x " + m_Height + " @ " + m_RefreshRate + "Hz";
        }
    }

    public enum ScreenOrientation
    {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        AutoRotation = 5,
    }

    // The player's screen. The setters record requests that the player
    // applies later in the frame; width and height may be read from any
    // thread.
    public sealed partial class Screen
    {
        public static extern Resolution[] resolutions { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static Resolution currentResolution
        {
            get { Resolution value; INTERNAL_get_currentResolution(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_currentResolution(out Resolution value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }

        public static extern int width { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int height { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float dpi { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool fullScreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToPortrait
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToPortraitUpsideDown
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToLandscapeLeft
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool autorotateToLandscapeRight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern ScreenOrientation orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // -1: the system's setting; setting it has no effect in this player.
        public static extern int sleepTimeout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
