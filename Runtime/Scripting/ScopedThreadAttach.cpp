#include "Runtime/Scripting/ScopedThreadAttach.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
typedef dynamic_array<AttachedScriptingThread> AttachedThreadArray;

// Created by the runtime's ordered initialisation, destroyed at its clean-up;
// read and written only under s_AttachedThreadsMutex.
AttachedThreadArray* m_AttachedThreads = nullptr;
Mutex s_AttachedThreadsMutex;

void CreateAttachedThreads(void*)
{
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    if (m_AttachedThreads == nullptr)
        m_AttachedThreads = KAVEX_NEW(AttachedThreadArray, kMemMono)(kMemMono);
}

void DestroyAttachedThreads(void*)
{
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    KAVEX_DELETE(m_AttachedThreads, kMemMono);
    m_AttachedThreads = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_AttachedThreadsCallbacks(CreateAttachedThreads, DestroyAttachedThreads);

// The calling thread's entry; null when it has none. Under the mutex.
AttachedScriptingThread* FindCurrentThreadEntry()
{
    if (m_AttachedThreads == nullptr)
        return nullptr;
    const ThreadId current = Thread::GetCurrentThreadID();
    for (AttachedScriptingThread& entry : *m_AttachedThreads)
        if (entry.threadID == current)
            return &entry;
    return nullptr;
}
} // namespace

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain) : m_Counted(false)
{
    if (Thread::CurrentThreadIsMainThread())
        return;

    if (ScriptingManager::GetScriptingRuntimeVersion() != ScriptingManager::kLatestScriptingRuntime)
    {
        if (!scripting_thread_is_attached())
            scripting_thread_attach(domain);
        return;
    }

    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    AssertMsg(m_AttachedThreads != nullptr, "A thread attaches outside the runtime's initialised life");
    if (m_AttachedThreads == nullptr)
        return;
    if (AttachedScriptingThread* entry = FindCurrentThreadEntry())
    {
        ++entry->refCount;
    }
    else
    {
        AttachedScriptingThread added;
        added.threadID = Thread::GetCurrentThreadID();
        added.scriptingThread = scripting_thread_attach(domain);
        added.refCount = 1;
        m_AttachedThreads->push_back(added);
    }
    m_Counted = true;
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (!m_Counted)
        return;

    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    AttachedScriptingThread* entry = FindCurrentThreadEntry();
    AssertMsg(entry != nullptr, "A thread attachment ends on a thread that holds none");
    if (entry == nullptr)
        return;
    if (entry->refCount-- != 1)
        return;
    scripting_thread_detach(entry->scriptingThread);
    // erase keeps the order of the other entries.
    m_AttachedThreads->erase(entry);
}

int ScopedThreadAttach::GetCurrentThreadAttachCount()
{
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    const AttachedScriptingThread* entry = FindCurrentThreadEntry();
    return entry != nullptr ? entry->refCount : 0;
}
