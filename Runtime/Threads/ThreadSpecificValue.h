#pragma once

#include <pthread.h>
#include <stdint.h>

// A per-thread pointer-sized value over a POSIX thread-local key; 0 until set.
class ThreadSpecificValue
{
public:
    ThreadSpecificValue() { pthread_key_create(&m_Key, nullptr); }
    ~ThreadSpecificValue() { pthread_key_delete(m_Key); }

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

private:
    pthread_key_t m_Key;
};

// Typed view of a thread-specific value for small integral or pointer types.
template<typename T>
class ThreadSpecificValueTyped
{
public:
    operator T() const { return (T)(intptr_t)m_Value.GetValue(); }
    ThreadSpecificValueTyped& operator=(T value)
    {
        m_Value.SetValue((void*)(intptr_t)value);
        return *this;
    }

private:
    ThreadSpecificValue m_Value;
};
