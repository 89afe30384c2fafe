namespace KavexNativeTests
{
    // The script of a native object that holds a script instance without
    // being a script behaviour: its fields are stored after the host's own.
    public class ScriptedPayload : KavexEngine.Object
    {
        public int count = 3;
        public KavexEngine.Object target;
    }
}
