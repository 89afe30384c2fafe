using System;
using System.Runtime.CompilerServices;
using KavexEngine;

namespace KavexNativeTests
{
    // Script-side views of engine objects for the object services' tests.
    public static class ObjectServicesProbe
    {
        // Whether the script sees the wrapper as null.
        public static bool IsNull(KavexEngine.Object target)
        {
            return target == null;
        }

        public static void Send(GameObject target, string name, object value, int options)
        {
            target.SendMessage(name, value, (SendMessageOptions)options);
        }

        public static void Broadcast(Component target, string name, object value)
        {
            target.BroadcastMessage(name, value, SendMessageOptions.DontRequireReceiver);
        }

        // A scriptable object made with `new`, as scripts must not.
        public static ScriptableObject MakeWithNew()
        {
            return new ConstructorScriptableObject();
        }

        public static void CallEngineFromConstructor(bool on)
        {
            ConstructorScriptableObject.callEngineFromConstructor = on;
        }

        public static ScriptableObject MakeByName(string name)
        {
            return ScriptableObject.CreateInstance(name);
        }

        // The native address a tracked reference's managed object holds.
        public static long TrackedAddress(TrackedProbe probe)
        {
            return (long)probe.m_Ptr;
        }

        // "name=value[annotation]" per entry, then the flags attribute;
        // "-" for a missing value, "null" for a missing annotation.
        public static string DescribeEnumInfo(EnumInfo info)
        {
            string text = "";
            for (int i = 0; i < info.names.Length; ++i)
                text += info.names[i] + "=" + (i < info.values.Length ? info.values[i].ToString() : "-") + "[" +
                        (info.annotations[i] ?? "null") + "] ";
            return text + (info.isFlags ? "flags" : "plain");
        }

        // Each element's text, or "null", joined by ",".
        public static string DescribeElements(object[] elements)
        {
            string[] texts = new string[elements.Length];
            for (int i = 0; i < elements.Length; ++i)
                texts[i] = elements[i] == null ? "null" : elements[i].ToString();
            return string.Join(",", texts);
        }
    }

    // The game object the engine's calls of GameObject and Component find
    // behind a wrapper: the native test registers GameObjectOf before
    // Describe is first compiled; Describe answers the game object's instance
    // ID, or the class of what it caught.
    public static class GameObjectLookupProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GameObjectOf(KavexEngine.Object target);

        public static string Describe(KavexEngine.Object target)
        {
            try
            {
                return GameObjectOf(target).ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName;
            }
        }
    }

    // Stands for a native tracked reference: its address in the first field.
    public class TrackedProbe
    {
        internal IntPtr m_Ptr;
    }

    // Records its constructor, and what an engine call made from it gives.
    public class ConstructorScriptableObject : ScriptableObject
    {
        public static bool callEngineFromConstructor;

        public ConstructorScriptableObject()
        {
            CallLog.Add(this, "ctor");
            if (!callEngineFromConstructor)
                return;
            try
            {
                ScriptableObject.CreateInstance("ConstructorScriptableObject");
                CallLog.Add(this, "engine call allowed");
            }
            catch (KavexException e)
            {
                CallLog.Add(this, "refused " + e.Message.Split('\n')[0]);
            }
        }
    }
}
