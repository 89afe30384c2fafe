#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/Mutex.h"

// Mutex-guarded counterparts of the lock-free queue and stack over the same
// node type. An empty queue holds one dummy node.
struct MutexLockedQueue
{
    AtomicNode* head;
    AtomicNode* tail;
    Mutex mutex;
    MemLabelId label;
};

struct MutexLockedStack
{
    AtomicNode* top;
    Mutex mutex;
};

MutexLockedQueue* CreateMutexLockedQueue(MemLabelId label);
// Frees the head node under the queue's label and the queue under the given
// one; nodes still linked behind the head stay the caller's.
void DestroyMutexLockedQueue(MutexLockedQueue* queue, MemLabelId label);
MutexLockedStack* CreateMutexLockedStack();
void DestroyMutexLockedStack(MutexLockedStack* stack);
