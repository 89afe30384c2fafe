#include "Runtime/Threads/Mutex.h"

bool Mutex::IsLocked()
{
    if (!m_Mutex.TryLock())
        return true;
    m_Mutex.Unlock();
    return false;
}

void Mutex::BlockUntilUnlocked()
{
    m_Mutex.Lock();
    m_Mutex.Unlock();
}
