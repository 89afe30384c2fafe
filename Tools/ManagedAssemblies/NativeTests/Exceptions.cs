using System;
using System.Runtime.CompilerServices;
using KavexEngine;

namespace KavexNativeTests
{
    // Exceptions thrown by scripts, and logging from scripts, for the
    // exception reports and their stack traces. The methods are never
    // inlined, so that each is a frame of its own in the traces.
    public class Thrower : MonoBehaviour
    {
        void Update()
        {
            throw new InvalidOperationException("Thrower.Update failed");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Throw()
        {
            throw new InvalidOperationException("Thrower.Throw failed");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void ThrowStatic()
        {
            throw new ArgumentException("Thrower.ThrowStatic failed");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void ThrowWithInner()
        {
            try
            {
                Throw();
            }
            catch (InvalidOperationException exception)
            {
                throw new ApplicationException("Thrower.ThrowWithInner failed", exception);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void LogMessage()
        {
            Debug.Log("logged by a script");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void LogWarningMessage()
        {
            Debug.LogWarning("warned by a script");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void LogErrorMessage()
        {
            Debug.LogError("error logged by a script");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void LogCaughtException()
        {
            try
            {
                Throw();
            }
            catch (Exception exception)
            {
                Debug.LogException(exception, this);
            }
        }
    }

    // The engine runs the constructor when it makes the instance; this one
    // fails there.
    public class ThrowingConstructor : MonoBehaviour
    {
        public ThrowingConstructor()
        {
            throw new InvalidOperationException("ThrowingConstructor failed");
        }
    }

    // Awake throws; OnEnable records whether it still runs.
    public class ThrowingAwake : MonoBehaviour
    {
        void Awake()
        {
            throw new InvalidOperationException("ThrowingAwake.Awake failed");
        }

        void OnEnable()
        {
            CallLog.Add(this, "OnEnable");
        }
    }
}
