#pragma once

#include <cstdint>
#include <type_traits>

// Atomic operations of the newer family: each takes its memory order as a
// tag type, chosen when the code is compiled, and compiles inline to one
// processor instruction. The arithmetic operations return the previous
// value.
//
// The engine's atomic word is a signed 32-bit integer. Pointers are wider on
// this platform, so the same operations also accept pointer-sized integers
// (atomic_pointer_word); there are no 8- or 16-bit forms.

typedef int32_t atomic_word;
typedef intptr_t atomic_pointer_word;

struct memory_order_relaxed_t {};
struct memory_order_acquire_t {};
struct memory_order_release_t {};
struct memory_order_acq_rel_t {};
struct memory_order_seq_cst_t {};

static const memory_order_relaxed_t memory_order_relaxed = memory_order_relaxed_t();
static const memory_order_acquire_t memory_order_acquire = memory_order_acquire_t();
static const memory_order_release_t memory_order_release = memory_order_release_t();
static const memory_order_acq_rel_t memory_order_acq_rel = memory_order_acq_rel_t();
static const memory_order_seq_cst_t memory_order_seq_cst = memory_order_seq_cst_t();

namespace atomic_detail
{
template<typename Order>
struct OrderOf;
template<> struct OrderOf<memory_order_relaxed_t> { static constexpr int kRMW = __ATOMIC_RELAXED, kLoad = __ATOMIC_RELAXED, kStore = __ATOMIC_RELAXED, kFail = __ATOMIC_RELAXED; };
// A load cannot release; an acquiring store becomes a full-barrier exchange.
template<> struct OrderOf<memory_order_acquire_t> { static constexpr int kRMW = __ATOMIC_ACQUIRE, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_SEQ_CST, kFail = __ATOMIC_ACQUIRE; };
template<> struct OrderOf<memory_order_release_t> { static constexpr int kRMW = __ATOMIC_RELEASE, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_RELEASE, kFail = __ATOMIC_RELAXED; };
template<> struct OrderOf<memory_order_acq_rel_t> { static constexpr int kRMW = __ATOMIC_ACQ_REL, kLoad = __ATOMIC_ACQUIRE, kStore = __ATOMIC_SEQ_CST, kFail = __ATOMIC_ACQUIRE; };
template<> struct OrderOf<memory_order_seq_cst_t> { static constexpr int kRMW = __ATOMIC_SEQ_CST, kLoad = __ATOMIC_SEQ_CST, kStore = __ATOMIC_SEQ_CST, kFail = __ATOMIC_SEQ_CST; };

template<typename T>
struct IsAtomicWord
{
    static constexpr bool value = std::is_integral<T>::value && (sizeof(T) == 4 || sizeof(T) == 8);
};
} // namespace atomic_detail

#define KAVEX_ATOMIC_WORD_TEMPLATE template<typename T, typename Order, typename = typename std::enable_if<atomic_detail::IsAtomicWord<T>::value>::type>

KAVEX_ATOMIC_WORD_TEMPLATE
inline T atomic_load_explicit(const volatile T* p, Order)
{
    return __atomic_load_n(p, atomic_detail::OrderOf<Order>::kLoad);
}

KAVEX_ATOMIC_WORD_TEMPLATE
inline void atomic_store_explicit(volatile T* p, T v, Order)
{
    __atomic_store_n(p, v, atomic_detail::OrderOf<Order>::kStore);
}

KAVEX_ATOMIC_WORD_TEMPLATE
inline T atomic_exchange_explicit(volatile T* p, T v, Order)
{
    return __atomic_exchange_n(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

KAVEX_ATOMIC_WORD_TEMPLATE
inline T atomic_fetch_add_explicit(volatile T* p, T v, Order)
{
    return __atomic_fetch_add(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

KAVEX_ATOMIC_WORD_TEMPLATE
inline T atomic_fetch_sub_explicit(volatile T* p, T v, Order)
{
    return __atomic_fetch_sub(p, v, atomic_detail::OrderOf<Order>::kRMW);
}

// On failure the word's current value is copied into *expected; on success
// *expected is left as it was.
template<typename T, typename SuccessOrder, typename FailureOrder,
         typename = typename std::enable_if<atomic_detail::IsAtomicWord<T>::value>::type>
inline bool atomic_compare_exchange_strong_explicit(volatile T* p, T* expected, T desired, SuccessOrder, FailureOrder)
{
    return __atomic_compare_exchange_n(p, expected, desired, false, atomic_detail::OrderOf<SuccessOrder>::kRMW,
                                       atomic_detail::OrderOf<FailureOrder>::kFail);
}

// May fail without a competing write; on this processor it uses the same
// locked instruction as the strong form.
template<typename T, typename SuccessOrder, typename FailureOrder,
         typename = typename std::enable_if<atomic_detail::IsAtomicWord<T>::value>::type>
inline bool atomic_compare_exchange_weak_explicit(volatile T* p, T* expected, T desired, SuccessOrder, FailureOrder)
{
    return __atomic_compare_exchange_n(p, expected, desired, true, atomic_detail::OrderOf<SuccessOrder>::kRMW,
                                       atomic_detail::OrderOf<FailureOrder>::kFail);
}

#undef KAVEX_ATOMIC_WORD_TEMPLATE

// Reference-count pair: the releaser that sees true dropped the last
// reference.
template<typename T, typename = typename std::enable_if<atomic_detail::IsAtomicWord<T>::value>::type>
inline void atomic_retain(volatile T* p)
{
    __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

template<typename T, typename = typename std::enable_if<atomic_detail::IsAtomicWord<T>::value>::type>
inline bool atomic_release(volatile T* p)
{
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST) == 0;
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
