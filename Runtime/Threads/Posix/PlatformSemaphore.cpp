#include "Runtime/Threads/Posix/PlatformSemaphore.h"

#include <cerrno>
#include <ctime>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace
{
// The thread sanitizer sees sem_post and sem_wait, but not sem_clockwait:
// a signal taken by the timed wait is told to it as the release and
// acquire it is.
inline void AnnounceSignal(sem_t* semaphore)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(semaphore);
#else
    (void)semaphore;
#endif
}
inline void AnnounceTakenSignal(sem_t* semaphore)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(semaphore);
#else
    (void)semaphore;
#endif
}
} // namespace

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

bool PlatformSemaphore::WaitForSignal(unsigned milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;)
    {
        if (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) == 0)
        {
            AnnounceTakenSignal(&m_Semaphore);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

void PlatformSemaphore::Signal()
{
    AnnounceSignal(&m_Semaphore);
    sem_post(&m_Semaphore);
}
