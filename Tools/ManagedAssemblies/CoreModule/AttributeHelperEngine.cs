using System;
using System.Collections.Generic;

namespace KavexEngine
{
    // The engine's questions about the attributes of script classes; it asks
    // again every time, so nothing is cached here either.
    static partial class AttributeHelperEngine
    {
        // The order of the nearest class, from `klass` up, that carries
        // DefaultExecutionOrder; 0 when none does.
        static int GetDefaultExecutionOrderFor(Type klass)
        {
            object[] attributes = klass.GetCustomAttributes(typeof(DefaultExecutionOrder), true);
            return attributes.Length != 0 ? ((DefaultExecutionOrder)attributes[0]).order : 0;
        }

        // The class, among `type` and its bases below MonoBehaviour, that
        // declares DisallowMultipleComponent; the one nearest the root when
        // several do, so that all classes derived from it count as one kind.
        // Null when none does.
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Type found = null;
            for (; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                if (type.IsDefined(typeof(DisallowMultipleComponent), false))
                    found = type;
            }
            return found;
        }

        // Every component class that a RequireComponent of `klass` or of one
        // of its bases names, the class's own first, each once; null when
        // there is none.
        static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                foreach (RequireComponent attribute in type.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    AddOnce(ref required, attribute.m_Type0);
                    AddOnce(ref required, attribute.m_Type1);
                    AddOnce(ref required, attribute.m_Type2);
                }
            }
            return required != null ? required.ToArray() : null;
        }

        static void AddOnce(ref List<Type> types, Type type)
        {
            if (type == null)
                return;
            if (types == null)
                types = new List<Type>();
            if (!types.Contains(type))
                types.Add(type);
        }
    }
}
