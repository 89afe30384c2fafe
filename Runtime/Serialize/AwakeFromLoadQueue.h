#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class TypeTree;

// Objects waiting to be woken after loading, in 16 queues that are woken in
// order: managers first, then assets, game objects, components and the
// rest. While the game-object queue is woken, sending messages is a
// restricted operation (ExecutionRestrictions 4).
class AwakeFromLoadQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kAssetsQueue = 2,
        kGameObjectsQueue = 8,
        kComponentsQueue = 10,
        kOtherQueue = 14,
        kMaxQueues = 16
    };

    struct Item
    {
        Object* object;
        int instanceID;
        const TypeTree* typeTree;
        bool safeLoaded;
        AwakeFromLoadMode mode;
    };

    explicit AwakeFromLoadQueue(MemLabelId label);
    ~AwakeFromLoadQueue();

    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Queues the object in the queue of its type.
    void Add(Object& object, const TypeTree* typeTree = nullptr, bool safeLoaded = false,
             AwakeFromLoadMode mode = kDefaultAwakeFromLoadInvalid);
    // Wakes every queued object queue by queue with the mode (checking
    // consistency first when asked) and empties the queues. An object
    // destroyed since it was queued is skipped.
    void AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency = false);

    static int QueueOfType(const Kavex::Type* type);
    size_t GetItemCount() const;
    const dynamic_array<Item>& GetQueue(int index) const { return m_Queues[index]; }

private:
    dynamic_array<Item> m_Queues[kMaxQueues];
};
