using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The managed face of an engine object. The native side finds its object
    // through the first field, so m_CachedPtr must stay the first instance
    // field of this class: it then lies right after the object header (16
    // bytes on 64-bit) in every derived class too. The engine writes it when
    // it ties a wrapper to its object and clears it when the object goes.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        internal IntPtr m_CachedPtr;

        // A wrapper whose native object is gone compares equal to null.
        public static bool operator==(Object x, Object y)
        {
            bool xNull = ReferenceEquals(x, null) || x.m_CachedPtr == IntPtr.Zero;
            bool yNull = ReferenceEquals(y, null) || y.m_CachedPtr == IntPtr.Zero;
            if (xNull || yNull)
                return xNull && yNull;
            return ReferenceEquals(x, y);
        }

        public static bool operator!=(Object x, Object y)
        {
            return !(x == y);
        }

        public static implicit operator bool(Object exists)
        {
            return exists != null;
        }

        public override bool Equals(object other)
        {
            Object otherObject = other as Object;
            if (otherObject == null && other != null)
                return false;
            return this == otherObject;
        }

        public override int GetHashCode()
        {
            return base.GetHashCode();
        }

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        // Queues the object for destruction after t seconds; a game object's
        // behaviours (and its children's) stop at once when t is 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        // The loaded scene objects of the type, in instance ID order: game
        // objects only when active, components only on active game objects.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static T[] FindObjectsOfType<T>() where T : Object
        {
            return (T[])FindObjectsOfType(typeof(T));
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            T[] found = FindObjectsOfType<T>();
            return found != null && found.Length > 0 ? found[0] : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);

        // Assets too, and inactive objects.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Keeps a root game object (or a component's root game object) across
        // single scene loads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public override string ToString()
        {
            return ToString(this);
        }

        // "null", or "<name> (<class>)".
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string ToString(Object obj);

        // The copies are named after the original with "(Clone)" appended.
        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Transform parent)
        {
            return Instantiate(original, parent, false);
        }

        public static Object Instantiate(Object original, Transform parent, bool instantiateInWorldSpace)
        {
            if (parent == null)
                return Instantiate(original);
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation, Transform parent)
        {
            if (parent == null)
                return Instantiate(original, position, rotation);
            CheckNullArgument(original, "The Object you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingleWithParent(original, parent, ref position, ref rotation);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            return (T)Instantiate((Object)original);
        }

        static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingleWithParent(Object data, Transform parent, bool instantiateInWorldSpace);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingleWithParent(Object data, Transform parent,
                                                                                ref Vector3 pos, ref Quaternion rot);

        // The instance ID lives inside the native object; its place is asked
        // for once.
        static int s_OffsetOfInstanceIDInCPlusPlusObject = -1;

        public unsafe int GetInstanceID()
        {
            if (m_CachedPtr == IntPtr.Zero)
                return 0;
            if (s_OffsetOfInstanceIDInCPlusPlusObject == -1)
                s_OffsetOfInstanceIDInCPlusPlusObject = GetOffsetOfInstanceIDInCPlusPlusObject();
            return *(int*)((byte*)m_CachedPtr.ToPointer() + s_OffsetOfInstanceIDInCPlusPlusObject);
        }

        // Any thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetOffsetOfInstanceIDInCPlusPlusObject();

        // Any thread: raises a KavexException off the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void EnsureRunningOnMainThread();

        // Any thread: loaded, or loadable from a serialized file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool DoesObjectWithInstanceIDExist(int instanceID);
    }

    // How an object is shown and kept; bits of the engine's hide flags.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61
    }

    // Whether a message that finds no receiver is an error; the engine
    // accepts the value and does not report missing receivers.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }

    // The built-in resources the engine hands to scripts.
    public sealed class Mesh : Object
    {
    }

    public class Material : Object
    {
    }
}
