#include "Runtime/Scripting/ExecutionOrderManager.h"

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
struct TypeExecutionOrder
{
    const Kavex::Type* type;
    int awakeQueue;
    int order;
};

// Few types register (one in the player), so a short array searched from
// the front beats any map.
dynamic_array<TypeExecutionOrder>& TypeOrders()
{
    static dynamic_array<TypeExecutionOrder> orders(kMemScriptManager);
    return orders;
}

ExecutionOrderManager::ScriptOrderResolver s_ScriptOrderResolver = nullptr;

const TypeExecutionOrder* FindTypeOrder(const Kavex::Type* type)
{
    for (const TypeExecutionOrder& entry : TypeOrders())
        if (entry.type == type)
            return &entry;
    return nullptr;
}
} // namespace

void ExecutionOrderManager::SetDefaultExecutionOrderFor(const Kavex::Type* type, int awakeQueue, int order)
{
    for (TypeExecutionOrder& entry : TypeOrders())
    {
        if (entry.type == type)
        {
            entry.awakeQueue = awakeQueue;
            entry.order = order;
            return;
        }
    }
    TypeOrders().push_back(TypeExecutionOrder{type, awakeQueue, order});
}

void ExecutionOrderManager::RemoveDefaultExecutionOrderFor(const Kavex::Type* type)
{
    dynamic_array<TypeExecutionOrder>& orders = TypeOrders();
    for (size_t i = 0; i < orders.size(); ++i)
    {
        if (orders[i].type == type)
        {
            orders.erase(orders.begin() + i);
            return;
        }
    }
}

int ExecutionOrderManager::GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type)
{
    const TypeExecutionOrder* entry = FindTypeOrder(type);
    return entry != nullptr ? entry->awakeQueue : kNoCustomAwakeQueue;
}

int ExecutionOrderManager::GetDefaultExecutionOrderFor(const Kavex::Type* type)
{
    const TypeExecutionOrder* entry = FindTypeOrder(type);
    return entry != nullptr ? entry->order : 0;
}

int ExecutionOrderManager::GetScriptExecutionOrder(int instanceID, const Kavex::Type* type)
{
    int order = 0;
    if (s_ScriptOrderResolver != nullptr && s_ScriptOrderResolver(instanceID, type, order))
        return order;
    return GetDefaultExecutionOrderFor(type);
}

ExecutionOrderManager::ScriptOrderResolver ExecutionOrderManager::SetScriptOrderResolver(ScriptOrderResolver resolver)
{
    ScriptOrderResolver previous = s_ScriptOrderResolver;
    s_ScriptOrderResolver = resolver;
    return previous;
}
