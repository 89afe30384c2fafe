#pragma once

#include <cstdint>
#include <pthread.h>
#include <type_traits>

// Per-thread values: one object, one value per thread, 0 until a thread
// sets its own.
//
// Every thread has a table of pointer-sized slots in its own thread-local
// storage, which the processor addresses directly; a value's key is its
// slot index, so a read or a write is one memory access. Slots are handed
// out once and never reused, so a new value reads 0 on every thread. When
// the table is full, further values fall back to a POSIX key. Nothing
// stored is freed by the value, neither at thread exit nor when the value
// is destroyed.
namespace thread_specific
{
const int kSlotCount = 256;
extern __thread uintptr_t t_Slots[kSlotCount];
// A fresh slot index, or -1 when all are taken.
int AllocateSlot();
} // namespace thread_specific

template<typename T>
class ThreadSpecificValue
{
    static_assert((std::is_pointer<T>::value || std::is_integral<T>::value || std::is_enum<T>::value) &&
                      sizeof(T) <= sizeof(void*),
                  "a thread-specific value holds a pointer, an integer or an enumeration");

public:
    ThreadSpecificValue() : m_Slot(thread_specific::AllocateSlot()), m_Key()
    {
        if (m_Slot < 0)
            pthread_key_create(&m_Key, nullptr);
    }
    ~ThreadSpecificValue()
    {
        if (m_Slot < 0)
            pthread_key_delete(m_Key);
    }

    operator T() const { return FromWord(Get()); }
    ThreadSpecificValue& operator=(T value)
    {
        Set(ToWord(value));
        return *this;
    }
    T operator->() const { return FromWord(Get()); }

    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

private:
    uintptr_t Get() const
    {
        if (__builtin_expect(m_Slot >= 0, 1))
            return thread_specific::t_Slots[m_Slot];
        return reinterpret_cast<uintptr_t>(pthread_getspecific(m_Key));
    }
    void Set(uintptr_t word)
    {
        if (__builtin_expect(m_Slot >= 0, 1))
            thread_specific::t_Slots[m_Slot] = word;
        else
            pthread_setspecific(m_Key, reinterpret_cast<void*>(word));
    }
    static uintptr_t ToWord(T value) { return (uintptr_t)value; }
    static T FromWord(uintptr_t word) { return (T)word; }

    int m_Slot;
    pthread_key_t m_Key;
};

// Earlier spelling of the same template.
template<typename T>
using ThreadSpecificValueTyped = ThreadSpecificValue<T>;
