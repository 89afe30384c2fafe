#pragma once

#include <cstdint>
#include <type_traits>

// The engine's one idiom for atomics. Every atomic access outside this
// header and the double-word swap (DoubleWordCompareExchange.h) goes
// through these functions; Tools/check-platform-headers.sh refuses compiler
// builtins and std::atomic anywhere else, so that the memory order of every
// access is spelled the same way and a search finds them all.
//
// Each operation takes its memory order as a tag type, chosen when the code
// is compiled, and compiles inline to one processor instruction. The
// arithmetic operations return the previous value. The tags live in this
// namespace, so an unqualified call with a tag argument finds the function
// by argument-dependent lookup:
//
//     atomic_load_explicit(&m_Count, Kavex::memory_order_acquire)
//
// The engine's atomic word is a signed 32-bit integer. Pointers are wider on
// this platform, so the operations also accept pointer-sized integers
// (atomic_pointer_word), any other 32- or 64-bit integer, and pointers
// (loads, stores, exchanges and compare-exchanges only: the compiler's
// pointer arithmetic on atomics counts bytes, not elements). There are no
// 8- or 16-bit forms; a flag is an atomic_word.
//
// The value argument of a store, exchange or arithmetic operation takes
// the word's type, so `atomic_store_explicit(&size, 0, order)` compiles for
// a size_t word.

