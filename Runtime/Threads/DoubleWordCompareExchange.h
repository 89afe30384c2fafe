#pragma once

#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#if !defined(__x86_64__)
#error "The double-word compare-and-swap is written for x86_64"
#endif

namespace Kavex
{
// A {pointer, tag} pair that changes only as a whole, through the
// processor's locked 16-byte compare-and-exchange. Both halves are full
// words so that the pair has no padding that the comparison would read.
struct alignas(16) DoubleWord
{
    uintptr_t lo; // the pointer
    uintptr_t hi; // the tag
};

// Reads the two halves with two loads (not one atomic read); the swap that
// follows validates them.
inline DoubleWord DoubleWordLoad(const volatile DoubleWord* word)
{
    DoubleWord result;
    result.lo = __atomic_load_n(&word->lo, __ATOMIC_ACQUIRE);
    result.hi = __atomic_load_n(&word->hi, __ATOMIC_ACQUIRE);
    return result;
}

// Replaces *word by desired when it equals *expected. On failure *expected
// receives the current word, which is what the retry loops go on with. A
// full barrier either way.
inline bool DoubleWordCompareExchange(volatile DoubleWord* word, DoubleWord* expected, DoubleWord desired)
{
#if defined(__SANITIZE_THREAD__)
    // The sanitizer cannot see into the instruction below: tell it that the
    // swap releases what this thread wrote and acquires what others wrote.
    __tsan_release(const_cast<DoubleWord*>(word));
#endif
    bool swapped;
    __asm__ __volatile__("lock cmpxchg16b %1"
                         : "=@ccz"(swapped), "+m"(*word), "+a"(expected->lo), "+d"(expected->hi)
                         : "b"(desired.lo), "c"(desired.hi)
                         : "memory");
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<DoubleWord*>(word));
#endif
    return swapped;
}
} // namespace Kavex
