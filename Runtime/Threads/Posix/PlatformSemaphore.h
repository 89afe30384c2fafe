#pragma once

#include <semaphore.h>

// A counting semaphore over POSIX sem_t, the object inside Semaphore; only
// Semaphore.cpp includes this header. Count 0 at creation, waits without
// time-out. A wait interrupted by a signal waits again.
class PlatformSemaphore
{
public:
    PlatformSemaphore() : m_Created(false) {}

    void Create();
    void Destroy();
    void WaitForSignal();
    // Waits at most `milliseconds` on the monotonic clock; true when a
    // signal was taken.
    bool WaitForSignal(unsigned milliseconds);
    void Signal();
    // Releases the semaphore and creates a new one: pending signals are
    // dropped.
    void Reset()
    {
        Destroy();
        Create();
    }

private:
    sem_t m_Semaphore;
    bool m_Created;
};
