#pragma once

#include "Runtime/Animation/AnimationBinding.h"

// The custom binding type under which script behaviours are animated.
const int kMonoBehaviourCustomBindingType = 24;

// Lets animation curves switch script behaviours on and off: it handles the
// one attribute "m_Enabled" as a float curve, read as 1 or 0 and written
// as enabled when the value is away from zero. Stateless.
class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    // 1 when the bound behaviour is enabled, else 0 (also without a target).
    float GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const override;
    // Enables the bound behaviour when |value| > 0.001, else disables it.
    void SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const KavexEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const KavexEngine::Animation::BoundCurve&) const override { return 0; }
    // True for "m_Enabled" as a float curve; the binding is left as it is.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         KavexEngine::Animation::GenericBinding& binding) const override;
    // The bound value is a bool.
    const Kavex::Type* BindValue(Object& target, const KavexEngine::Animation::GenericBinding& binding,
                                 KavexEngine::Animation::BoundCurve& bound) const override;
};

// With the animation module present: creates the binding (kMemAnimation,
// allocation root "Animation") and registers it with the binding cache for
// the MonoBehaviour type under kMonoBehaviourCustomBindingType. Without it
// nothing is created. Meant for the script behaviour's class initialisation.
void InitializeMonoBehaviourAnimationBindingInterface();
// Frees the binding and forgets it; the cache is not told (the animation
// module is gone by then). Meant for the class's clean-up.
void CleanupMonoBehaviourAnimationBindingInterface();
// The installed binding, or null.
MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding();
