// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine.Video
{
    public sealed partial class VideoPlayer : Behaviour
    {
        static void InvokeClockResyncOccurredCallback_Internal(VideoPlayer source, double seconds)
        {
        }

        static void InvokeErrorReceivedCallback_Internal(VideoPlayer source, string errorStr)
        {
        }

        static void InvokeFrameDroppedCallback_Internal(VideoPlayer source)
        {
        }

        static void InvokeFrameReadyCallback_Internal(VideoPlayer source, long frameIdx)
        {
        }

        static void InvokeLoopPointReachedCallback_Internal(VideoPlayer source)
        {
        }

        static void InvokePrepareCompletedCallback_Internal(VideoPlayer source)
        {
        }

        static void InvokeSeekCompletedCallback_Internal(VideoPlayer source)
        {
        }

        static void InvokeStartedCallback_Internal(VideoPlayer source)
        {
        }
    }
}
