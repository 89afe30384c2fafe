#pragma once

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GameObject;

namespace KavexEngine
{
namespace Animation
{
// Where component types install their custom animation bindings, and how a
// curve that names a custom binding type finds its target and value. One
// process-wide instance; main thread.
class GenericAnimationBindingCache
{
public:
    // Custom binding types are small numbers; the table covers them all.
    enum
    {
        kMaxCustomBindingTypes = 64
    };

    static GenericAnimationBindingCache& Get();

    // Appends (type, customType) to the types with custom bindings and
    // stores the binding at customType (replacing an earlier one there).
    // The binding must outlive its registration.
    void RegisterIAnimationBinding(const Kavex::Type* type, int customType, IAnimationBinding* binding);
    // Forgets every registration (tests, shutdown).
    void Clear();

    // The binding at customType, or null.
    IAnimationBinding* GetCustomBinding(int customType) const;

    // For a binding naming a custom type: finds the first component of the
    // registered type on gameObject, fills bound (custom type, binding,
    // target) and returns what the binding's BindValue returns; null when
    // nothing binds.
    const Kavex::Type* BindCustom(const GenericBinding& binding, GameObject& gameObject, BoundCurve& bound) const;

    // The first non-empty answer of the bindings of the types target derives
    // from, in registration order; empty when none answers.
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const;

private:
    struct CustomBindingType
    {
        const Kavex::Type* type;
        int customType;
    };
    dynamic_array<CustomBindingType> m_TypesWithCustomBindings{kMemAnimation};
    IAnimationBinding* m_CustomBindings[kMaxCustomBindingTypes] = {};
};
} // namespace Animation
} // namespace KavexEngine
