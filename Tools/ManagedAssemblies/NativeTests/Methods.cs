using System.Collections;
using KavexEngine;

namespace KavexNativeTests
{
    // Method tables and method lookup. The methods of the base classes say
    // which class's method ran: "MethodDerived.LateUpdate from MethodBase".

    public class MethodBase : MonoBehaviour
    {
        public virtual void Update()
        {
            CallLog.Add(this, "Update from MethodBase");
        }

        protected void LateUpdate()
        {
            CallLog.Add(this, "LateUpdate from MethodBase");
        }

        public void BaseOnly()
        {
            CallLog.Add(this, "BaseOnly from MethodBase");
        }
    }

    // Overrides Update; LateUpdate and BaseOnly come from the base.
    public class MethodDerived : MethodBase
    {
        public override void Update()
        {
            CallLog.Add(this, "Update from MethodDerived");
        }
    }

    // Hides the base's LateUpdate with one of its own.
    public class MethodHiding : MethodBase
    {
        new void LateUpdate()
        {
            CallLog.Add(this, "LateUpdate from MethodHiding");
        }
    }

    public class MethodLookup : MonoBehaviour
    {
        public static int lastValue;

        public void Instance()
        {
            CallLog.Add(this, "Instance");
        }

        public static void Static()
        {
            lastValue = -1;
        }

        public static int StaticWithArgument(int value)
        {
            lastValue = value;
            return value * 2;
        }

        public void Overloaded()
        {
            CallLog.Add(this, "Overloaded");
        }

        public void Overloaded(int value)
        {
            CallLog.Add(this, "Overloaded int " + value);
        }

        public void Overloaded(string value)
        {
            CallLog.Add(this, "Overloaded string " + value);
        }

        // An open generic method: it has no code until it is instantiated.
        public void Generic<T>(T value)
        {
            CallLog.Add(this, "Generic " + value);
        }

        public int Add(int a, int b)
        {
            return a + b;
        }
    }

    // Callbacks that break the rules of their slots: each is reported when
    // the class's method table is built and then never called.
    public class CallbackSignatureErrors : MonoBehaviour
    {
        void Update(int value)
        {
            CallLog.Add(this, "Update " + value);
        }

        IEnumerator Awake()
        {
            CallLog.Add(this, "Awake");
            yield break;
        }

        // Static, so not a callback at all: no slot and no report.
        static void FixedUpdate()
        {
        }
    }

    // Receivers of messages sent with and without an argument.
    public class MessageReceiver : MonoBehaviour
    {
        void ReceiveNothing()
        {
            CallLog.Add(this, "ReceiveNothing");
        }

        void ReceiveInt(int value)
        {
            CallLog.Add(this, "ReceiveInt " + value);
        }

        void ReceiveFloat(float value)
        {
            CallLog.Add(this, "ReceiveFloat " + value.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }

        void ReceiveDouble(double value)
        {
            CallLog.Add(this, "ReceiveDouble " + value.ToString(System.Globalization.CultureInfo.InvariantCulture));
        }

        void ReceiveString(string value)
        {
            CallLog.Add(this, "ReceiveString " + value);
        }

        void ReceiveObject(object value)
        {
            CallLog.Add(this, "ReceiveObject " + value);
        }

        void ReceiveVector(Vector3 value)
        {
            CallLog.Add(this, "ReceiveVector " + value.x + " " + value.y + " " + value.z);
        }

        void ReceiveBehaviour(MonoBehaviour value)
        {
            CallLog.Add(this, "ReceiveBehaviour " + (value != null ? value.GetType().Name : "null"));
        }

        void ReceiveTwo(int a, int b)
        {
            CallLog.Add(this, "ReceiveTwo " + a + " " + b);
        }

        // A message handler that returns an enumerator starts a coroutine.
        IEnumerator ReceiveAsCoroutine()
        {
            CallLog.Add(this, "ReceiveAsCoroutine begin");
            yield return null;
            CallLog.Add(this, "ReceiveAsCoroutine end");
        }
    }

    // Classes that a script cache classifies without a method table.
    public abstract class AbstractBehaviour : MonoBehaviour
    {
        void Update()
        {
        }
    }

    public class GenericBehaviour<T> : MonoBehaviour
    {
        public T value;
    }

    public class ClosedGenericBehaviour : GenericBehaviour<int>
    {
    }

    public class UnrelatedClass
    {
        void Update()
        {
        }
    }
}
