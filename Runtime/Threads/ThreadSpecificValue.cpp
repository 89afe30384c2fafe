#include "Runtime/Threads/ThreadSpecificValue.h"

namespace thread_specific
{
__thread uintptr_t t_Slots[kSlotCount];

// Zero-initialised before any static constructor runs, so values created
// during static initialisation in any order get distinct slots.
static int s_NextSlot;

int AllocateSlot()
{
    const int slot = __atomic_fetch_add(&s_NextSlot, 1, __ATOMIC_RELAXED);
    if (slot >= kSlotCount)
    {
        __atomic_store_n(&s_NextSlot, kSlotCount, __ATOMIC_RELAXED);
        return kUsesKey;
    }
    return slot;
}
} // namespace thread_specific
