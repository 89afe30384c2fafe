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

        // Asks for Tick at `rate` as a script would: "scheduled", or the
        // message of the exception the request raised.
        public static string TryInvokeRepeating(InvokeTarget target, float rate)
        {
            try
            {
                target.InvokeRepeating("Tick", 1.0f, rate);
                return "scheduled";
            }
            catch (System.Exception e)
            {
                return e.Message;
            }
        }
    }
}
