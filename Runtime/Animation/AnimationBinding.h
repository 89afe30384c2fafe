#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class Object;
class IAnimationBinding;

namespace Kavex
{
class Type;
}

namespace KavexEngine
{
namespace Animation
{
// The binding of one animation curve to a property: the hashes of the
// game-object path and of the property's attribute, the script, the class
// of the component, the custom binding type that handles it (0 for none)
// and whether the curve animates object references.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t scriptInstanceID = 0;
    int32_t typeID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
};

// A curve bound to its target: the component found for the binding and the
// custom binding that reads and writes it (null for the built-in ones).
struct BoundCurve
{
    void* targetPtr = nullptr;
    uint32_t bindType = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};
} // namespace Animation
} // namespace KavexEngine

// A component type's own way of animating properties that are not plain
// serialized floats: it turns attribute names into bindings and reads and
// writes the bound values. Registered with the binding cache under a custom
// binding type. Owned by whoever registers it; it has no virtual destructor,
// and the cache never deletes it. Main thread.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const KavexEngine::Animation::BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const KavexEngine::Animation::BoundCurve& bound) const = 0;
    // True, with the binding's attribute hash set, when this binding
    // animates the attribute.
    virtual bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                 KavexEngine::Animation::GenericBinding& binding) const = 0;
    // The type of the bound value, or null when the binding does not bind.
    virtual const Kavex::Type* BindValue(Object& target, const KavexEngine::Animation::GenericBinding& binding,
                                         KavexEngine::Animation::BoundCurve& bound) const = 0;
    // The curve attribute of a serialized property path; empty when this
    // binding does not handle it.
    virtual core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const
    {
        return core::string(kMemString);
    }
    // The serialized property path of a bound curve; empty when unknown.
    virtual core::string CurveAttributeToSerializedPath(const KavexEngine::Animation::BoundCurve&) const
    {
        return core::string(kMemString);
    }

protected:
    ~IAnimationBinding() = default;
};
