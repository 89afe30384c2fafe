#include "Runtime/Threads/AtomicStack.h"

#include <cstdlib>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"

// Stacks live under kMemThread. The double-word swap needs 16-byte alignment.
AtomicStack* CreateAtomicStack()
{
    void* storage = nullptr;
    if (posix_memalign(&storage, alignof(AtomicStack), sizeof(AtomicStack)) != 0)
        return nullptr;
    return new (storage) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    free(stack);
}
