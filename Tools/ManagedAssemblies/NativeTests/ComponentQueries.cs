using System;
using System.Collections.Generic;
using System.Reflection;
using KavexEngine;

namespace KavexNativeTests
{
    public interface IQueryTarget
    {
    }

    public class QueryBase : MonoBehaviour, IQueryTarget
    {
    }

    public class QueryDerived : QueryBase
    {
    }

    public class QueryOther : MonoBehaviour
    {
    }

    // Component and object queries as scripts make them.
    public static class ComponentQueryProbe
    {
        public static Component Get(GameObject target, Type type)
        {
            return target.GetComponent(type);
        }

        // The generic forms, from a component of the game object.
        public static Component GetTransformGeneric(Component from)
        {
            return from.GetComponent<Transform>();
        }

        public static Component GetBaseGeneric(Component from)
        {
            return from.GetComponent<QueryBase>();
        }

        public static Component GetInterfaceGeneric(GameObject target)
        {
            return (Component)target.GetComponent<IQueryTarget>();
        }

        public static Component InChildren(GameObject target, Type type, bool includeInactive)
        {
            return target.GetComponentInChildren(type, includeInactive);
        }

        public static Component InParent(Component from, Type type)
        {
            return from.GetComponentInParent(type);
        }

        public static Component[] All(GameObject target, Type type)
        {
            return target.GetComponents(type);
        }

        public static QueryBase[] AllBaseGeneric(GameObject target)
        {
            return target.GetComponents<QueryBase>();
        }

        // Fills a list made with `capacity` slots; answers "count capacity
        // versionRaised sameItems first".
        public static string IntoList(GameObject target, int capacity)
        {
            List<QueryBase> list = new List<QueryBase>(capacity);
            FieldInfo itemsField = typeof(List<QueryBase>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance);
            FieldInfo versionField = typeof(List<QueryBase>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance);
            object itemsBefore = itemsField.GetValue(list);
            int versionBefore = (int)versionField.GetValue(list);
            target.GetComponents<QueryBase>(list);
            bool allSet = true;
            foreach (QueryBase item in list)
                allSet &= item != null;
            return list.Count + " " + list.Capacity + " " + ((int)versionField.GetValue(list) - versionBefore) + " " +
                   ReferenceEquals(itemsBefore, itemsField.GetValue(list)) + " " + allSet;
        }

        public static KavexEngine.Object[] Find(Type type)
        {
            return KavexEngine.Object.FindObjectsOfType(type);
        }

        public static QueryDerived[] FindDerivedGeneric()
        {
            return KavexEngine.Object.FindObjectsOfType<QueryDerived>();
        }

        // What a query answers or raises: "returned" or "Namespace.Class|message".
        public static string Catch(GameObject target, Type type)
        {
            try
            {
                target.GetComponents(type);
                return "returned";
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message.Split('\n')[0];
            }
        }
    }
}
