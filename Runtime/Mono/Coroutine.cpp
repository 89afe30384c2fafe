#include "Runtime/Mono/Coroutine.h"

#include <cmath>
#include <cstring>

#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Only the main thread makes and frees records; the count is read by tests
// on that thread too, but kept atomic so a stray reader sees a whole value.
volatile int32_t s_LiveCoroutines = 0;

const int kContinueNextFrameMode = DelayedCallManager::kDelayedCallFrame | DelayedCallManager::kDelayedCallNextFrame;

// The pointer-sized first field after the object header of the managed
// Coroutine and AsyncOperation, the float of WaitForSeconds.
template<class T>
T& FirstField(ScriptingObjectPtr object)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize);
}

bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr expected)
{
    return expected != nullptr && (klass == expected || scripting_class_is_subclass_of(klass, expected));
}

int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

#define KAVEX_COROUTINE_LOG(message, flags, object) \
    DebugStringToFile(message, 0, __FILE__, __LINE__, flags, InstanceIDOf(object))

void DeleteCoroutine(Coroutine* coroutine)
{
    KAVEX_DELETE(coroutine, kMemMono);
}

void CleanupCoroutineGCJob(void* coroutine)
{
    Coroutine::CleanupCoroutineGC(coroutine);
}
} // namespace

Coroutine::Coroutine()
    : m_Behaviour(nullptr), m_RefCount(0), m_IsReferencedByScript(0), m_DoneRunning(false),
      m_ContinueWhenFinished(nullptr), m_WaitingFor(nullptr), m_AsyncOperation(nullptr), m_IsNested(false)
{
    Kavex::atomic_retain(&s_LiveCoroutines);
}

Coroutine::~Coroutine()
{
    Kavex::atomic_release(&s_LiveCoroutines);
}

int Coroutine::GetLiveCount()
{
    return Kavex::atomic_load_explicit(&s_LiveCoroutines, Kavex::memory_order_relaxed);
}

bool IsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& classes)
{
    if (!method || classes.iEnumerator == nullptr)
        return false;
    return scripting_type_get_class_or_element_class(scripting_method_get_returntype(method)) == classes.iEnumerator;
}

// --- Stepping ----------------------------------------------------------------------

bool Coroutine::Run(bool* threw)
{
    ++m_RefCount;
    ScriptingExceptionPtr exception = nullptr;
    const bool moved = InvokeMoveNext(&exception);

    const int count = m_RefCount;
    CleanupCoroutine(this);
    if (count == 1)
        return false;

    if (threw != nullptr)
        *threw = exception != nullptr;
    if (exception != nullptr)
        return true;

    if (moved)
    {
        if (m_Behaviour != nullptr)
            ProcessCoroutineCurrent();
        return true;
    }

    if (Coroutine* waiter = m_ContinueWhenFinished)
    {
        m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            m_DoneRunning = true;
            waiter->Run();
        }
        CleanupCoroutine(waiter);
    }
    return true;
}

bool Coroutine::InvokeMoveNext(ScriptingExceptionPtr* exception)
{
    bool result = false;
    ScriptingInvocation invocation(GetCoreScriptingClasses().invokeMoveNext);
    invocation.AddObject(m_EnumeratorHandle.Resolve());
    invocation.AddIntPtr(&result);
    invocation.logInstanceID = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    invocation.profilerClass = m_Behaviour != nullptr ? m_Behaviour->GetClass() : nullptr;
    invocation.profilerMethod = m_MoveNextMethod;
    invocation.logException = true;
    invocation.Invoke(exception);
    return *exception == nullptr && result;
}

void Coroutine::ProcessCoroutineCurrent()
{
    ScriptingObjectPtr enumerator = m_EnumeratorHandle.Resolve();
    ScriptingInvocation invocation = scripting_class_is_valuetype(scripting_object_get_class(enumerator))
                                         ? ScriptingInvocation(scripting_object_unbox(enumerator), m_CurrentMethod)
                                         : ScriptingInvocation(enumerator, m_CurrentMethod);
    invocation.logInstanceID = m_Behaviour->GetInstanceID();
    invocation.profilerClass = m_Behaviour->GetClass();
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr current = invocation.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (current == nullptr)
    {
        ++m_RefCount;
        ScheduleContinue(0.0f, kContinueNextFrameMode);
        return;
    }
    HandleIEnumerableCurrentReturnValue(current);
}

void Coroutine::ScheduleContinue(float time, int mode)
{
    CallDelayed(ContinueCoroutine, PPtr<Object>(m_Behaviour), time, this, 0.0f, CleanupCoroutine, mode);
}

void Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = scripting_object_get_class(value);

    if (IsOfClass(klass, core.waitForSeconds))
    {
        ++m_RefCount;
        const float seconds = FirstField<float>(value);
        if (std::isnan(seconds))
            KAVEX_COROUTINE_LOG(
                "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                kLogFlagError, m_Behaviour);
        ScheduleContinue(seconds, kContinueNextFrameMode);
        return;
    }
    if (IsOfClass(klass, core.waitForFixedUpdate))
    {
        ++m_RefCount;
        ScheduleContinue(0.0f, DelayedCallManager::kDelayedCallFixedStep);
        return;
    }
    if (IsOfClass(klass, core.waitForEndOfFrame))
    {
        ++m_RefCount;
        ScheduleContinue(-1.0f, DelayedCallManager::kDelayedCallEndOfFrame);
        return;
    }
    if (IsOfClass(klass, GetCommonScriptingClasses().iEnumerator))
    {
        ++m_RefCount;
        Coroutine* nested = nullptr;
        if (!m_Behaviour->TryCreateAndRunCoroutine(value, ScriptingMethodPtr(), &nested))
        {
            // Not startable, or its first step threw: this one is not resumed.
            CleanupCoroutine(this);
            return;
        }
        if (nested == nullptr)
        {
            ScheduleContinue(0.0f, kContinueNextFrameMode);
            return;
        }
        nested->m_IsNested = true;
        nested->m_ContinueWhenFinished = this;
        m_IsNested = true;
        m_WaitingFor = nested;
        return;
    }
    if (IsOfClass(klass, core.coroutine))
    {
        Coroutine* awaited = FromManaged(value);
        if (awaited == nullptr)
        {
            ++m_RefCount;
            ScheduleContinue(0.0f, kContinueNextFrameMode);
            return;
        }
        if (awaited->m_DoneRunning)
        {
            Run();
            return;
        }
        if (awaited->m_ContinueWhenFinished != nullptr)
        {
            KAVEX_COROUTINE_LOG("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!",
                                kLogFlagLog, m_Behaviour);
            return;
        }
        ++m_RefCount;
        awaited->m_ContinueWhenFinished = this;
        m_WaitingFor = awaited;
        return;
    }
    if (IsOfClass(klass, core.asyncOperation))
    {
        if (AsyncOperation* operation = FirstField<AsyncOperation*>(value))
        {
            ++m_RefCount;
            if (operation->IsDone())
            {
                ScheduleContinue(0.0f, kContinueNextFrameMode);
                return;
            }
            if (operation->HasCoroutineCallback())
            {
                KAVEX_COROUTINE_LOG("This asynchronous operation is already being yielded from another "
                                    "coroutine. An asynchronous operation can only be yielded once.",
                                    kLogFlagError, m_Behaviour);
                ScheduleContinue(0.0f, kContinueNextFrameMode);
                return;
            }
            operation->SetCoroutineCallback(ContinueCoroutine, m_Behaviour, this, CleanupCoroutine);
            operation->Retain();
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            m_AsyncOperation = operation;
            return;
        }
    }
    ++m_RefCount;
    ScheduleContinue(0.0f, kContinueNextFrameMode);
}

// --- Delayed-call hooks ----------------------------------------------------------

CallObjectState Coroutine::ContinueCoroutine(Object* object, void* data)
{
    Coroutine* coroutine = static_cast<Coroutine*>(data);
    if (object != nullptr && object == coroutine->m_Behaviour)
        return coroutine->Run() ? kCallObjectDone : kCallObjectKeepUserData;
    KAVEX_COROUTINE_LOG("Coroutine continue failure", kLogFlagError, object);
    return kCallObjectDone;
}

CallObjectState Coroutine::CleanupCoroutine(void* data)
{
    Coroutine* coroutine = static_cast<Coroutine*>(data);
    if (--coroutine->m_RefCount > 0)
        return kCallObjectDone;

    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        if (waiter->m_WaitingFor == coroutine)
            waiter->m_WaitingFor = nullptr;
        CleanupCoroutine(waiter);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->unlink();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    coroutine->m_EnumeratorHandle.ReleaseAndClear();
    if (coroutine->m_IsReferencedByScript)
        return kCallObjectDone;
    DeleteCoroutine(coroutine);
    return kCallObjectKeepUserData;
}

void Coroutine::CleanupCoroutineGC(void* data)
{
    Coroutine* coroutine = static_cast<Coroutine*>(data);
    if (!coroutine->m_IsReferencedByScript)
        return;
    if (coroutine->m_RefCount == 0)
    {
        if (coroutine->IsInList())
        {
            ErrorString("coroutine->IsInList()");
            return;
        }
        DeleteCoroutine(coroutine);
        return;
    }
    coroutine->m_IsReferencedByScript = 0;
}

void Coroutine::ReleaseCoroutineFromScript(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (Thread::CurrentThreadIsMainThread())
    {
        CleanupCoroutineGC(coroutine);
        return;
    }
    // The finalizer thread: the record and the lists it may sit in belong to
    // the main thread.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJobInternal(CleanupCoroutineGCJob, coroutine);
}

// --- Matchers ----------------------------------------------------------------------

bool Coroutine::CompareCoroutineMethodName(void* callUserData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    return coroutine->m_StartMethod &&
           strcmp(scripting_method_get_name(coroutine->m_StartMethod), static_cast<const char*>(name)) == 0;
}

bool Coroutine::CompareCoroutineEnumerator(void* callUserData, void* enumerator)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    if (coroutine->m_EnumeratorHandle.Resolve() == enumerator)
        return true;
    return coroutine->m_IsNested && coroutine->m_ContinueWhenFinished != nullptr &&
           coroutine->m_ContinueWhenFinished->m_EnumeratorHandle.Resolve() == enumerator;
}

bool Coroutine::CompareCoroutineDirect(void* callUserData, void* searched)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    return coroutine == searched || (coroutine->m_IsNested && coroutine->m_ContinueWhenFinished == searched);
}

// --- Managed objects ---------------------------------------------------------------

ScriptingObjectPtr Coroutine::CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = scripting_object_new(GetCoreScriptingClasses().coroutine);
    coroutine->m_IsReferencedByScript = 1;
    FirstField<Coroutine*>(managed) = coroutine;
    return managed;
}

Coroutine* Coroutine::FromManaged(ScriptingObjectPtr managed)
{
    return managed != nullptr ? FirstField<Coroutine*>(managed) : nullptr;
}

void Coroutine::ClearManaged(ScriptingObjectPtr managed)
{
    if (managed != nullptr)
        FirstField<Coroutine*>(managed) = nullptr;
}
