// Starting and stopping a script behaviour's coroutines. The records and
// their stepping are in Coroutine.cpp; here they join and leave the
// behaviour's m_ActiveCoroutines and its pending delayed calls.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// Takes the record off the behaviour: a step that is running ends without
// looking at its value, and the reference of a wait on another coroutine
// or on an operation goes with the wait. A record waiting on a delayed call
// keeps its reference there (its cancellation releases it); a running one
// belongs to whoever runs it.
void DetachCoroutine(Coroutine& coroutine)
{
    coroutine.unlink();
    coroutine.m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine.m_WaitingFor)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine.m_WaitingFor = nullptr;
        Coroutine::CleanupCoroutine(&coroutine);
    }
    else if (coroutine.m_AsyncOperation != nullptr && coroutine.m_AsyncOperation->HasCoroutineCallback())
    {
        // Only a hook still pending holds a reference: one that already
        // fired released it, and a pending one must not fire on a record
        // whose reference is gone.
        coroutine.m_AsyncOperation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        Coroutine::CleanupCoroutine(&coroutine);
    }
}
} // namespace

bool MonoBehaviour::TryCreateAndRunCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod,
                                             Coroutine** out)
{
    *out = nullptr;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = scripting_object_get_virtual_method(enumerator, classes.iEnumerator_MoveNext);
    ScriptingMethodPtr current = scripting_object_get_virtual_method(enumerator, classes.iEnumerator_Current);
    if (!moveNext || !current)
    {
        const core::string message =
            startMethod ? Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(startMethod))
                        : core::string("Coroutine couldn't be started!");
        DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagLog, GetInstanceID());
        return false;
    }

    Coroutine* coroutine = KAVEX_NEW(Coroutine, kMemMono)();
    coroutine->m_EnumeratorHandle.AcquireStrong(enumerator);
    coroutine->m_StartMethod = startMethod;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_Behaviour = this;
    coroutine->m_RefCount = 1;
    *out = coroutine;
    m_ActiveCoroutines.push_back(*coroutine);

    bool threw = false;
    coroutine->Run(&threw);
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    if (count > 1)
        return true;
    *out = nullptr;
    return !threw;
}

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod)
{
    Coroutine* coroutine = nullptr;
    TryCreateAndRunCoroutine(enumerator, startMethod, &coroutine);
    return coroutine;
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returnValue)
{
    if (returnValue == nullptr || !IsCoroutine(method, GetCommonScriptingClasses()))
        return nullptr;
    return CreateCoroutine(returnValue, method);
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    if (!IsGameObjectActive())
    {
        DebugStringToFile(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
            0, __FILE__, __LINE__, kLogFlagError, GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method =
        GetInstance() != nullptr
            ? Scripting::GetMethodWithSearchOptions(GetClass(), name, ScriptingMethodFiltering::kInstanceMethodsOnly)
            : ScriptingMethodPtr();
    if (!method)
    {
        DebugStringToFile(Format("Coroutine '%s' couldn't be started!", name), 0, __FILE__, __LINE__, kLogFlagError,
                          GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return Coroutine::CreateManagedCoroutine(StartCoroutine(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive())
    {
        DebugStringToFile(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), 0,
            __FILE__, __LINE__, kLogFlagError, GetInstanceID());
        return nullptr;
    }
    return Coroutine::CreateManagedCoroutine(CreateCoroutine(enumerator, ScriptingMethodPtr()));
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(this, Coroutine::ContinueCoroutine, Coroutine::CompareCoroutineMethodName,
                                   const_cast<char*>(name));
    for (List<Coroutine>::iterator it = m_ActiveCoroutines.begin(); it != m_ActiveCoroutines.end(); ++it)
    {
        if (Coroutine::CompareCoroutineMethodName(&*it, const_cast<char*>(name)))
        {
            DetachCoroutine(*it);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(this, Coroutine::ContinueCoroutine, Coroutine::CompareCoroutineEnumerator,
                                   enumerator);
    for (List<Coroutine>::iterator it = m_ActiveCoroutines.begin(); it != m_ActiveCoroutines.end(); ++it)
    {
        if (it->GetEnumerator() == enumerator)
        {
            DetachCoroutine(*it);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(this, Coroutine::ContinueCoroutine, Coroutine::CompareCoroutineDirect, coroutine);
    // The record may have finished or have been stopped already: only one of
    // this behaviour's list is detached.
    for (List<Coroutine>::iterator it = m_ActiveCoroutines.begin(); it != m_ActiveCoroutines.end(); ++it)
    {
        if (&*it == coroutine)
        {
            DetachCoroutine(*it);
            return;
        }
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed2(this, Coroutine::ContinueCoroutine, Coroutine::ContinueCoroutine);
    while (!m_ActiveCoroutines.empty())
        DetachCoroutine(*m_ActiveCoroutines.begin());
}

void MonoBehaviour::ForgetActiveCoroutines()
{
    for (List<Coroutine>::iterator it = m_ActiveCoroutines.begin(); it != m_ActiveCoroutines.end(); ++it)
        it->m_Behaviour = nullptr;
    m_ActiveCoroutines.clear();
}
