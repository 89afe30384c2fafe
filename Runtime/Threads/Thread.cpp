#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <dlfcn.h>

#include "Runtime/Threads/ExtendedAtomicOps.h"

ThreadId Thread::mainThreadId = pthread_self();

Thread::Thread()
    : m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false), m_Quit(false), m_Priority(kThreadPriorityNormal),
      m_TempAllocatorSize(64 * 1024), m_Name(nullptr)
{
}

bool Thread::Run(void* (*entry)(void*), void* userData, size_t stackSize, int processor)
{
    __atomic_store_n(&m_Quit, false, __ATOMIC_RELAXED);
    m_UserData = userData;
    m_EntryPoint = entry;
    __atomic_store_n(&m_Running, true, __ATOMIC_SEQ_CST);
    if (m_Thread.Create(this, stackSize, processor))
        return true;
    __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
    return false;
}

void Thread::SignalQuit()
{
    __atomic_store_n(&m_Quit, true, __ATOMIC_SEQ_CST);
    FullMemoryBarrier();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Thread.Join(this);
    __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (GetPriority() == priority)
        return;
    __atomic_store_n(&m_Priority, static_cast<int>(priority), __ATOMIC_SEQ_CST);
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    if (!(seconds > 0.0))
        return;
    const double whole = std::floor(seconds);
    const long microseconds = static_cast<long>((seconds - whole) * 1000000.0);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = microseconds * 1000;
    // One call: an early wake-up by a signal is not resumed.
    nanosleep(&duration, nullptr);
}

void Thread::SetCurrentThreadProcessor(int processor)
{
    ThreadHelper::SetThreadProcessor(nullptr, processor);
}

double Thread::GetThreadRunningTime(ThreadId thread)
{
    if (thread == 0)
        return 0.0;
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec time;
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1000000000.0;
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->m_Thread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    // Each engine thread has its own temporary stack for kMemTempAlloc.
    GetMemoryManager().ThreadInitialize(thread->GetTempAllocatorSize());
    void* result = thread->m_EntryPoint(thread->m_UserData);
    GetMemoryManager().ThreadCleanup();

    __atomic_store_n(&thread->m_Running, false, __ATOMIC_SEQ_CST);
    FullMemoryBarrier();
    thread->m_Thread.Exit(thread, result);
    return result;
}

void ThreadHelper::ShortenThreadName(const char* name, char (&shortened)[kMaxThreadNameLength + 1])
{
    size_t length = strlen(name);
    if (length > kMaxThreadNameLength)
    {
        length = kMaxThreadNameLength;
        // Back off to the start of a UTF-8 sequence cut by the limit.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(shortened, name, length);
    shortened[length] = '\0';
}

void ThreadHelper::SetCurrentThreadName(const char* name)
{
    if (name == nullptr)
        return;
    // Looked up at every call, so that a platform without it runs threads
    // unnamed.
    typedef int (*SetNameFunction)(pthread_t, const char*);
    SetNameFunction setName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    char shortened[kMaxThreadNameLength + 1];
    ShortenThreadName(name, shortened);
    setName(pthread_self(), shortened);
}

void ThreadHelper::SetThreadName(const Thread* thread)
{
    if (thread != nullptr)
        SetCurrentThreadName(thread->GetName());
}

void ThreadHelper::SetThreadNameInternal(unsigned, const char* name)
{
    SetCurrentThreadName(name);
}

void ThreadHelper::SetThreadProcessor(const Thread* thread, int processor)
{
    if (processor == -1)
        return;
    if (thread != nullptr && !Thread::EqualsCurrentThreadID(thread->GetThreadId()))
        return;
    // Affinity tag processor + 1 would be set here; Linux has no affinity
    // tags and its masks would be inherited by every thread this one
    // creates, so the request is accepted and ignored.
}
