#pragma once

#include "Runtime/Threads/PlatformStorage.h"

// The engine's recursive mutex: the owning thread may lock again, and each
// Lock or successful TryLock is matched by one Unlock. Locks report no
// errors.
class Mutex
{
public:
    Mutex();
    ~Mutex();

    void Lock();
    void Unlock();
    // True when acquired without waiting; also on the owning thread.
    bool TryLock();

    // Whether another thread holds the mutex; false on the owning thread.
    bool IsLocked();
    // Returns once no other thread holds the mutex.
    void BlockUntilUnlocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // The size and alignment of the platform mutex (a pthread mutex).
    static const size_t kPlatformSize = 40;
    static const size_t kPlatformAlignment = 8;

private:
    PlatformStorage<kPlatformSize, kPlatformAlignment> m_Platform;
};
