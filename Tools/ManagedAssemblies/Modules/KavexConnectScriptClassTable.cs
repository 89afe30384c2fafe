// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public static partial class RemoteSettings
    {
        // The remote settings were updated.
        static void CallOnUpdate()
        {
        }
    }
}
