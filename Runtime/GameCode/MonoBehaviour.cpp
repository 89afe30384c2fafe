#include "Runtime/GameCode/MonoBehaviour.h"

#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_CORE_CLASS(MonoBehaviour, 114, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour);

// The script's fields come with the managed side; until then the stored
// form is the behaviour's.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// For classes derived from MonoBehaviour in other files.
template void MonoBehaviour::Transfer(StreamedBinaryWrite<false>&);
template void MonoBehaviour::Transfer(StreamedBinaryWrite<true>&);
template void MonoBehaviour::Transfer(StreamedBinaryRead<false>&);
template void MonoBehaviour::Transfer(StreamedBinaryRead<true>&);
template void MonoBehaviour::Transfer(RemapPPtrTransfer&);
template void MonoBehaviour::Transfer(GenerateTypeTreeTransfer&);
template void MonoBehaviour::Transfer(SafeBinaryRead&);

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_Script(nullptr),
      m_Class(nullptr), m_ScriptInstanceID(0), m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour() {}

void MonoBehaviour::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    m_IsDestroying = true;
}

void MonoBehaviour::AddToManager()
{
    const uint32_t methods = GetScriptUpdateMethods();
    if (methods == kNoScriptUpdateMethods)
        return;
    const int order = ExecutionOrderManager::GetScriptExecutionOrder(GetInstanceID(), GetType());
    if ((methods & kScriptUpdate) != 0)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if ((methods & kScriptFixedUpdate) != 0)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if ((methods & kScriptLateUpdate) != 0)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
}

void MonoBehaviour::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}
