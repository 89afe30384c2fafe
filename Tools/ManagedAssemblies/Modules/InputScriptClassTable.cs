using System;

// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngineInternal.Input
{
    public static partial class NativeInputSystem
    {
        // Whether a script listens for new devices.
        static bool HasDeviceDiscoveredHandler()
        {
            return false;
        }

        static void NotifyDeviceDiscovered(int deviceId, string deviceDescriptor)
        {
        }

        static void NotifyEvents(int eventCount, IntPtr eventData)
        {
        }

        static void NotifyUpdate(int updateType)
        {
        }
    }
}
