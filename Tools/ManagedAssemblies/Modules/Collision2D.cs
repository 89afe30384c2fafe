namespace KavexEngine
{
    // The contact report of a 2D physics message, paired by the scripting
    // host with the engine's native 2D collision record.
    public class Collision2D
    {
    }
}
