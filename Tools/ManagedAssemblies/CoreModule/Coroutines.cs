using System;
using System.Collections;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // What a coroutine may yield to wait for something other than a frame.
    // It has no fields, so the first field of a derived class lies right after
    // the object header, where the engine reads it.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }

    // A running coroutine as scripts see it. Only the engine makes these
    // (without running a constructor) and fills m_Ptr with its coroutine
    // record; letting go of the object lets go of the record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        Coroutine()
        {
        }

        ~Coroutine()
        {
            if (m_Ptr != IntPtr.Zero)
                ReleaseCoroutine();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();
    }

    // The engine reads the duration straight from the first field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    // A wait written in script code: the engine runs it like a nested
    // enumerator, one step a frame, until keepWaiting turns false.
    public abstract class CustomYieldInstruction : IEnumerator
    {
        public abstract bool keepWaiting { get; }

        public object Current
        {
            get { return null; }
        }

        public bool MoveNext()
        {
            return keepWaiting;
        }

        public void Reset()
        {
        }
    }

    // The script side of an engine operation that runs over several frames;
    // the engine fills m_Ptr with its native operation.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;
    }

    // Steps the engine takes through managed code while it drives coroutines
    // and messages.
    static class SetupCoroutine
    {
        // Advances the enumerator and stores whether it moved into the
        // engine's boolean at `returnValueAddress`.
        static unsafe void InvokeMoveNext(IEnumerator enumerator, IntPtr returnValueAddress)
        {
            if (returnValueAddress == IntPtr.Zero)
                throw new ArgumentException("The address of the result must not be null.", "returnValueAddress");
            *(bool*)returnValueAddress = enumerator.MoveNext();
        }

        // Calls the instance method `name` of `behaviour` with `variable` as
        // its one argument, letting reflection convert it; the engine uses it
        // when it cannot convert the argument itself.
        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable != null ? new object[] { variable } : null;
            const BindingFlags flags =
                BindingFlags.InvokeMethod | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
            return behaviour.GetType().InvokeMember(name, flags, null, behaviour, arguments);
        }
    }
}
