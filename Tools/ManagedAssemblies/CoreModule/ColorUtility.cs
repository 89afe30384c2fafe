using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // HTML-style colours: 22 names (case ignored) and #RGB, #RGBA, #RRGGBB,
    // #RRGGBBAA. Main thread only.
    public sealed partial class ColorUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool DoTryParseHtmlColor(string htmlString, out Color32 color);

        // False for a text it does not accept; the colour is then opaque
        // white.
        public static bool TryParseHtmlString(string htmlString, out Color color)
        {
            Color32 bytes;
            bool accepted = DoTryParseHtmlColor(htmlString, out bytes);
            color = new Color(bytes.r / 255f, bytes.g / 255f, bytes.b / 255f, bytes.a / 255f);
            return accepted;
        }
    }
}
