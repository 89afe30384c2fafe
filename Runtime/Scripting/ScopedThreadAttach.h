#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Thread.h"

// Attaches a thread other than the main thread to the managed runtime for
// the life of a scope, so that it may call managed code.
//
// With the latest scripting runtime the attachments are counted per thread
// in one process-wide table: the first scope of a thread attaches it, nested
// scopes only count, and the end of the last scope detaches it again. With
// the legacy runtime a thread that is not attached yet is attached and stays
// attached (that runtime detaches threads only when they end). On the main
// thread, which the runtime start-up attached, a scope does nothing. With
// the latest runtime the first scope of a thread counts even when the
// thread was attached by other means, and the end of its last scope
// detaches it all the same.
//
// A scope ends on the thread that began it. The table exists between the
// runtime's ordered initialisation and its clean-up; any thread, the table
// is guarded by one mutex.
class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // The number of live counted scopes on the calling thread; 0 when it
    // has no entry in the table (always on the main thread and with the
    // legacy runtime).
    static int GetCurrentThreadAttachCount();

private:
    // Whether this scope took a counted attachment that its end gives back.
    bool m_Counted;
};

// One attached thread of the table.
struct AttachedScriptingThread
{
    ThreadId threadID;                  // Thread::GetCurrentThreadID of the attached thread
    ScriptingThreadPtr scriptingThread; // what scripting_thread_attach returned
    int32_t refCount;                   // live ScopedThreadAttach scopes on that thread
};
