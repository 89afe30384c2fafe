#pragma once

#include <cstdint>

#include "Runtime/GameCode/CallObjectState.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class AsyncOperation;
class MonoBehaviour;
class Object;
struct CommonScriptingClasses;

// A running script enumerator that a behaviour advances one step at a time:
// each step runs "MoveNext" and reads "Current", which says what to wait
// for before the next step. Waits are delayed calls on the behaviour's
// instance ID, so a destroyed behaviour drops its coroutines silently.
//
// Reference counted: the creator holds one reference while it runs the
// first step, Run holds one while it runs, and every pending wait (a
// delayed call, an asynchronous operation's hook, the link to a coroutine
// being waited for) holds one, released by CleanupCoroutine, the clean-up of
// every such wait. The managed Coroutine object does not count: while it
// exists (m_IsReferencedByScript) the record outlives its last reference,
// and the managed object's release (CleanupCoroutineGC) frees it.
//
// Main thread only. The managed object is finalized on the runtime's
// finalizer thread; its release call hands the record back to the main
// thread (ReleaseCoroutineFromScript) instead of touching it there.
class Coroutine : public ListLink
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    void SetMoveNextMethod(ScriptingMethodPtr method) { m_MoveNextMethod = method; }
    void SetCurrentMethod(ScriptingMethodPtr method) { m_CurrentMethod = method; }

    // One step: MoveNext, then the wait that Current asks for. False when
    // nothing else held the coroutine (it is gone now); *threw (optional)
    // tells whether the step threw, which ends the coroutine.
    bool Run(bool* threw = nullptr);
    // Advances the enumerator through SetupCoroutine.InvokeMoveNext;
    // exceptions are logged with the behaviour's instance ID.
    bool InvokeMoveNext(ScriptingExceptionPtr* exception);
    void ProcessCoroutineCurrent();
    void HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value);

    // The delayed call and operation hook that resumes a coroutine.
    static CallObjectState ContinueCoroutine(Object* object, void* coroutine);
    // Releases one reference; answers kCallObjectKeepUserData when the
    // record was deleted, kCallObjectDone otherwise.
    static CallObjectState CleanupCoroutine(void* coroutine);
    // The managed Coroutine object lets go of the record. Main thread.
    static void CleanupCoroutineGC(void* coroutine);
    // CleanupCoroutineGC from any thread: at once on the main thread, else
    // handed to the main thread's job list (run at
    // "EarlyUpdate.ExecuteMainThreadJobs"). Without that list the record is
    // kept rather than freed on a foreign thread.
    static void ReleaseCoroutineFromScript(Coroutine* coroutine);

    // Matchers of pending delayed calls (the call's record, the searched
    // value); a nested record also matches through the coroutine waiting
    // for it.
    static bool CompareCoroutineMethodName(void* callUserData, void* name);
    static bool CompareCoroutineEnumerator(void* callUserData, void* enumerator);
    static bool CompareCoroutineDirect(void* callUserData, void* coroutine);

    // The core class's managed object for a record (marks the record as
    // referenced by script); null for null.
    static ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine);
    // The record a managed Coroutine points to; null for null.
    static Coroutine* FromManaged(ScriptingObjectPtr managed);
    // Makes the managed Coroutine point to no record (it let go of it).
    static void ClearManaged(ScriptingObjectPtr managed);

    // Records alive in the process, for tests and leak checks.
    static int GetLiveCount();

    bool IsInList() const { return is_linked(); }
    ScriptingObjectPtr GetEnumerator() const { return m_EnumeratorHandle.Resolve(); }

    ScriptingGCHandle m_EnumeratorHandle;
    ScriptingMethodPtr m_StartMethod;
    ScriptingMethodPtr m_MoveNextMethod;
    ScriptingMethodPtr m_CurrentMethod;
    MonoBehaviour* m_Behaviour;
    int32_t m_RefCount;
    int32_t m_IsReferencedByScript;
    bool m_DoneRunning;
    Coroutine* m_ContinueWhenFinished;
    Coroutine* m_WaitingFor;
    AsyncOperation* m_AsyncOperation;
    bool m_IsNested;

private:
    // Schedules the continuation as a delayed call on the behaviour, with a
    // reference already taken for it.
    void ScheduleContinue(float time, int mode);
};

// Whether the method returns System.Collections.IEnumerator.
bool IsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& classes);
