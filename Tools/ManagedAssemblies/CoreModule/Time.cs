using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The engine's clocks as scripts read them: inside a fixed step the
    // active clock is the fixed one. The double clocks arrive as floats, so
    // they lose resolution after some hours of running.
    public partial class Time
    {
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedUnscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedUnscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Kept in [0.0001, 10]; raises maximumDeltaTime to at least itself.
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // At least fixedDeltaTime.
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float smoothDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // At least fixedDeltaTime.
        public static extern float maximumParticleDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // In [0, 100]; another value is refused with an error.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int renderedFrameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // 0 or less: no capture.
        public static extern int captureFramerate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool inFixedTimeStep { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
