#include "Runtime/Threads/Mutex.h"

#include "Runtime/Threads/Posix/PlatformMutex.h"

Mutex::Mutex()
{
    m_Platform.Construct<PlatformMutex>();
}

Mutex::~Mutex()
{
    m_Platform.Destroy<PlatformMutex>();
}

void Mutex::Lock()
{
    m_Platform.Get<PlatformMutex>().Lock();
}

void Mutex::Unlock()
{
    m_Platform.Get<PlatformMutex>().Unlock();
}

bool Mutex::TryLock()
{
    return m_Platform.Get<PlatformMutex>().TryLock();
}

bool Mutex::IsLocked()
{
    PlatformMutex& mutex = m_Platform.Get<PlatformMutex>();
    if (!mutex.TryLock())
        return true;
    mutex.Unlock();
    return false;
}

void Mutex::BlockUntilUnlocked()
{
    PlatformMutex& mutex = m_Platform.Get<PlatformMutex>();
    mutex.Lock();
    mutex.Unlock();
}
