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
    public class Object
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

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
    }

    // Whether a message that finds no receiver is an error; the engine
    // accepts the value and does not report missing receivers.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }

    public class Component : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        // Components by type: an engine class, a script class (its subclasses
        // too) or an interface.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Component GetComponentFastPath(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentInChildren(Type type, bool includeInactive);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentInParent(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayElementType, bool recursive,
                                                    bool includeInactive, bool reverse, object resultList);

        public Component GetComponent(Type type)
        {
            return GetComponentFastPath(type);
        }

        public T GetComponent<T>()
        {
            return (T)(object)GetComponentFastPath(typeof(T));
        }

        public Component GetComponentInChildren(Type type)
        {
            return GetComponentInChildren(type, false);
        }

        public T GetComponentInChildren<T>(bool includeInactive = false)
        {
            return (T)(object)GetComponentInChildren(typeof(T), includeInactive);
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false, null);
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsInternal(typeof(T), true, false, true, false, results);
        }
    }

    public class Behaviour : Component
    {
    }

    public sealed class GameObject : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName)
        {
            SendMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }

        // Components by type: an engine class, a script class (its subclasses
        // too) or an interface.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Component GetComponentFastPath(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentInChildren(Type type, bool includeInactive);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentInParent(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayElementType, bool recursive,
                                                    bool includeInactive, bool reverse, object resultList);

        public Component GetComponent(Type type)
        {
            return GetComponentFastPath(type);
        }

        public T GetComponent<T>()
        {
            return (T)(object)GetComponentFastPath(typeof(T));
        }

        public Component GetComponentInChildren(Type type)
        {
            return GetComponentInChildren(type, false);
        }

        public T GetComponentInChildren<T>(bool includeInactive = false)
        {
            return (T)(object)GetComponentInChildren(typeof(T), includeInactive);
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false, null);
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true, false, null);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsInternal(typeof(T), true, false, true, false, results);
        }
    }

    public class Transform : Component
    {
    }

    // The built-in resources the engine hands to scripts.
    public sealed class Mesh : Object
    {
    }

    public class Material : Object
    {
    }
}
