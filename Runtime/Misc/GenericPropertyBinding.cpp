#include "Runtime/Misc/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"

uint32_t GenericPropertyBinding::HashPropertyName(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(name), strlen(name)));
}

bool GenericPropertyBinding::Register(const char* name, const Kavex::Type* valueType, FloatGetter getter,
                                      FloatSetter setter)
{
    if (m_Count >= kMaxProperties)
    {
        ErrorString(Format("Animated property '%s' not registered: a property binding holds at most %d properties.",
                           name, int(kMaxProperties)));
        return false;
    }
    m_NameHashes[m_Count] = HashPropertyName(name);
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    ++m_Count;
    return true;
}

int GenericPropertyBinding::FindHashIndex(uint32_t hash) const
{
    for (uint32_t slot = 0; slot < m_Count; ++slot)
        if (m_NameHashes[slot] == hash)
            return static_cast<int>(slot);
    return -1;
}

uint32_t GenericPropertyBinding::SlotOf(const KavexEngine::Animation::BoundCurve& bound)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
}

float GenericPropertyBinding::GetFloatValue(const KavexEngine::Animation::BoundCurve& bound) const
{
    // Only BindValue fills the slot; a curve it did not bind reads 0.
    const uint32_t slot = SlotOf(bound);
    return slot < m_Count ? m_Getters[slot](bound.targetObject) : 0.0f;
}

void GenericPropertyBinding::SetFloatValue(const KavexEngine::Animation::BoundCurve& bound, float value) const
{
    const uint32_t slot = SlotOf(bound);
    if (slot < m_Count)
        m_Setters[slot](bound.targetObject, value);
}

void GenericPropertyBinding::SetPPtrValue(const KavexEngine::Animation::BoundCurve&, int) const {}

int GenericPropertyBinding::GetPPtrValue(const KavexEngine::Animation::BoundCurve&) const
{
    return 0;
}

bool GenericPropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                             KavexEngine::Animation::GenericBinding& binding) const
{
    const uint32_t hash = HashPropertyName(attribute.c_str());
    if (isPPtrCurve || FindHashIndex(hash) < 0)
        return false;
    binding.attribute = hash;
    return true;
}

const Kavex::Type* GenericPropertyBinding::BindValue(Object&, const KavexEngine::Animation::GenericBinding& binding,
                                                     KavexEngine::Animation::BoundCurve& bound) const
{
    const int slot = FindHashIndex(binding.attribute);
    if (slot < 0 || binding.isPPtrCurve)
        return nullptr;
    bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(slot));
    return m_ValueTypes[slot];
}
