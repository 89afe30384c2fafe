using System;
using System.Runtime.CompilerServices;

namespace KavexNativeTests
{
    // Exceptions that the engine raises into a script: the native test
    // registers Raise before Catch is first compiled, Raise raises the
    // exception of the given kind, and Catch reports what the script caught
    // as "Namespace.Class|message".
    public static class Raiser
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Raise(int kind);

        public static string Catch(int kind)
        {
            try
            {
                Raise(kind);
            }
            catch (ObjectDisposedException exception)
            {
                return exception.GetType().FullName + "|" + exception.ObjectName + "|" + exception.Message.Split('\n')[0];
            }
            catch (ArgumentNullException exception)
            {
                return exception.GetType().FullName + "|" + exception.ParamName;
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
            return "returned";
        }
    }
}
