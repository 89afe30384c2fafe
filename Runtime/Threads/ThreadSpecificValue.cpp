#include "Runtime/Threads/ExtendedAtomicOps.h"

#include "Runtime/Threads/ThreadSpecificValue.h"

namespace thread_specific
{
__thread uintptr_t t_Slots[kSlotCount];

// Zero-initialised before any static constructor runs, so values created
// during static initialisation in any order get distinct slots.
static int s_NextSlot;

int AllocateSlot()
{
    const int slot = atomic_fetch_add_explicit(&s_NextSlot, 1, Kavex::memory_order_relaxed);
    if (slot >= kSlotCount)
    {
        atomic_store_explicit(&s_NextSlot, kSlotCount, Kavex::memory_order_relaxed);
        return kUsesKey;
    }
    return slot;
}
} // namespace thread_specific
