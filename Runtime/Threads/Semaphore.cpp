#include "Runtime/Threads/Semaphore.h"

#include "Runtime/Threads/Posix/PlatformSemaphore.h"

Semaphore::Semaphore()
{
    m_Platform.Construct<PlatformSemaphore>().Create();
}

Semaphore::~Semaphore()
{
    m_Platform.Get<PlatformSemaphore>().Destroy();
    m_Platform.Destroy<PlatformSemaphore>();
}

void Semaphore::WaitForSignal()
{
    m_Platform.Get<PlatformSemaphore>().WaitForSignal();
}

bool Semaphore::WaitForSignal(unsigned milliseconds)
{
    return m_Platform.Get<PlatformSemaphore>().WaitForSignal(milliseconds);
}

void Semaphore::Signal()
{
    m_Platform.Get<PlatformSemaphore>().Signal();
}

void Semaphore::Reset()
{
    m_Platform.Get<PlatformSemaphore>().Reset();
}
