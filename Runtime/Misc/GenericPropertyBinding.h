#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationBinding.h"

// Lets animation curves drive float and on/off properties of a native
// component through functions the component supplies. A component class
// fills one binding at its class initialisation (Register per property) and
// hands it to the animation module under its component type and a custom
// binding number of its own; the binding then turns property names into
// attribute hashes, resolves bound curves to registered properties, and
// reads and writes the values through the registered functions.
//
// A property's attribute is the CRC-32 (zlib, IEEE 802.3) of its name, the
// hash the animation system stores for curve attributes. A bound curve
// carries its property's slot number (the registration order, 0 to 15) in
// its first word. Switches (the bool value type) travel as floats too.
//
// The table holds kMaxProperties properties; a further registration is
// refused with an error. Duplicate names are not checked: a second
// registration of a name takes a new slot, and lookups find the first.
// Registration runs on the main thread; afterwards the binding is only read,
// and its value access is as thread-safe as the registered functions.
class GenericPropertyBinding : public IAnimationBinding
{
public:
    enum
    {
        kMaxProperties = 16
    };

    // The target is the bound curve's target object (an Object*).
    typedef float (*FloatGetter)(void* target);
    typedef void (*FloatSetter)(void* target, float value);

    GenericPropertyBinding() : m_Count(0) {}

    // Appends a slot for the property. False (with an error, nothing
    // stored) when all kMaxProperties slots are taken.
    bool Register(const char* name, const Kavex::Type* valueType, FloatGetter getter, FloatSetter setter);
    // The first slot whose name hash is `hash`, or -1.
    int FindHashIndex(uint32_t hash) const;
    uint32_t GetPropertyCount() const { return m_Count; }

    float GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const override;
    // Properties of this binding are never object references.
    void SetPPtrValue(const KavexEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const KavexEngine::Animation::BoundCurve& bound) const override;
    // True, with only the binding's attribute set, for a registered name of
    // a curve that does not animate object references.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         KavexEngine::Animation::GenericBinding& binding) const override;
    // The property's value type, with the slot number written into the
    // bound curve's first word; null (the curve untouched) for an unknown
    // attribute or an object-reference curve.
    const Kavex::Type* BindValue(Object& target, const KavexEngine::Animation::GenericBinding& binding,
                                 KavexEngine::Animation::BoundCurve& bound) const override;

    // The CRC-32 of the name's bytes up to its NUL; 0 for the empty name.
    static uint32_t HashPropertyName(const char* name);

private:
    static uint32_t SlotOf(const KavexEngine::Animation::BoundCurve& bound);

    uint32_t m_NameHashes[kMaxProperties];
    FloatGetter m_Getters[kMaxProperties];
    FloatSetter m_Setters[kMaxProperties];
    const Kavex::Type* m_ValueTypes[kMaxProperties];
    uint32_t m_Count;
};
