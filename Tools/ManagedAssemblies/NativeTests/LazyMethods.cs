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

        // "Collide718f" and "Collide14cb4" have the same 32-bit name hash.
        void Collide718f()
        {
        }

        void Collide14cb4()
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
    // Has the second of the two colliding names only.
    public class LazyLookupOther : MonoBehaviour
    {
        void OnFired()
        {
        }

        void Collide14cb4()
        {
        }
    }
}
