#include "Runtime/Threads/Posix/PlatformMutex.h"

PlatformMutex::PlatformMutex()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

PlatformMutex::~PlatformMutex()
{
    pthread_mutex_destroy(&m_Mutex);
}
