using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;

namespace KavexNativeTests
{
    // Script methods that call back into native code, so that what the
    // native side logs or captures there has script frames on the stack. The
    // native test registers the internal calls before the methods are first
    // compiled. A line lookup and the call it stands for share a source line.
    public static class StackTraceProbe
    {
        // Logs one warning from native code with the given log flags.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LogFromNative(int flags);

        // Captures the native stack and the details of its managed frames.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void CaptureNativeStack();

        // Returns the source line of the internal call.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int LogWarning(int flags)
        {
            int line = new StackFrame(0, true).GetFileLineNumber(); LogFromNative(flags);
            return line;
        }

        // An address inside this method's JIT-compiled code (where it calls
        // the StackFrame constructor), and the source line of that call.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static IntPtr AddressInScriptCode(out int line)
        {
            StackFrame frame = new StackFrame(0, true); line = frame.GetFileLineNumber();
            IntPtr code = typeof(StackTraceProbe).GetMethod("AddressInScriptCode").MethodHandle.GetFunctionPointer();
            return new IntPtr(code.ToInt64() + frame.GetNativeOffset());
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void CaptureFromScript()
        {
            CaptureNativeStack();
        }
    }

    // An exception that cannot describe itself: reading its message throws
    // a NullReferenceException.
    public class UndescribableException : Exception
    {
        public override string Message
        {
            // Thrown, not caused by a null access: the native test runner
            // takes over the fault signal that the runtime would turn into
            // the exception.
            get { throw new NullReferenceException(); }
        }

        public static Exception Make()
        {
            return new UndescribableException();
        }
    }
}
