#pragma once

#include "Runtime/Threads/ExtendedAtomicOps.h"

// Atomic operations of the older family, on the engine's atomic word. Every
// one is a full barrier in both directions (a sequentially consistent
// operation of the newer family, which on this processor is one locked
// instruction); the arithmetic ones return the new value, wrapping like the
// processor's addition. New code uses the newer family, whose orders say
// what each access needs.

namespace Kavex
{
namespace atomic_detail
{
// The sum as the processor's adder makes it: wrapping, never undefined.
inline atomic_word WrappingAdd(atomic_word a, atomic_word b)
{
    return static_cast<atomic_word>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
} // namespace atomic_detail

inline atomic_word AtomicAdd(volatile atomic_word* p, atomic_word value)
{
    return atomic_detail::WrappingAdd(atomic_fetch_add_explicit(p, value, memory_order_seq_cst), value);
}

inline atomic_word AtomicSub(volatile atomic_word* p, atomic_word value)
{
    const atomic_word negated = static_cast<atomic_word>(0u - static_cast<uint32_t>(value));
    return atomic_detail::WrappingAdd(atomic_fetch_add_explicit(p, negated, memory_order_seq_cst), negated);
}

inline atomic_word AtomicIncrement(volatile atomic_word* p)
{
    return AtomicAdd(p, 1);
}

inline atomic_word AtomicDecrement(volatile atomic_word* p)
{
    return AtomicAdd(p, -1);
}

// Returns the value it replaced.
inline atomic_word AtomicExchange(volatile atomic_word* p, atomic_word value)
{
    return atomic_exchange_explicit(p, value, memory_order_seq_cst);
}

// Stores newValue when the word equals comparand; true when it stored. The
// new value comes before the comparand.
inline bool AtomicCompareExchange(volatile atomic_word* p, atomic_word newValue, atomic_word comparand)
{
    return atomic_compare_exchange_strong_explicit(p, &comparand, newValue, memory_order_seq_cst, memory_order_seq_cst);
}
} // namespace Kavex
