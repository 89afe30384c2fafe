#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Behaviour, 8, kTypeIsAbstract);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(Behaviour);

namespace
{
// Hidden from inspectors (0x1) and shown as a check box (0x100).
const uint32_t kBehaviourEnabledMetaFlags = 0x101;

bool gBehaviourManagersCreated = false;
} // namespace

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kBehaviourEnabledMetaFlags);
    transfer.Align();
}

// Classes derived from Behaviour transfer it first from their own files.
KAVEX_INSTANTIATE_TRANSFER(Behaviour);

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Kavex::Component(label, mode), m_Enabled(1), m_AddedToManager(false)
{
}

Behaviour::~Behaviour() {}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    if (shouldBeAdded == m_AddedToManager)
        return;
    m_AddedToManager = shouldBeAdded;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    UpdateEnabledState(IsActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (!m_AddedToManager)
        return;
    m_AddedToManager = false;
    RemoveFromManager();
}

// Classes derived from Behaviour inherit these hooks, so the registry may
// call them once per derived class: only the first call creates.
void Behaviour::InitializeClass()
{
    if (gBehaviourManagersCreated)
        return;
    gBehaviourManagersCreated = true;
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void Behaviour::CleanupClass()
{
    if (!gBehaviourManagersCreated)
        return;
    gBehaviourManagersCreated = false;
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}
