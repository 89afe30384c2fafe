#pragma once

#include <pthread.h>

// A recursive POSIX mutex, the object inside Mutex; only Mutex.cpp includes
// this header. The platform's results are not examined.
class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    // True when acquired without waiting; also on the owning thread.
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

private:
    pthread_mutex_t m_Mutex;
};
