#include "Runtime/Serialize/AwakeFromLoadQueue.h"

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& queue : m_Queues)
        queue.set_memory_label(label);
}

AwakeFromLoadQueue::~AwakeFromLoadQueue() {}

int AwakeFromLoadQueue::QueueOfType(const Kavex::Type* type)
{
    // Looked up by name: the classes live above the serialization code.
    static const Kavex::Type* const managers = Kavex::Type::FindTypeByName("GameManager");
    static const Kavex::Type* const gameObjects = Kavex::Type::FindTypeByName("GameObject");
    static const Kavex::Type* const components = Kavex::Type::FindTypeByName("Component");
    static const Kavex::Type* const assets = Kavex::Type::FindTypeByName("NamedObject");
    if (type == nullptr)
        return kOtherQueue;
    if (managers != nullptr && type->IsDerivedFrom(managers))
        return kManagersQueue;
    if (gameObjects != nullptr && type->IsDerivedFrom(gameObjects))
        return kGameObjectsQueue;
    if (components != nullptr && type->IsDerivedFrom(components))
        return kComponentsQueue;
    if (assets != nullptr && type->IsDerivedFrom(assets))
        return kAssetsQueue;
    return kOtherQueue;
}

void AwakeFromLoadQueue::Add(Object& object, const TypeTree* typeTree, bool safeLoaded, AwakeFromLoadMode mode)
{
    Item item = {&object, object.GetInstanceID(), typeTree, safeLoaded, mode};
    m_Queues[QueueOfType(object.GetType())].push_back(item);
}

size_t AwakeFromLoadQueue::GetItemCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& queue : m_Queues)
        count += queue.size();
    return count;
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency)
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        // Awaking may queue or destroy further objects; the queue is taken
        // over first so that what it adds waits for the next call.
        dynamic_array<Item> items(m_Queues[q]);
        m_Queues[q].clear();
        ExecutionRestrictions previous = GetExecutionRestrictions();
        if (q == kGameObjectsQueue)
            SetExecutionRestrictions(static_cast<ExecutionRestrictions>(previous | kDisableSendMessage));
        for (const Item& item : items)
        {
            if (Object::IDToPointer(item.instanceID) != item.object)
                continue;
            if (checkConsistency)
                item.object->CheckConsistency();
            item.object->AwakeFromLoad(mode);
        }
        if (q == kGameObjectsQueue)
            SetExecutionRestrictions(previous);
    }
}
