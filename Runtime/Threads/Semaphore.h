#pragma once

#include "Runtime/Threads/PlatformStorage.h"

// Counting semaphore, count 0 at creation. A signal given before anybody
// waits is not lost. Reset drops pending signals and is called only while
// nobody waits.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    // Waits without time-out; a wait interrupted by a signal waits again.
    void WaitForSignal();
    // Waits at most `milliseconds` (monotonic time, a signal handler that
    // interrupts it does not lengthen it); true when a signal was taken,
    // false when the time ran out.
    bool WaitForSignal(unsigned milliseconds);
    void Signal();
    void Reset();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // The size and alignment of the platform semaphore (a POSIX sem_t and
    // whether it was created).
    static const size_t kPlatformSize = 40;
    static const size_t kPlatformAlignment = 8;

private:
    PlatformStorage<kPlatformSize, kPlatformAlignment> m_Platform;
};
