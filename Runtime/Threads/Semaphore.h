#pragma once

#include "Runtime/Threads/Posix/PlatformSemaphore.h"

// Counting semaphore, count 0 at creation. A signal given before anybody
// waits is not lost. Reset drops pending signals and is called only while
// nobody waits.
class Semaphore
{
public:
    Semaphore() { m_Semaphore.Create(); }
    ~Semaphore() { m_Semaphore.Destroy(); }

    void WaitForSignal() { m_Semaphore.WaitForSignal(); }
    void Signal() { m_Semaphore.Signal(); }
    void Reset() { m_Semaphore.Reset(); }

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

private:
    PlatformSemaphore m_Semaphore;
};
