// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public sealed partial class Font : Object
    {
        // The font's texture was built anew.
        static void InvokeTextureRebuilt_Internal(Font font)
        {
        }
    }
}
