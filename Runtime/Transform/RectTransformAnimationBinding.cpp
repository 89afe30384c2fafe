#include "Runtime/Transform/RectTransformAnimationBinding.h"

#include <cstring>
#include <new>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/CRC32.h"

const char* const kRectTransformSerializedPropertyPath = "m_LocalPosition.z";

namespace
{
RectTransformPropertyBinding* gBinding = nullptr;

UI::RectTransform* BoundRectTransform(const KavexEngine::Animation::BoundCurve& bound)
{
    return bound.targetObject != nullptr ? dynamic_pptr_cast<UI::RectTransform*>(bound.targetObject) : nullptr;
}
} // namespace

uint32_t GetRectTransformPropertyPathHash()
{
    const char* path = kRectTransformSerializedPropertyPath;
    return CRCDone(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(path), strlen(path)));
}

float RectTransformPropertyBinding::GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const
{
    Transform* target = bound.targetObject != nullptr ? dynamic_pptr_cast<Transform*>(bound.targetObject) : nullptr;
    return target != nullptr ? target->GetLocalPosition().z : 0.0f;
}

void RectTransformPropertyBinding::SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const
{
    UI::RectTransform* target = BoundRectTransform(bound);
    if (target == nullptr)
        return;
    Vector3f position = target->GetLocalPosition();
    if (value == position.z)
        return;
    position.z = value;
    target->SetLocalPositionWithoutNotification(position);
    target->AwakeFromLoad(kAnimationAwakeFromLoad);
}

bool RectTransformPropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                   KavexEngine::Animation::GenericBinding& binding) const
{
    if (isPPtrCurve || strcmp(attribute.c_str(), kRectTransformSerializedPropertyPath) != 0)
        return false;
    binding.attribute = GetRectTransformPropertyPathHash();
    return true;
}

const Kavex::Type* RectTransformPropertyBinding::BindValue(Object&,
                                                           const KavexEngine::Animation::GenericBinding& binding,
                                                           KavexEngine::Animation::BoundCurve&) const
{
    return binding.attribute == GetRectTransformPropertyPathHash() ? TypeOf<float>() : nullptr;
}

core::string RectTransformPropertyBinding::SerializedPropertyPathToCurveAttribute(Object&, const char* path) const
{
    if (strcmp(path, kRectTransformSerializedPropertyPath) == 0)
        return core::string(kRectTransformSerializedPropertyPath, kMemString);
    return core::string(kMemString);
}

core::string
RectTransformPropertyBinding::CurveAttributeToSerializedPath(const KavexEngine::Animation::BoundCurve&) const
{
    return core::string(kRectTransformSerializedPropertyPath, kMemString);
}

void InitializeRectTransformAnimationBindingInterface()
{
    // Without the animation module nothing animates rect transforms.
    if (GetIAnimation() == nullptr)
        return;
    void* block = malloc_internal(sizeof(RectTransformPropertyBinding), 16, kMemAnimation, kAllocateOptionNone,
                                  __FILE__, __LINE__);
    gBinding = new (block) RectTransformPropertyBinding();
    KavexEngine::Animation::GenericAnimationBindingCache::Get().RegisterIAnimationBinding(
        TypeOf<UI::RectTransform>(), kRectTransformCustomBindingType, gBinding);
}

void CleanupRectTransformAnimationBindingInterface()
{
    if (gBinding != nullptr)
    {
        gBinding->~RectTransformPropertyBinding();
        free_alloc_internal(gBinding, kMemAnimation);
    }
    gBinding = nullptr;
}

RectTransformPropertyBinding* GetRectTransformAnimationBinding()
{
    return gBinding;
}
