#include "Runtime/Threads/Posix/PlatformSemaphore.h"

#include <cerrno>

void PlatformSemaphore::Create()
{
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void PlatformSemaphore::Destroy()
{
    if (m_Created)
        sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void PlatformSemaphore::Signal()
{
    sem_post(&m_Semaphore);
}
