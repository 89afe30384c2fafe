using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The asynchronous load of a resource: the engine fills the operation,
    // the path as the script gave it and the requested type.
    [StructLayout(LayoutKind.Sequential)]
    public partial class ResourceRequest : AsyncOperation
    {
        internal string m_Path;
        internal Type m_Type;
    }

    // The assets of the build's resources folders, by path.
    public static partial class Resources
    {
        public static T[] FindObjectsOfTypeAll<T>() where T : Object
        {
            Object[] found = FindObjectsOfTypeAll(typeof(T));
            T[] typed = new T[found != null ? found.Length : 0];
            for (int i = 0; i < typed.Length; ++i)
                typed[i] = (T)found[i];
            return typed;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static ResourceRequest LoadAsync(string path)
        {
            return LoadAsync(path, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ResourceRequest LoadAsync(string path, Type type);

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }

    // The editor's undo recording; nothing is recorded in the player.
    public static partial class RuntimeUndo
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTransformParent(Transform transform, Transform newParent, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObject(Object objectToUndo, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
