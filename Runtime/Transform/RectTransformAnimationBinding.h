#pragma once

#include "Runtime/Animation/AnimationBinding.h"

// A rect transform's x and y follow from its layout fields, which animation
// drives through their own paths; its local z is animated through this
// binding under the one path it handles, kRectTransformSerializedPropertyPath.
extern const char* const kRectTransformSerializedPropertyPath;
// The custom binding type the binding is registered under.
const int kRectTransformCustomBindingType = 28;

class RectTransformPropertyBinding final : public IAnimationBinding
{
public:
    // The local z of the bound rect transform; 0 without a target.
    float GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const override;
    // A new z is stored without a message and the target is awoken as after
    // animation (mode 16), which lays it out with messages; the same z, no
    // target or a target of another class change nothing.
    void SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const KavexEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const KavexEngine::Animation::BoundCurve&) const override { return 0; }
    // Only the path itself, as a float curve: the attribute hash is the
    // CRC-32 of the path.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         KavexEngine::Animation::GenericBinding& binding) const override;
    // The float type for the path's hash, else null.
    const Kavex::Type* BindValue(Object& target, const KavexEngine::Animation::GenericBinding& binding,
                                 KavexEngine::Animation::BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    core::string CurveAttributeToSerializedPath(const KavexEngine::Animation::BoundCurve& bound) const override;
};

// The CRC-32 of kRectTransformSerializedPropertyPath.
uint32_t GetRectTransformPropertyPathHash();

// With the animation module present: creates the binding (kMemAnimation)
// and registers it with the binding cache for the rect transform type under
// kRectTransformCustomBindingType. Without it nothing is created.
void InitializeRectTransformAnimationBindingInterface();
// Frees the binding; the cache is not told (the animation module is gone
// by then).
void CleanupRectTransformAnimationBindingInterface();
// The installed binding, or null.
RectTransformPropertyBinding* GetRectTransformAnimationBinding();
