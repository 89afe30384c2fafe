using KavexEngine;

namespace KavexNativeTests
{
    // Scripts of execution-order tests: each logs its Update.
    [DefaultExecutionOrder(-50)]
    public class NegativeOrderUpdater : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    public class DefaultOrderUpdater : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    // Methods that delayed invocation calls by name.
    public class InvokeTarget : MonoBehaviour
    {
        void Ping()
        {
            CallLog.Add(this, "Ping");
        }

        void Tick()
        {
            CallLog.Add(this, "Tick");
        }

        void WithArgument(int value)
        {
            CallLog.Add(this, "WithArgument");
        }
    }
}
