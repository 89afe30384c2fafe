#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS_IN_NAMESPACE(Kavex, Component, 2, kTypeNoFlags);

namespace Kavex
{
Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

Component::~Component()
{
}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    EditorExtension::AwakeFromLoad(mode);
    if (mode != kDidLoadFromDisk || m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    const core::string name(m_GameObject->GetName(), kMemTempAlloc);
    m_GameObject = nullptr;
    DebugStringToFile(Format("The %s of '%s'%s names a GameObject that does not list it; the link was dropped.",
                             GetType()->GetName(), name.c_str(), LoadedObjectLocation(*this).c_str()),
                      0, __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
}

void Component::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    const core::string message =
        Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetType()->GetName());
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, m_GameObject->GetInstanceID());
    m_GameObject->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    return GetType()->GetName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

uint32_t Component::CalculateSupportedMessages()
{
    return 0;
}

void Component::SupportedMessagesDidChange(uint32_t)
{
}

void Component::WillDestroyComponent()
{
}

void Component::Deactivate(DeactivateOperation)
{
}

bool Component::HasEnabled() const
{
    return false;
}

bool Component::GetEnabled() const
{
    return true;
}

void Component::SetEnabled(bool)
{
    const core::string message = Format(
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetType()->GetName());
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagScriptingWarning);
}

GameObject& Component::GetGameObject() const
{
    Assert(m_GameObject != nullptr);
    return *m_GameObject;
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

void Component::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const
{
    MarkInstanceIDAsRoot(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0, state);
}
} // namespace Kavex
