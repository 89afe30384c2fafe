using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // Where a native container's memory comes from: Temp is the calling
    // thread's temporary allocator, TempJob the one jobs share, Persistent
    // the long-lived one. Invalid and None allocate nothing.
    public enum Allocator
    {
        Invalid = 0,
        None = 1,
        Temp = 2,
        TempJob = 3,
        Persistent = 4
    }

    // Raw native memory for native containers, from any thread.
    public static partial class UnsafeUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr Malloc(int size, int alignment, Allocator label);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Free(IntPtr memory, Allocator label);

        // The regions may overlap.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MemCpy(IntPtr destination, IntPtr source, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SizeOfStruct(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogError(string msg, string filename, int linenumber);

        public static int SizeOf<T>() where T : struct
        {
            return SizeOfStruct(typeof(T));
        }
    }
}
