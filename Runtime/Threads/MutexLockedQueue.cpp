#include "Runtime/Threads/MutexLockedQueue.h"

#include <cstdlib>
#include <new>

#include "Runtime/Threads/AtomicQueue.h"

MutexLockedQueue* CreateMutexLockedQueue(MemLabelId label)
{
    void* storage = nullptr;
    if (posix_memalign(&storage, 16, sizeof(MutexLockedQueue)) != 0)
        return nullptr;
    MutexLockedQueue* queue = static_cast<MutexLockedQueue*>(storage);
    new (&queue->mutex) Mutex();
    queue->label = label;
    AtomicNode* dummy = AllocateAtomicNode(label);
    dummy->next = nullptr;
    queue->head = dummy;
    queue->tail = dummy;
    return queue;
}

void DestroyMutexLockedQueue(MutexLockedQueue* queue, MemLabelId)
{
    if (queue != nullptr)
    {
        FreeAtomicNode(queue->head, queue->label);
        queue->head = nullptr;
        queue->mutex.~Mutex();
    }
    free(queue);
}

MutexLockedStack* CreateMutexLockedStack()
{
    void* storage = nullptr;
    if (posix_memalign(&storage, 16, sizeof(MutexLockedStack)) != 0)
        return nullptr;
    MutexLockedStack* stack = static_cast<MutexLockedStack*>(storage);
    stack->top = nullptr;
    new (&stack->mutex) Mutex();
    return stack;
}

void DestroyMutexLockedStack(MutexLockedStack* stack)
{
    if (stack != nullptr)
        stack->mutex.~Mutex();
    free(stack);
}
