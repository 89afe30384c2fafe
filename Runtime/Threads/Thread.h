#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/PlatformStorage.h"

// Names one thread while it runs. Two ids are equal exactly when they name
// the same thread; 0 names none. An ended thread's id may be handed to a
// later thread.
typedef uint64_t ThreadId;

// The portable priority scale. There is no value 3; any value other than 1,
// 2 and 4 is applied as the policy minimum.
enum ThreadPriority
{
    kThreadPriorityLowest = 0,
    kThreadPriorityBelowNormal = 1,
    kThreadPriorityNormal = 2,
    kThreadPriorityHighest = 4
};

// The engine's one way to start a thread of its own. The owner configures
// it (name, priority, temporary allocator size), starts it with Run and
// stops it cooperatively: SignalQuit (or WaitForExit(true)), wake the
// thread, join. The object joins and detaches nothing on destruction.
class Thread
{
public:
    Thread();
    ~Thread();

    // Read by the new thread when it starts; the name is not copied and must
    // outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    void SetTempAllocatorSize(unsigned bytes) { m_TempAllocatorSize = bytes; }
    unsigned GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    // Stack size 0 takes the platform default; processor -1 sets no
    // affinity. A thread still running on the object is asserted against,
    // not refused.
    // A thread the platform cannot create is reported and leaves the object
    // idle; Run then returns false.
    bool Run(void* (*entry)(void*), void* userData, size_t stackSize = 0, int processor = -1);

    bool IsRunning() const { return atomic_load_explicit(&m_Running, Kavex::memory_order_acquire) != 0; }
    bool IsQuitSignaled() const { return atomic_load_explicit(&m_Quit, Kavex::memory_order_acquire) != 0; }
    ThreadPriority GetPriority() const
    {
        return static_cast<ThreadPriority>(atomic_load_explicit(&m_Priority, Kavex::memory_order_seq_cst));
    }
    // The id of the platform thread started by Run; 0 before Run and after
    // the thread was joined.
    ThreadId GetThreadId() const;

    void SignalQuit();
    // Blocks until the platform thread has ended. With signalQuit, a running
    // thread is asked to quit first.
    void WaitForExit(bool signalQuit = true);
    void SetPriority(ThreadPriority priority);

    // The thread that initialised the engine's statics.
    static ThreadId mainThreadId;
    // The calling thread's id; after its first call on a thread, one read of
    // thread-local storage.
    static ThreadId GetCurrentThreadID()
    {
        const ThreadId id = s_CurrentThreadId;
        if (__builtin_expect(id != 0, 1))
            return id;
        return CacheCurrentThreadID();
    }
    static bool EqualsCurrentThreadID(ThreadId id) { return id == GetCurrentThreadID(); }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }

    static void Sleep(double seconds);
    static void SetCurrentThreadProcessor(int processor);
    // CPU time of a thread in seconds; 0 when it cannot be queried.
    static double GetThreadRunningTime(ThreadId thread);
    static void* RunThreadWrapper(void* thread);

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The size and alignment of the platform thread record (the pthread
    // handle, the default priority, the processor and the kernel thread id).
    static const size_t kPlatformSize = 24;
    static const size_t kPlatformAlignment = 8;

private:
    // Asks the platform for the calling thread's id and keeps it in
    // s_CurrentThreadId.
    static ThreadId CacheCurrentThreadID();
    static __thread ThreadId s_CurrentThreadId; // 0 until the thread first asks

    PlatformStorage<kPlatformSize, kPlatformAlignment> m_Platform;
    void* m_UserData;
    void* (*m_EntryPoint)(void*);
    volatile Kavex::atomic_word m_Running; // 0 or 1
    volatile Kavex::atomic_word m_Quit;    // 0 or 1
    volatile int m_Priority;
    unsigned m_TempAllocatorSize;
    const char* m_Name;
};

// Static helpers, each acting on the calling thread.
class ThreadHelper
{
public:
    static void SetThreadName(const Thread* thread);
    static void SetCurrentThreadName(const char* name);
    static void SetThreadNameInternal(unsigned unused, const char* name);
    static void SleepInSeconds(double seconds) { Thread::Sleep(seconds); }
    // Only when no thread is given or the given one is the calling thread.
    static void SetThreadProcessor(const Thread* thread, int processor);
    static double GetThreadRunningTime(ThreadId thread) { return Thread::GetThreadRunningTime(thread); }

    // The longest name the platform accepts, in bytes without the end.
    static const size_t kMaxThreadNameLength = 15;
    // The name as the platform gets it: cut to kMaxThreadNameLength bytes,
    // never inside a UTF-8 sequence.
    static void ShortenThreadName(const char* name, char (&shortened)[kMaxThreadNameLength + 1]);
};
