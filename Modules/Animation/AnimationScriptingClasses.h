#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Animation module that native code
// creates, tests against or calls back, from "KavexEngine.AnimationModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;                  // KavexEngine.AnimationEvent
    ScriptingClassPtr animationClipPlayable = nullptr;           // KavexEngine.Animations.AnimationClipPlayable
    ScriptingClassPtr animationLayerMixerPlayable = nullptr;     // KavexEngine.Animations.AnimationLayerMixerPlayable
    ScriptingClassPtr animationMixerPlayable = nullptr;          // KavexEngine.Animations.AnimationMixerPlayable
    ScriptingClassPtr animationOffsetPlayable = nullptr;         // KavexEngine.Animations.AnimationOffsetPlayable
    ScriptingClassPtr animationPlayableOutput = nullptr;         // KavexEngine.Animations.AnimationPlayableOutput
    ScriptingClassPtr animatorControllerPlayable = nullptr;      // KavexEngine.Animations.AnimatorControllerPlayable
    ScriptingClassPtr animationState = nullptr;                  // KavexEngine.AnimationState (optional)
    ScriptingClassPtr animator = nullptr;                        // KavexEngine.Animator (optional)
    ScriptingClassPtr animatorClipInfo = nullptr;                // KavexEngine.AnimatorClipInfo (optional)
    ScriptingClassPtr animatorControllerParameter = nullptr;     // KavexEngine.AnimatorControllerParameter (optional)
    ScriptingClassPtr animatorStateInfo = nullptr;               // KavexEngine.AnimatorStateInfo
    ScriptingClassPtr animatorTransitionInfo = nullptr;          // KavexEngine.AnimatorTransitionInfo
    ScriptingClassPtr humanBone = nullptr;                       // KavexEngine.HumanBone
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr; // KavexEngine.SharedBetweenAnimatorsAttribute
    ScriptingClassPtr skeletonBone = nullptr;                    // KavexEngine.SkeletonBone
    ScriptingClassPtr stateMachineBehaviour = nullptr;           // KavexEngine.StateMachineBehaviour
};

extern const char* const kAnimationModuleAssembly; // "KavexEngine.AnimationModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<AnimationScriptingClasses>* const kAnimationScriptingClassEntries;
extern const size_t kAnimationScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const AnimationScriptingClasses& GetAnimationScriptingClasses();
const AnimationScriptingClasses* GetAnimationScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeAnimationScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupAnimationScriptingClasses();
