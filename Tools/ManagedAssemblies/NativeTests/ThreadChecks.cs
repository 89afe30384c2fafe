using System;
using System.Runtime.CompilerServices;

namespace KavexNativeTests
{
    // An engine call guarded by the thread and serialization safety check:
    // the native test registers Guarded before Catch is first called, and
    // Catch reports what the script caught as "Namespace.Class|message", or
    // "returned N" when the call went through.
    public static class GuardedCall
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Guarded();

        public static string Catch()
        {
            try
            {
                return "returned " + Guarded();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
        }
    }
}
