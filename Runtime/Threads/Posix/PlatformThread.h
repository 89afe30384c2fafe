#pragma once

#include <cstddef>
#include <pthread.h>
#include <type_traits>

#include "Runtime/Threads/Thread.h"

// The POSIX layer beneath Thread; only Thread's sources include it.
//
// Priorities: under the default Linux scheduler the scheduling priority of
// a thread is its nice value, negated so that larger means more urgent. The
// policy's range is therefore -19 (nice 19) to 20 (nice -20), and a new
// thread starts with the nice value of the thread that created it. A nice
// value belongs to a kernel thread id, which the new thread publishes as it
// starts; a priority set before that is applied by the thread itself. The
// kernel side lives in PlatformDependent/Linux/KernelThread.h.
//
// Affinity: Linux has no affinity tags, and pinning a thread would also pin
// every thread it creates, so affinity requests are accepted and ignored.
//
// Thread ids: a ThreadId holds the pthread_t of the thread. glibc's
// pthread_t is an integer (the address of the thread's descriptor, never 0)
// that pthread_equal compares with ==, so ids compare with == as well.
class PlatformThread
{
public:
    PlatformThread();

    // False when the platform could not create the thread.
    bool Create(const Thread* thread, size_t stackSize, int processor);
    void UpdatePriority(const Thread* thread) const;
    void Enter(const Thread* thread);
    void Exit(const Thread* thread, void* result);
    void Join(const Thread* thread);

    ThreadId GetThreadId() const { return ToThreadId(m_Thread); }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessor() const { return m_Processor; }

    static ThreadId ToThreadId(pthread_t handle) { return static_cast<ThreadId>(handle); }
    static pthread_t ToHandle(ThreadId id) { return static_cast<pthread_t>(id); }
    // Asks the platform, without the calling thread's cached id.
    static ThreadId QueryCurrentThreadId() { return ToThreadId(pthread_self()); }

    // The scheduling priority a ThreadPriority stands for, given the
    // policy's limits and the thread's default priority.
    static int ComputeSchedulingPriority(int threadPriority, int policyMinimum, int policyMaximum, int defaultPriority);
    static const int kPolicyMinimum = -19;
    static const int kPolicyMaximum = 20;
    // The calling thread's scheduling priority (its negated nice value).
    static int GetCurrentSchedulingPriority();

    // The calling thread sleeps once for the given positive number of
    // seconds; an early wake-up by a signal is not resumed.
    static void Sleep(double seconds);
    // CPU time of a thread in seconds; 0 when it cannot be queried.
    static double GetThreadRunningTime(ThreadId thread);
    // Names the calling thread; the name fits the platform's limit. Does
    // nothing where the platform cannot name threads.
    static void SetCurrentThreadName(const char* shortenedName);

private:
    pthread_t m_Thread;
    int m_DefaultPriority;
    int m_Processor;
    volatile int m_KernelThreadId; // 0 until the thread has started
};

static_assert(std::is_integral<pthread_t>::value && sizeof(pthread_t) == sizeof(ThreadId),
              "a ThreadId holds a pthread_t unchanged");
