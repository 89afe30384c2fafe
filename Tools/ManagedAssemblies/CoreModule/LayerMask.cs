using System.Runtime.CompilerServices;

namespace KavexEngine
{
    public partial struct LayerMask
    {
        // The layer's name, empty for an unnamed layer; a layer outside 0 to
        // 31 logs an error and gives the empty string. Main thread only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // The layer with exactly this name (case counts), -1 when none has it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);

        // The mask of the named layers; names no layer has add nothing.
        public static int GetMask(params string[] layerNames)
        {
            if (layerNames == null)
                throw new System.ArgumentNullException("layerNames");
            int mask = 0;
            foreach (string name in layerNames)
            {
                int layer = NameToLayer(name);
                if (layer != -1)
                    mask |= 1 << layer;
            }
            return mask;
        }
    }
}
