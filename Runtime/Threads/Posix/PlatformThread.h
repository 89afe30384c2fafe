#pragma once

#include <cstddef>
#include <pthread.h>
#include <sys/types.h>

class Thread;

// The POSIX layer beneath Thread.
//
// Priorities: under the default Linux scheduler the scheduling priority of
// a thread is its nice value, negated so that larger means more urgent. The
// policy's range is therefore -19 (nice 19) to 20 (nice -20), and a new
// thread starts with the nice value of the thread that created it. A nice
// value belongs to a kernel thread id, which the new thread publishes as it
// starts; a priority set before that is applied by the thread itself.
//
// Affinity: Linux has no affinity tags, and pinning a thread would also pin
// every thread it creates, so affinity requests are accepted and ignored.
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

    static pthread_t GetCurrentThreadID() { return pthread_self(); }

    pthread_t GetHandle() const { return m_Thread; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessor() const { return m_Processor; }

    // The scheduling priority a ThreadPriority stands for, given the
    // policy's limits and the thread's default priority.
    static int ComputeSchedulingPriority(int threadPriority, int policyMinimum, int policyMaximum, int defaultPriority);
    static const int kPolicyMinimum = -19;
    static const int kPolicyMaximum = 20;
    // The calling thread's scheduling priority (its negated nice value).
    static int GetCurrentSchedulingPriority();

private:
    pthread_t m_Thread;
    int m_DefaultPriority;
    int m_Processor;
    volatile pid_t m_KernelThreadId; // 0 until the thread has started
};
