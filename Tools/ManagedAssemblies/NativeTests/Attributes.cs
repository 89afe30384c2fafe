using KavexEngine;

namespace KavexNativeTests
{
    // Classes for the engine's attribute questions: execution order,
    // required components and single instances.

    [DefaultExecutionOrder(-100)]
    public class EarlyOrder : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    [DefaultExecutionOrder(100)]
    public class LateOrder : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    // Takes the order of its base.
    public class InheritsEarlyOrder : EarlyOrder
    {
    }

    // No attribute: order 0.
    public class PlainBehaviour : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    [RequireComponent(typeof(LifecycleRecorder))]
    public class RequiresOne : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Transform), typeof(LifecycleRecorder))]
    public class RequiresTwo : MonoBehaviour
    {
    }

    // Its own requirement and its base's: MethodLookup, then LifecycleRecorder.
    [RequireComponent(typeof(MethodLookup))]
    public class RequiresInherited : RequiresOne
    {
    }

    [DisallowMultipleComponent]
    public class SingleInstance : MonoBehaviour
    {
    }

    // Counts as a SingleInstance: the attribute sits on its base.
    public class SingleInstanceChild : SingleInstance
    {
    }

    // Declares the attribute again; the class nearest the root still wins.
    [DisallowMultipleComponent]
    public class SingleInstanceGrandChild : SingleInstanceChild
    {
    }

    // Scripts of animator states.
    public class StateMachineRecorder : StateMachineBehaviour
    {
    }

    [SharedBetweenAnimators]
    public class SharedStateMachineRecorder : StateMachineBehaviour
    {
    }
}