namespace Kavex
{
typedef int32_t atomic_word;
typedef intptr_t atomic_pointer_word;

struct memory_order_relaxed_t {};
struct memory_order_acquire_t {};
struct memory_order_release_t {};
struct memory_order_acq_rel_t {};
struct memory_order_seq_cst_t {};

inline constexpr memory_order_relaxed_t memory_order_relaxed{};
inline constexpr memory_order_acquire_t memory_order_acquire{};
inline constexpr memory_order_release_t memory_order_release{};
inline constexpr memory_order_acq_rel_t memory_order_acq_rel{};
inline constexpr memory_order_seq_cst_t memory_order_seq_cst{};

namespace atomic_detail
{
template<typename Order>
struct OrderOf;
template<>
struct OrderOf<memory_order_relaxed_t>
{
    static constexpr int kRMW = __ATOMIC_RELAXED, kLoad = __ATOMIC_RELAXED, kStore = __ATOMIC_RELAXED,
                         kFail = __ATOMIC_RELAXED, kFence = __ATOMIC_RELAXED;
};
// A load cannot release; an acquiring store becomes a full-barrier exchange.
template<>
struct OrderOf<memory_order_acquire_t>
{
    static constexpr int kRMW = __ATOMIC_ACQUIRE, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_SEQ_CST,
                         kFail = __ATOMIC_ACQUIRE, kFence = __ATOMIC_ACQUIRE;
};
template<>
struct OrderOf<memory_order_release_t>
{
    static constexpr int kRMW = __ATOMIC_RELEASE, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_RELEASE,
                         kFail = __ATOMIC_RELAXED, kFence = __ATOMIC_RELEASE;
};
template<>
struct OrderOf<memory_order_acq_rel_t>
{
    static constexpr int kRMW = __ATOMIC_ACQ_REL, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_SEQ_CST,
                         kFail = __ATOMIC_ACQUIRE, kFence = __ATOMIC_ACQ_REL;
};
template<>
struct OrderOf<memory_order_seq_cst_t>
{
    static constexpr int kRMW = __ATOMIC_SEQ_CST, kLoad = __ATOMIC_SEQ_CST, kStore = __ATOMIC_SEQ_CST,
                         kFail = __ATOMIC_SEQ_CST, kFence = __ATOMIC_SEQ_CST;
};

// Words that the processor reads and writes whole with one instruction.
template<typename T>
struct IsAtomicValue
{
    static constexpr bool value = (std::is_integral<T>::value || std::is_pointer<T>::value) &&
                                  !std::is_same<T, bool>::value && (sizeof(T) == 4 || sizeof(T) == 8);
};

// Words that the arithmetic operations accept: integers only.
template<typename T>
struct IsAtomicInteger
{
    static constexpr bool value = std::is_integral<T>::value && IsAtomicValue<T>::value;
};

// Keeps a parameter out of template argument deduction, so that the word
// alone decides the type and the value converts to it.
template<typename T>
struct ValueOf
{
    typedef T type;
};
} // namespace atomic_detail

#define KAVEX_ATOMIC_VALUE_TEMPLATE      \
    template<typename T, typename Order, \
             typename = typename std::enable_if<atomic_detail::IsAtomicValue<T>::value>::type>
#define KAVEX_ATOMIC_INTEGER_TEMPLATE    \
    template<typename T, typename Order, \
             typename = typename std::enable_if<atomic_detail::IsAtomicInteger<T>::value>::type>
#define KAVEX_ATOMIC_COMPARE_EXCHANGE_TEMPLATE                         \
    template<typename T, typename SuccessOrder, typename FailureOrder, \
             typename = typename std::enable_if<atomic_detail::IsAtomicValue<T>::value>::type>

KAVEX_ATOMIC_VALUE_TEMPLATE
inline T atomic_load_explicit(const volatile T* p, Order)
{
    return __atomic_load_n(p, atomic_detail::OrderOf<Order>::kLoad);
}

KAVEX_ATOMIC_VALUE_TEMPLATE
inline void atomic_store_explicit(volatile T* p, typename atomic_detail::ValueOf<T>::type v, Order)
{
    __atomic_store_n(p, v, atomic_detail::OrderOf<Order>::kStore);
}

KAVEX_ATOMIC_VALUE_TEMPLATE
inline T atomic_exchange_explicit(volatile T* p, typename atomic_detail::ValueOf<T>::type v, Order)
{
    return __atomic_exchange_n(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

KAVEX_ATOMIC_INTEGER_TEMPLATE
inline T atomic_fetch_add_explicit(volatile T* p, typename atomic_detail::ValueOf<T>::type v, Order)
{
    return __atomic_fetch_add(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

KAVEX_ATOMIC_INTEGER_TEMPLATE
inline T atomic_fetch_sub_explicit(volatile T* p, typename atomic_detail::ValueOf<T>::type v, Order)
{
    return __atomic_fetch_sub(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

// On failure the word's current value is copied into *expected; on success
// *expected is left as it was.
KAVEX_ATOMIC_COMPARE_EXCHANGE_TEMPLATE
inline bool atomic_compare_exchange_strong_explicit(volatile T* p, T* expected,
                                                    typename atomic_detail::ValueOf<T>::type desired, SuccessOrder,
                                                    FailureOrder)
{
    return __atomic_compare_exchange_n(p, expected, desired, false, atomic_detail::OrderOf<SuccessOrder>::kRMW,
                                       atomic_detail::OrderOf<FailureOrder>::kFail);
}

// May fail without a competing write; on this processor it uses the same
// locked instruction as the strong form.
KAVEX_ATOMIC_COMPARE_EXCHANGE_TEMPLATE
inline bool atomic_compare_exchange_weak_explicit(volatile T* p, T* expected,
                                                  typename atomic_detail::ValueOf<T>::type desired, SuccessOrder,
                                                  FailureOrder)
{
    return __atomic_compare_exchange_n(p, expected, desired, true, atomic_detail::OrderOf<SuccessOrder>::kRMW,
                                       atomic_detail::OrderOf<FailureOrder>::kFail);
}

#undef KAVEX_ATOMIC_VALUE_TEMPLATE
#undef KAVEX_ATOMIC_INTEGER_TEMPLATE
#undef KAVEX_ATOMIC_COMPARE_EXCHANGE_TEMPLATE

// Reference-count pair, both sequentially consistent: the releaser that
// sees true dropped the last reference.
template<typename T, typename = typename std::enable_if<atomic_detail::IsAtomicInteger<T>::value>::type>
inline void atomic_retain(volatile T* p)
{
    __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

template<typename T, typename = typename std::enable_if<atomic_detail::IsAtomicInteger<T>::value>::type>
inline bool atomic_release(volatile T* p)
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST) == 0;
}

// A fence of the given order. On this processor only the sequentially
// consistent one is an instruction; the others keep the compiler from
// moving accesses across them. The thread sanitizer does not model fences:
// code that relies on one under it says how it tells the sanitizer instead
// (FullMemoryBarrier below, the job queue's group tags).
template<typename Order>
inline void atomic_thread_fence(Order)
{
    __atomic_thread_fence(atomic_detail::OrderOf<Order>::kFence);
}

// Full fence: no load or store moves across it in either direction.
inline void FullMemoryBarrier()
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer does not model fences; a sequentially consistent
    // read-modify-write is the same full barrier on this processor.
    static volatile atomic_word s_BarrierWord;
    __atomic_fetch_add(&s_BarrierWord, 0, __ATOMIC_SEQ_CST);
#else
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
#endif
}

// The processor's hint for spin-wait loops.
inline void AtomicPause()
{
    __builtin_ia32_pause();
}
} // namespace Kavex
