#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
MonoBehaviourPropertyBinding* gMonoBehaviourBinding = nullptr;

// Curve values this close to zero count as off.
const float kEnabledEpsilon = 0.001f;

MonoBehaviour* BoundBehaviour(const KavexEngine::Animation::BoundCurve& bound)
{
    return bound.targetObject != nullptr ? dynamic_pptr_cast<MonoBehaviour*>(bound.targetObject) : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const
{
    MonoBehaviour* target = BoundBehaviour(bound);
    return target != nullptr && target->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const
{
    MonoBehaviour* target = BoundBehaviour(bound);
    if (target == nullptr)
        return;
    target->SetEnabled(value > kEnabledEpsilon || value < -kEnabledEpsilon);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                   KavexEngine::Animation::GenericBinding&) const
{
    return !isPPtrCurve && strcmp(attribute.c_str(), "m_Enabled") == 0;
}

const Kavex::Type* MonoBehaviourPropertyBinding::BindValue(Object&, const KavexEngine::Animation::GenericBinding&,
                                                           KavexEngine::Animation::BoundCurve&) const
{
    return TypeOf<bool>();
}

void InitializeMonoBehaviourAnimationBindingInterface()
{
    // Without the animation module nothing animates script behaviours.
    if (GetIAnimation() == nullptr)
        return;
    gMonoBehaviourBinding =
        KAVEX_NEW_AS_ROOT(MonoBehaviourPropertyBinding, kMemAnimation, "Animation", "ScriptPropertyBinding")();
    KavexEngine::Animation::GenericAnimationBindingCache::Get().RegisterIAnimationBinding(
        TypeOf<MonoBehaviour>(), kMonoBehaviourCustomBindingType, gMonoBehaviourBinding);
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    if (gMonoBehaviourBinding != nullptr)
        KAVEX_DELETE(gMonoBehaviourBinding, kMemAnimation);
    gMonoBehaviourBinding = nullptr;
}

MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding()
{
    return gMonoBehaviourBinding;
}
