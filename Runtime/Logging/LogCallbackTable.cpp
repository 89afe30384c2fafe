#include "Runtime/Logging/LogCallbackTable.h"

#include <new>

Mutex& GetLogStateMutex()
{
    // Built in static storage on first use and never destroyed: lines
    // logged by destructors at exit still find the lock.
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* const mutex = new (storage) Mutex();
    return *mutex;
}
