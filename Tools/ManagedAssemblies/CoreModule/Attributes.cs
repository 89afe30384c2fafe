using System;

namespace KavexEngine
{
    // Serializes a field that is not public.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class SerializeField : Attribute
    {
    }

    // Serializes every field of the class it sits on, public or not.
    [AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }

    // Called by the engine around the serialization of an object whose class
    // implements it.
    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    // At most one component of this class (or of a class derived from the
    // class that carries it) on a game object.
    [AttributeUsage(AttributeTargets.Class, Inherited = false, AllowMultiple = false)]
    public sealed class DisallowMultipleComponent : Attribute
    {
    }

    // Components that must be on the game object before this one is added.
    [AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public RequireComponent(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public RequireComponent(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public RequireComponent(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // The execution order a script class takes when the data gives it none.
    [AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class DefaultExecutionOrder : Attribute
    {
        readonly int m_Order;

        public DefaultExecutionOrder(int order)
        {
            m_Order = order;
        }

        public int order
        {
            get { return m_Order; }
        }
    }

    // Marks a script whose callbacks also run outside play mode; the player
    // is always in play mode, so it changes nothing there.
    [AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class ExecuteInEditMode : Attribute
    {
    }

    // When a method registered to run on load runs: the values of the run-on-load
    // manager's load types.
    public enum RuntimeInitializeLoadType
    {
        AfterSceneLoad = 0,
        BeforeSceneLoad = 1,
    }

    // Marks a static method that the game data registers to run on load.
    [AttributeUsage(AttributeTargets.Method, Inherited = false, AllowMultiple = false)]
    public sealed class RuntimeInitializeOnLoadMethodAttribute : Attribute
    {
        readonly RuntimeInitializeLoadType m_LoadType;

        public RuntimeInitializeOnLoadMethodAttribute()
            : this(RuntimeInitializeLoadType.AfterSceneLoad)
        {
        }

        public RuntimeInitializeOnLoadMethodAttribute(RuntimeInitializeLoadType loadType)
        {
            m_LoadType = loadType;
        }

        public RuntimeInitializeLoadType loadType
        {
            get { return m_LoadType; }
        }
    }

    // On "OnRenderImage": the image effect runs before the transparent
    // geometry is drawn.
    [AttributeUsage(AttributeTargets.Method, Inherited = true, AllowMultiple = false)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // On "OnRenderImage": the image effect works on low dynamic range input.
    [AttributeUsage(AttributeTargets.Method, Inherited = true, AllowMultiple = false)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
