using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngineInternal.Input
{
    // The header of one input event: a four-character type code, the
    // event's size in bytes with this header, the device and the time
    // (seconds since start-up); the event's own data follows it.
    [StructLayout(LayoutKind.Explicit, Size = 20)]
    public partial struct InputEventData
    {
        [FieldOffset(0)] public int type;
        [FieldOffset(4)] public int sizeInBytes;
        [FieldOffset(8)] public int deviceId;
        [FieldOffset(12)] public double time;
    }

    // The new input system's low-level entry into the engine.
    public partial class NativeInputSystem
    {
        public static extern double zeroEventTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Any thread: queues the event record (8 to 256 bytes, by its size
        // field) that `inputEvent` heads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SendInput(ref InputEventData inputEvent);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetDeviceConfiguration(int deviceId);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetControlConfiguration(int deviceId, int controlIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetPollingFrequencyInternal(float hertz);

        public static float pollingFrequency { set { SetPollingFrequencyInternal(value); } }
    }
}
