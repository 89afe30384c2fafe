using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // Names reduced to PropertyName ids: the CRC-32 of the UTF-8 bytes, 0
    // for null or empty.
    public static partial class PropertyNameUtils
    {
        public static PropertyName PropertyNameFromString(string name)
        {
            PropertyName result;
            PropertyNameFromString_Injected(name, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void PropertyNameFromString_Injected(string name, out PropertyName ret);
    }
}
