// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngineInternal
{
    public static partial class WebRequestUtils
    {
        // The address a redirection leads to, from the request's address.
        static string RedirectTo(string baseUri, string redirectUri)
        {
            return redirectUri;
        }
    }
}
