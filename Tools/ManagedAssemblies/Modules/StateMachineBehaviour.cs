using System;

namespace KavexEngine
{
    // A script attached to a state of an animator controller. The animation
    // module recognises script classes derived from it.
    public abstract class StateMachineBehaviour : ScriptableObject
    {
    }

    // On a StateMachineBehaviour class: one instance is shared by every
    // animator that uses the controller.
    [AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class SharedBetweenAnimatorsAttribute : Attribute
    {
    }
}
