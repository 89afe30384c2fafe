#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
ExecutionOrderManager* s_ExecutionOrderManager = nullptr;
ExecutionOrderManager::ScriptOrderResolver s_ScriptOrderOverride = nullptr;

// The map first; an ID that is not loaded comes from its file.
Object* ResolveForExecutionOrder(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

int ExecutionOrderOf(int instanceID)
{
    const ExecutionOrderManager* manager = GetExecutionOrderManager();
    return manager != nullptr ? manager->GetScriptExecutionOrder(instanceID) : 0;
}
} // namespace

ExecutionOrderManager::ExecutionOrderManager(MemLabelId label) : m_TypeEntries(label)
{
    const TypeEntry none = {kNoCustomAwakeQueue, 0};
    m_TypeEntries.resize_initialized(RTTI::ms_runtimeTypes.count, none);
}

void ExecutionOrderManager::InitializeClass()
{
    if (s_ExecutionOrderManager != nullptr)
        return;
    s_ExecutionOrderManager =
        KAVEX_NEW_AS_ROOT(ExecutionOrderManager, kMemBaseObject, "Managers", "ExecutionOrderManager")(kMemBaseObject);
}

void ExecutionOrderManager::CleanupClass()
{
    KAVEX_DELETE(s_ExecutionOrderManager, kMemBaseObject);
    s_ExecutionOrderManager = nullptr;
}

ExecutionOrderManager* GetExecutionOrderManager()
{
    return s_ExecutionOrderManager;
}

const ExecutionOrderManager::TypeEntry* ExecutionOrderManager::FindEntry(const Kavex::Type* type) const
{
    if (type == nullptr)
        return nullptr;
    const uint32_t index = type->GetRuntimeTypeIndex();
    return index < m_TypeEntries.size() ? &m_TypeEntries[index] : nullptr;
}

void ExecutionOrderManager::SetDefaultExecutionOrderFor(const Kavex::Type* type, int customAwakeQueue,
                                                        int executionOrder)
{
    TypeEntry* entry = const_cast<TypeEntry*>(FindEntry(type));
    if (entry == nullptr)
        return;
    entry->customAwakeQueue = customAwakeQueue;
    entry->defaultExecutionOrder = executionOrder;
}

int ExecutionOrderManager::GetDefaultExecutionOrderFor(const Kavex::Type* type) const
{
    const TypeEntry* entry = FindEntry(type);
    return entry != nullptr ? entry->defaultExecutionOrder : 0;
}

int ExecutionOrderManager::GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type) const
{
    const TypeEntry* entry = FindEntry(type);
    return entry != nullptr ? entry->customAwakeQueue : kNoCustomAwakeQueue;
}

int ExecutionOrderManager::GetScriptExecutionOrder(int instanceID) const
{
    if (instanceID == 0)
        return 0;
    Object* object = ResolveForExecutionOrder(instanceID);
    int order = 0;
    if (s_ScriptOrderOverride != nullptr &&
        s_ScriptOrderOverride(instanceID, object != nullptr ? object->GetType() : nullptr, order))
        return order;
    if (object == nullptr)
        return 0;
    if (object->Is<MonoBehaviour>())
        return static_cast<MonoBehaviour*>(object)->GetExecutionOrder();
    return GetDefaultExecutionOrderFor(object->GetType());
}

int ExecutionOrderManager::GetScriptExecutionOrder(int instanceID, const Kavex::Type* type) const
{
    int order = 0;
    if (s_ScriptOrderOverride != nullptr && s_ScriptOrderOverride(instanceID, type, order))
        return order;
    if (instanceID != 0)
    {
        Object* object = ResolveForExecutionOrder(instanceID);
        if (object != nullptr && object->Is<MonoBehaviour>())
            return static_cast<MonoBehaviour*>(object)->GetExecutionOrder();
    }
    return GetDefaultExecutionOrderFor(type);
}

bool ExecutionOrderManager::SortBehaviourByExecutionOrder(int instanceIDA, int instanceIDB)
{
    return ExecutionOrderOf(instanceIDA) < ExecutionOrderOf(instanceIDB);
}

bool ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(int instanceIDA, int instanceIDB)
{
    const int orderA = ExecutionOrderOf(instanceIDA);
    const int orderB = ExecutionOrderOf(instanceIDB);
    if (orderA == orderB)
        return instanceIDB < instanceIDA;
    return orderA < orderB;
}

ExecutionOrderManager::ScriptOrderResolver ExecutionOrderManager::SetScriptOrderResolver(ScriptOrderResolver resolver)
{
    ScriptOrderResolver previous = s_ScriptOrderOverride;
    s_ScriptOrderOverride = resolver;
    return previous;
}
