#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_CORE_CLASS(Behaviour, 8, kTypeIsAbstract);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(Behaviour);

// The enabled flag, after the component's fields.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Kavex::Component(label, mode), m_Enabled(1), m_IsAdded(false)
{
}

Behaviour::~Behaviour()
{
}

void Behaviour::UpdateAddedState()
{
    const bool shouldBeAdded = m_Enabled != 0 && IsActive();
    if (shouldBeAdded == m_IsAdded)
        return;
    m_IsAdded = shouldBeAdded;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateAddedState();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Kavex::Component::AwakeFromLoad(mode);
    UpdateAddedState();
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Kavex::Component::Deactivate(operation);
    if (m_IsAdded)
    {
        m_IsAdded = false;
        RemoveFromManager();
    }
}
