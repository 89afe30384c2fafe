#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/CallObjectState.h"

class Object;

// The base of every operation that completes later and that a script can
// wait for (scene and resource loads and unloads, bundle loads, requests).
//
// Lifetime: reference counted. The creator holds the first reference; every
// other holder (a queue, the loading thread, a waiting coroutine) takes one
// with Retain and drops it with Release. Retain and Release may run on any
// thread. The Release that drops the count to 0 destroys the operation and
// frees its block under the label it was created with, so an operation is
// always made with NewAsyncOperation below.
//
// Completion hook: at most one coroutine waits on an operation. It sets the
// hook with SetCoroutineCallback; whoever completes the operation calls
// InvokeCoroutine, which runs the hook once on its object and then its
// clean-up; an operation dropped before it completes calls CleanupCoroutine,
// which runs the clean-up only. The hook is set, fired and cleared on the
// main thread. The destructor does not touch the hook: owners fire or drop
// it before the last reference goes.
class AsyncOperation
{
public:
    typedef CallObjectState (*CoroutineCallback)(Object* object, void* userData);
    typedef CallObjectState (*CoroutineCleanup)(void* userData);

    // The count starts at 1, the creator's reference. label is the label the
    // operation's block was allocated under.
    explicit AsyncOperation(MemLabelId label);
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Slot order of the virtual table is kept as listed; derived operations
    // append theirs.
    virtual ~AsyncOperation();
    virtual bool IsDone() = 0;
    // From 0 to 1.
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Takes a reference. Any thread.
    void Retain();
    // Drops a reference; the last one destroys and frees the operation.
    // Any thread.
    void Release();
    int GetRefCount() const;
    const MemLabelId& GetMemoryLabel() const { return m_MemLabel; }

    // Stores the hook, the object it runs on (kept as its instance ID; null
    // for none), the user data given to both functions and the clean-up.
    // All nulls clear the hook without calling anything. Main thread.
    void SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Without a hook, nothing. Otherwise runs the hook on its object when the
    // object is live or can be loaded (skipped when it was destroyed), then
    // the clean-up when one is set, and clears the hook. Main thread.
    void InvokeCoroutine();
    // With a hook set, runs the clean-up only (when set) and clears the
    // hook. Main thread.
    void CleanupCoroutine();

private:
    void ClearCoroutineCallback();

    MemLabelId m_MemLabel;
    volatile int32_t m_RefCount;
    CoroutineCallback m_CoroutineCallback;
    CoroutineCleanup m_CoroutineCleanup;
    void* m_CoroutineUserData;
    int m_CoroutineObject;
};

// Allocates an operation of type T under label and constructs it with the
// label first, then the other arguments: T's constructor takes the label as
// its first argument and passes it on to AsyncOperation.
template<class T, class... Args>
T* NewAsyncOperation(MemLabelId label, Args&&... args)
{
    return KAVEX_NEW(T, label)(label, std::forward<Args>(args)...);
}
