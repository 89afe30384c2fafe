#include "Runtime/GameCode/ExecutionOrderManager.h"

#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
struct ExecutionOrderEntry
{
    // Stored as queue + 1 and the order, so that the zero-initialised table
    // means "no custom queue, order 0" for every type.
    signed char customQueuePlusOne;
    bool isSet;
    int order;
};

// Zero-initialised; indexed by runtime type index.
ExecutionOrderEntry gExecutionOrders[RTTI::kMaxRuntimeTypeCount];

const ExecutionOrderEntry* FindExecutionOrderEntry(const Kavex::Type* type)
{
    if (type == nullptr)
        return nullptr;
    const uint32_t index = type->GetRuntimeTypeIndex();
    if (index >= RTTI::kMaxRuntimeTypeCount || !gExecutionOrders[index].isSet)
        return nullptr;
    return &gExecutionOrders[index];
}
} // namespace

void ExecutionOrderManager::SetDefaultExecutionOrderFor(const Kavex::Type* type, int queue, int order)
{
    AssertMsg(type != nullptr, "execution order set for no type");
    AssertMsg(queue >= 0 && queue <= kNoCustomAwakeQueue, "awake queue out of range");
    if (type == nullptr)
        return;
    const uint32_t index = type->GetRuntimeTypeIndex();
    AssertMsg(index < RTTI::kMaxRuntimeTypeCount, "execution order set for an unregistered type");
    if (index >= RTTI::kMaxRuntimeTypeCount)
        return;
    ExecutionOrderEntry& entry = gExecutionOrders[index];
    entry.customQueuePlusOne = static_cast<signed char>(queue == kNoCustomAwakeQueue ? 0 : queue + 1);
    entry.isSet = true;
    entry.order = order;
}

int ExecutionOrderManager::GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type)
{
    const ExecutionOrderEntry* entry = FindExecutionOrderEntry(type);
    if (entry == nullptr || entry->customQueuePlusOne == 0)
        return kNoCustomAwakeQueue;
    return entry->customQueuePlusOne - 1;
}

int ExecutionOrderManager::GetScriptExecutionOrder(int /*instanceID*/, const Kavex::Type* type)
{
    // A script behaviour's order is its script's; without scripts, every
    // script behaviour runs under the default order.
    if (type != nullptr && type->IsDerivedFrom(TypeOf<MonoBehaviour>()))
        return kDefaultExecutionOrder;
    const ExecutionOrderEntry* entry = FindExecutionOrderEntry(type);
    return entry != nullptr ? entry->order : kDefaultExecutionOrder;
}
