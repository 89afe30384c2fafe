using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // Guards a native container shared between scripts and jobs. A copy of a
    // handle fails its checks once any copy has been released. The record is
    // the engine's: the address of the shared version word and this handle's
    // version, padded to 16 bytes.
    [StructLayout(LayoutKind.Sequential, Size = 16)]
    public partial struct AtomicSafetyHandle
    {
        internal IntPtr versionNode;
        internal int version;

        public static AtomicSafetyHandle Create()
        {
            AtomicSafetyHandle handle;
            Create_Injected(out handle);
            return handle;
        }

        public static void Release(AtomicSafetyHandle handle)
        {
            Release_Injected(ref handle);
        }

        public static void EnforceAllBufferJobsHaveCompletedAndRelease(AtomicSafetyHandle handle)
        {
            EnforceAllBufferJobsHaveCompletedAndRelease_Injected(ref handle);
        }

        // Each raises an InvalidOperationException when the access is not
        // allowed.
        public static void CheckReadAndThrowNoEarlyOut(AtomicSafetyHandle handle)
        {
            CheckReadAndThrowNoEarlyOut_Injected(ref handle);
        }

        public static void CheckWriteAndThrowNoEarlyOut(AtomicSafetyHandle handle)
        {
            CheckWriteAndThrowNoEarlyOut_Injected(ref handle);
        }

        public static void CheckDeallocateAndThrow(AtomicSafetyHandle handle)
        {
            CheckDeallocateAndThrow_Injected(ref handle);
        }

        // Forbids deallocating through this copy of the handle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PrepareUndisposable(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseSecondaryVersion(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BumpSecondaryVersion(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Create_Injected(out AtomicSafetyHandle ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Release_Injected(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EnforceAllBufferJobsHaveCompletedAndRelease_Injected(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void CheckReadAndThrowNoEarlyOut_Injected(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void CheckWriteAndThrowNoEarlyOut_Injected(ref AtomicSafetyHandle handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void CheckDeallocateAndThrow_Injected(ref AtomicSafetyHandle handle);
    }
}
