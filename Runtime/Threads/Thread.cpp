#include "Runtime/Threads/Thread.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Posix/PlatformThread.h"

__thread ThreadId Thread::s_CurrentThreadId;
ThreadId Thread::mainThreadId = Thread::GetCurrentThreadID();

Thread::Thread()
    : m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(0), m_Quit(0), m_Priority(kThreadPriorityNormal),
      m_TempAllocatorSize(64 * 1024), m_Name(nullptr)
{
    m_Platform.Construct<PlatformThread>();
}

Thread::~Thread()
{
    m_Platform.Destroy<PlatformThread>();
}

ThreadId Thread::GetThreadId() const
{
    return m_Platform.Get<PlatformThread>().GetThreadId();
}

ThreadId Thread::CacheCurrentThreadID()
{
    s_CurrentThreadId = PlatformThread::QueryCurrentThreadId();
    return s_CurrentThreadId;
}

bool Thread::Run(void* (*entry)(void*), void* userData, size_t stackSize, int processor)
{
    // A second platform thread would take the place of the first, which no
    // one could join any more.
    AssertMsg(!IsRunning(), "a thread is started on an object whose thread still runs");
    AssertMsg(entry != nullptr, "a thread needs an entry function");
    atomic_store_explicit(&m_Quit, 0, Kavex::memory_order_relaxed);
    m_UserData = userData;
    m_EntryPoint = entry;
    atomic_store_explicit(&m_Running, 1, Kavex::memory_order_seq_cst);
    if (m_Platform.Get<PlatformThread>().Create(this, stackSize, processor))
        return true;
    atomic_store_explicit(&m_Running, 0, Kavex::memory_order_seq_cst);
    return false;
}

void Thread::SignalQuit()
{
    atomic_store_explicit(&m_Quit, 1, Kavex::memory_order_seq_cst);
    Kavex::FullMemoryBarrier();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Platform.Get<PlatformThread>().Join(this);
    atomic_store_explicit(&m_Running, 0, Kavex::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (GetPriority() == priority)
        return;
    atomic_store_explicit(&m_Priority, static_cast<int>(priority), Kavex::memory_order_seq_cst);
    if (IsRunning())
        m_Platform.Get<PlatformThread>().UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    if (!(seconds > 0.0))
        return;
    PlatformThread::Sleep(seconds);
}

void Thread::SetCurrentThreadProcessor(int processor)
{
    ThreadHelper::SetThreadProcessor(nullptr, processor);
}

double Thread::GetThreadRunningTime(ThreadId thread)
{
    if (thread == 0)
        return 0.0;
    return PlatformThread::GetThreadRunningTime(thread);
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->m_Platform.Get<PlatformThread>().Enter(thread);
    ThreadHelper::SetThreadName(thread);

    // Each engine thread has its own temporary stack for kMemTempAlloc.
    GetMemoryManager().ThreadInitialize(thread->GetTempAllocatorSize());
    void* result = thread->m_EntryPoint(thread->m_UserData);
    GetMemoryManager().ThreadCleanup();

    atomic_store_explicit(&thread->m_Running, 0, Kavex::memory_order_seq_cst);
    Kavex::FullMemoryBarrier();
    thread->m_Platform.Get<PlatformThread>().Exit(thread, result);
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
    char shortened[kMaxThreadNameLength + 1];
    ShortenThreadName(name, shortened);
    PlatformThread::SetCurrentThreadName(shortened);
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
