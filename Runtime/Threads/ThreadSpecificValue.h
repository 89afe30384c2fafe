#pragma once

#include <cstdint>
#include <type_traits>

// Per-thread values: one object, one value per thread, 0 until a thread
// sets its own.
//
// Every thread has a table of pointer-sized slots in its own thread-local
// storage, which the processor addresses directly; a value's key is its
// slot index, so a read or a write is one memory access. Slots are handed
// out once and never reused, so a new value reads 0 on every thread. When
// the table is full, further values fall back to a key of the platform's
// thread-specific storage, through calls out of line. Nothing
// stored is freed by the value, neither at thread exit nor when the value
// is destroyed.
namespace thread_specific
{
const int kSlotCount = 256;
extern __thread uintptr_t t_Slots[kSlotCount];
// A value's slot when the table was full: it keeps a platform key instead.
const int kUsesKey = -1;
// A value's slot when the platform had no key left either: it reads 0 and
// ignores writes.
const int kUnavailable = -2;
// A fresh slot index, or kUsesKey when all are taken.
int AllocateSlot();

// The platform's thread-specific keys, behind values that found no slot
// and for other users that need a call at thread exit; out of line so that
// this header needs no platform header. A key reads 0 on every thread until
// that thread sets it. CreateKey returns false when the platform has no key
// left. When a thread ends with a value other than 0 under the key,
// atThreadExit (if given) is called on that thread with the value.
// SetKeyValue returns false when the platform could not store the value.
bool CreateKey(uint32_t* key, void (*atThreadExit)(void*) = nullptr);
void DeleteKey(uint32_t key);
uintptr_t GetKeyValue(uint32_t key);
bool SetKeyValue(uint32_t key, uintptr_t word);
} // namespace thread_specific

template<typename T>
class ThreadSpecificValue
{
    static_assert((std::is_pointer<T>::value || std::is_integral<T>::value || std::is_enum<T>::value) &&
                      sizeof(T) <= sizeof(void*),
                  "a thread-specific value holds a pointer, an integer or an enumeration");

public:
    ThreadSpecificValue() : m_Slot(thread_specific::AllocateSlot()), m_Key(0)
    {
        if (m_Slot == thread_specific::kUsesKey && !thread_specific::CreateKey(&m_Key))
            m_Slot = thread_specific::kUnavailable;
    }
    ~ThreadSpecificValue()
    {
        if (m_Slot == thread_specific::kUsesKey)
            thread_specific::DeleteKey(m_Key);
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
        return m_Slot == thread_specific::kUsesKey ? thread_specific::GetKeyValue(m_Key) : 0;
    }
    void Set(uintptr_t word)
    {
        if (__builtin_expect(m_Slot >= 0, 1))
            thread_specific::t_Slots[m_Slot] = word;
        else if (m_Slot == thread_specific::kUsesKey)
            thread_specific::SetKeyValue(m_Key, word);
    }
    static uintptr_t ToWord(T value) { return (uintptr_t)value; }
    static T FromWord(uintptr_t word) { return (T)word; }

    int m_Slot;      // a slot index, kUsesKey or kUnavailable
    uint32_t m_Key;  // the platform key, when m_Slot is kUsesKey
};

// Earlier spelling of the same template.
template<typename T>
using ThreadSpecificValueTyped = ThreadSpecificValue<T>;
