// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine.VR
{
    public static partial class InputTracking
    {
        static void InvokeTrackingEvent(int eventType, int nodeType, ulong uniqueID, bool tracked)
        {
        }
    }
}
