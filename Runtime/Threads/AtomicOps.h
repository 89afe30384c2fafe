#pragma once

#include "Runtime/Threads/ExtendedAtomicOps.h"

// Atomic operations of the older family. Every one is a full barrier in both
// directions; the arithmetic ones return the new value.

inline int AtomicAdd(volatile int* p, int value)
{
    return __atomic_add_fetch(p, value, __ATOMIC_SEQ_CST);
}

inline int AtomicSub(volatile int* p, int value)
{
    return __atomic_add_fetch(p, -value, __ATOMIC_SEQ_CST);
}

inline int AtomicIncrement(volatile int* p)
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

inline int AtomicDecrement(volatile int* p)
{
    return __atomic_add_fetch(p, -1, __ATOMIC_SEQ_CST);
}

// Returns the value it replaced.
inline int AtomicExchange(volatile int* p, int value)
{
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}

// Stores newValue when the word equals comparand; true when it stored. The
// new value comes before the comparand.
inline bool AtomicCompareExchange(volatile int* p, int newValue, int comparand)
{
    return __atomic_compare_exchange_n(p, &comparand, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
