#include "Modules/Animation/AnimationScriptingClasses.h"

const char* const kAnimationModuleAssembly = "KavexEngine.AnimationModule.dll";

namespace
{
const ScriptingClassTableEntry<AnimationScriptingClasses> kAnimationEntries[] = {
    RequiredClassEntry("KavexEngine", "AnimationEvent", &AnimationScriptingClasses::animationEvent),
    RequiredClassEntry("KavexEngine.Animations", "AnimationClipPlayable",
                       &AnimationScriptingClasses::animationClipPlayable),
    RequiredClassEntry("KavexEngine.Animations", "AnimationLayerMixerPlayable",
                       &AnimationScriptingClasses::animationLayerMixerPlayable),
    RequiredClassEntry("KavexEngine.Animations", "AnimationMixerPlayable",
                       &AnimationScriptingClasses::animationMixerPlayable),
    RequiredClassEntry("KavexEngine.Animations", "AnimationOffsetPlayable",
                       &AnimationScriptingClasses::animationOffsetPlayable),
    RequiredClassEntry("KavexEngine.Animations", "AnimationPlayableOutput",
                       &AnimationScriptingClasses::animationPlayableOutput),
    RequiredClassEntry("KavexEngine.Animations", "AnimatorControllerPlayable",
                       &AnimationScriptingClasses::animatorControllerPlayable),
    OptionalClassEntry("KavexEngine", "AnimationState", &AnimationScriptingClasses::animationState),
    OptionalClassEntry("KavexEngine", "Animator", &AnimationScriptingClasses::animator),
    OptionalClassEntry("KavexEngine", "AnimatorClipInfo", &AnimationScriptingClasses::animatorClipInfo),
    OptionalClassEntry("KavexEngine", "AnimatorControllerParameter",
                       &AnimationScriptingClasses::animatorControllerParameter),
    RequiredClassEntry("KavexEngine", "AnimatorStateInfo", &AnimationScriptingClasses::animatorStateInfo),
    RequiredClassEntry("KavexEngine", "AnimatorTransitionInfo", &AnimationScriptingClasses::animatorTransitionInfo),
    RequiredClassEntry("KavexEngine", "HumanBone", &AnimationScriptingClasses::humanBone),
    RequiredClassEntry("KavexEngine", "SharedBetweenAnimatorsAttribute",
                       &AnimationScriptingClasses::sharedBetweenAnimatorsAttribute),
    RequiredClassEntry("KavexEngine", "SkeletonBone", &AnimationScriptingClasses::skeletonBone),
    RequiredClassEntry("KavexEngine", "StateMachineBehaviour", &AnimationScriptingClasses::stateMachineBehaviour),
};
} // namespace

const ScriptingClassTableEntry<AnimationScriptingClasses>* const kAnimationScriptingClassEntries = kAnimationEntries;
const size_t kAnimationScriptingClassEntryCount = sizeof(kAnimationEntries) / sizeof(kAnimationEntries[0]);

namespace
{
ScriptingClassTable<AnimationScriptingClasses>& GetAnimationTable()
{
    static ScriptingClassTable<AnimationScriptingClasses> table;
    return table;
}
} // namespace

void InitializeAnimationScriptingClasses()
{
    InitializeScriptingClassTable(GetAnimationTable(), kAnimationModuleAssembly, kAnimationScriptingClassEntries,
                                  kAnimationScriptingClassEntryCount);
}

void CleanupAnimationScriptingClasses()
{
    CleanupScriptingClassTable(GetAnimationTable());
}

const AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    return GetScriptingClassTable(GetAnimationTable(), InitializeAnimationScriptingClasses,
                                  CleanupAnimationScriptingClasses);
}

const AnimationScriptingClasses* GetAnimationScriptingClassesPtr()
{
    return &GetAnimationScriptingClasses();
}
