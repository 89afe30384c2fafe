using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // What is attached to a game object. The searches other than the
    // component's own calls go through its game object.
    public partial class Component : Object
    {
        // Raises a KavexException for a component on no game object.
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Null for a component on no game object.
        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string tag
        {
            get { return gameObject.tag; }
            set { gameObject.tag = value; }
        }

        public bool CompareTag(string tag)
        {
            return gameObject.CompareTag(tag);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, IntPtr oneFurtherThanResultValue);

        public unsafe Component GetComponent(Type type)
        {
            CastHelper<Component> castHelper = new CastHelper<Component>();
            GetComponentFastPath(type, new IntPtr(&castHelper.onePointerFurtherThanT));
            return castHelper.t;
        }

        public unsafe T GetComponent<T>()
        {
            CastHelper<T> castHelper = new CastHelper<T>();
            GetComponentFastPath(typeof(T), new IntPtr(&castHelper.onePointerFurtherThanT));
            return castHelper.t;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(string type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, object resultList);

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(typeof(T), results);
        }

        public Component[] GetComponents(Type type)
        {
            return gameObject.GetComponents(type);
        }

        public T[] GetComponents<T>()
        {
            return gameObject.GetComponents<T>();
        }

        public Component GetComponentInChildren(Type type, bool includeInactive)
        {
            return gameObject.GetComponentInChildren(type, includeInactive);
        }

        public Component GetComponentInChildren(Type type)
        {
            return GetComponentInChildren(type, false);
        }

        public T GetComponentInChildren<T>(bool includeInactive = false)
        {
            return (T)(object)GetComponentInChildren(typeof(T), includeInactive);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public Component GetComponentInParent(Type type)
        {
            return gameObject.GetComponentInParent(type);
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(typeof(T));
        }

        public T[] GetComponentsInParent<T>(bool includeInactive = false)
        {
            return gameObject.GetComponentsInParent<T>(includeInactive);
        }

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

        public void SendMessageUpwards(string methodName)
        {
            SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver);
        }

        public void BroadcastMessage(string methodName)
        {
            BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver);
        }
    }

    // A component that can be switched on and off.
    public partial class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Enabled, on an active game object, and running.
        public extern bool isActiveAndEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
