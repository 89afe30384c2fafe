#include "Runtime/Threads/Posix/PlatformThread.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>

#include "PlatformDependent/Linux/KernelThread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
void LogThreadError(const char* message, int line)
{
    DebugStringToFile(message, 0, __FILE__, line, kLogFlagError);
}
} // namespace

PlatformThread::PlatformThread() : m_Thread(0), m_DefaultPriority(0), m_Processor(-1), m_KernelThreadId(0) {}

int PlatformThread::ComputeSchedulingPriority(int threadPriority, int policyMinimum, int policyMaximum,
                                              int defaultPriority)
{
    switch (threadPriority)
    {
        case kThreadPriorityBelowNormal:
            return policyMinimum + (defaultPriority - policyMinimum) / 2;
        case kThreadPriorityNormal:
            return defaultPriority;
        case kThreadPriorityHighest:
            return policyMaximum;
        default:
            return policyMinimum;
    }
}

int PlatformThread::GetCurrentSchedulingPriority()
{
    int priority = 0;
    if (!kernelthread::GetSchedulingPriority(kernelthread::GetCurrentId(), &priority))
        return 0;
    return priority;
}

bool PlatformThread::Create(const Thread* thread, size_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;
    atomic_store_explicit(&m_KernelThreadId, 0, Kavex::memory_order_seq_cst);

    pthread_attr_t attributes;
    pthread_attr_t* usedAttributes = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        // A size the platform refuses leaves its default.
        pthread_attr_setstacksize(&attributes, stackSize);
        usedAttributes = &attributes;
    }

    // The new thread inherits the nice value of this one: that is the
    // priority the platform gives it.
    int inherited;
    if (kernelthread::GetSchedulingPriority(kernelthread::GetCurrentId(), &inherited))
        m_DefaultPriority = inherited;

    // The handle is written by the platform before the new thread starts, so
    // the thread finds it set (it joins through it when it joins itself).
    const int error = pthread_create(&m_Thread, usedAttributes, Thread::RunThreadWrapper, const_cast<Thread*>(thread));
    if (usedAttributes != nullptr)
        pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        m_Thread = 0;
        char message[256];
        snprintf(message, sizeof(message), "Error creating thread '%s': %d",
                 thread->GetName() != nullptr ? thread->GetName() : "", error);
        LogThreadError(message, __LINE__);
        return false;
    }
    return true;
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    const int kernelThreadId = atomic_load_explicit(&m_KernelThreadId, Kavex::memory_order_seq_cst);
    if (kernelThreadId == 0)
        return; // not started yet: Enter applies the recorded priority
    int current;
    if (!kernelthread::GetSchedulingPriority(kernelThreadId, &current))
        return;
    const int target = ComputeSchedulingPriority(thread->GetPriority(), kPolicyMinimum, kPolicyMaximum, m_DefaultPriority);
    if (target != current)
        kernelthread::SetSchedulingPriority(kernelThreadId, target);
}

void PlatformThread::Enter(const Thread* thread)
{
    atomic_store_explicit(&m_KernelThreadId, kernelthread::GetCurrentId(), Kavex::memory_order_seq_cst);
    if (thread->GetPriority() != kThreadPriorityNormal)
        UpdatePriority(thread);
    // This is the calling thread, so the processor applies to it.
    ThreadHelper::SetThreadProcessor(nullptr, m_Processor);
}

void PlatformThread::Exit(const Thread*, void*) {}

void PlatformThread::Join(const Thread* thread)
{
    char message[256];
    if (m_Thread != 0 && pthread_equal(m_Thread, pthread_self()))
    {
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                 thread->GetName() != nullptr ? thread->GetName() : "");
        LogThreadError(message, __LINE__);
    }
    if (m_Thread == 0)
        return;
    const int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
    {
        snprintf(message, sizeof(message), "Error joining threads: %d", error);
        LogThreadError(message, __LINE__);
    }
    m_Thread = 0;
    atomic_store_explicit(&m_KernelThreadId, 0, Kavex::memory_order_seq_cst);
}

void PlatformThread::Sleep(double seconds)
{
    const double whole = std::floor(seconds);
    const long microseconds = static_cast<long>((seconds - whole) * 1000000.0);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = microseconds * 1000;
    // One call: an early wake-up by a signal is not resumed.
    nanosleep(&duration, nullptr);
}

double PlatformThread::GetThreadRunningTime(ThreadId thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(ToHandle(thread), &clock) != 0)
        return 0.0;
    timespec time;
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1000000000.0;
}

void PlatformThread::SetCurrentThreadName(const char* shortenedName)
{
    // Looked up at every call, so that a platform without it runs threads
    // unnamed.
    typedef int (*SetNameFunction)(pthread_t, const char*);
    SetNameFunction setName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    setName(pthread_self(), shortenedName);
}
