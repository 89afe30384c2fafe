using System;

// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    // An event of an animation clip that calls a script method.
    public sealed partial class AnimationEvent
    {
    }

    public partial struct AnimatorStateInfo
    {
    }

    public partial struct AnimatorTransitionInfo
    {
    }

    public partial struct HumanBone
    {
    }

    public partial struct SkeletonBone
    {
    }
}

namespace KavexEngine.Animations
{
    public partial struct AnimationClipPlayable
    {
    }

    public partial struct AnimationLayerMixerPlayable
    {
    }

    public partial struct AnimationMixerPlayable
    {
    }

    public partial struct AnimationOffsetPlayable
    {
    }

    public partial struct AnimationPlayableOutput
    {
    }

    public partial struct AnimatorControllerPlayable
    {
    }
}
