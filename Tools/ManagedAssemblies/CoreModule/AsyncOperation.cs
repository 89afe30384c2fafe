using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The script's view of an engine operation that runs over several
    // frames. The object owns one reference of its native operation, which
    // its finalizer lets go.
    public partial class AsyncOperation
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // From 0 to 1.
        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A negative priority is logged and taken as 0.
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
