#pragma once

#include <pthread.h>

typedef pthread_t ThreadId;

// Engine threads. The main thread is recorded during static initialisation,
// which runs on the thread that later enters main.
class Thread
{
public:
    static ThreadId mainThreadId;

    static ThreadId GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return pthread_equal(id, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }
};
