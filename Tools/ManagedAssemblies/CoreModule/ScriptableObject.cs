using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // A script object without a game object. The engine creates the managed
    // instance itself (with its native object already tied to it) and then
    // runs this constructor, so the call below only acts for objects that a
    // script made with `new`: the engine then makes their native object.
    public partial class ScriptableObject : Object
    {
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstanceFromType(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern ScriptableObject CreateInstanceFromType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);

        // Marks the object changed for the editor; the player only checks the
        // thread and the object.
        public void SetDirty()
        {
            INTERNAL_CALL_SetDirty(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);
    }

    // A block of text or bytes from the data folder.
    public class TextAsset : Object
    {
        public TextAsset()
        {
            Internal_CreateTextAsset(this);
        }

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateTextAsset(TextAsset self);
    }
}
