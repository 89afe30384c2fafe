namespace KavexEngine
{
    // Engine modules whose script classes the player does not use yet are
    // still shipped as assemblies, so that every engine assembly the
    // scripting host loads is there; this is all they hold.
    static class ModulePlaceholder
    {
    }
}
