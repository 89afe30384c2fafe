namespace KavexEngine
{
    // A native enum as the engine describes it to scripts: the entries'
    // names, their values (empty when the enum gives none), their
    // annotations (null where an entry has none) and whether it is a flags
    // enum.
    public sealed class EnumInfo
    {
        public string[] names;
        public int[] values;
        public string[] annotations;
        public bool isFlags;

        internal static EnumInfo CreateEnumInfoFromNativeEnum(string[] names, int[] values, string[] annotations,
                                                              bool isFlags)
        {
            EnumInfo info = new EnumInfo();
            info.names = names;
            info.values = values;
            info.annotations = annotations;
            info.isFlags = isFlags;
            return info;
        }
    }
}
