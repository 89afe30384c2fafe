// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public sealed partial class Canvas : Behaviour
    {
        // Before the canvases are rendered.
        static void SendWillRenderCanvases()
        {
        }
    }
}
