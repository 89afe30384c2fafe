using KavexEngine;

namespace KavexNativeTests
{
    // Classes of the cached method lookup by name.

    public class LazyLookupBase : MonoBehaviour
    {
        void OnFired()
        {
        }

        public void BaseOnly()
        {
        }

        // Static methods are not found by the instance-method lookup.
        static void StaticOnly()
        {
        }

        // "Collide718f" and "Collide14cb4" have the same 32-bit name hash;
        // only the first is a method.
        void Collide718f()
        {
        }
    }

    // Its own OnFired; BaseOnly comes from the base.
    public class LazyLookupDerived : LazyLookupBase
    {
        void OnFired()
        {
        }
    }

    // An unrelated class with a method of the same name.
    public class LazyLookupOther : MonoBehaviour
    {
        void OnFired()
        {
        }
    }
}
