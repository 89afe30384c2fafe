namespace KavexEngine
{
    // The texture classes as far as scripts receive them from native code
    // (the Game Center module hands players' photos and achievement images
    // over as Texture2D objects). They carry no data of their own: the
    // native texture sits behind the engine object's m_CachedPtr.
    public class Texture : Object
    {
    }

    public class Texture2D : Texture
    {
    }
}
