namespace KavexEngine
{
    // The contact report of a 3D physics message. The scripting host pairs
    // it with the engine's native collision record, outside the object
    // classes.
    public class Collision
    {
    }
}
