#include "Runtime/Mono/MonoBehaviourInvoke.h"

#include <cstring>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingString.h"

namespace
{
const int kInvokeMode = DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame;

// A runtime-allocated UTF-8 copy of the name; null for no string. Freed
// with mono_kavex_g_free.
char* CopyMethodName(ICallString& methodName)
{
    return methodName.IsNull() ? nullptr : mono_string_to_utf8(methodName.GetScriptingString());
}
} // namespace

void InvokeDelayed(MonoBehaviour& behaviour, ICallString& methodName, float time, float repeatRate)
{
    // Written so that NaN fails too.
    if (!(repeatRate == 0.0f || repeatRate > 0.00001f))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    char* name = CopyMethodName(methodName);
    CallDelayed(ForwardInvokeDelayed, PPtr<Object>(&behaviour), time, name, repeatRate, ForwardInvokeDelayedCleanup,
                kInvokeMode);
}

CallObjectState ForwardInvokeDelayed(Object* object, void* methodName)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (methodName != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(methodName));
    return kCallObjectDone;
}

CallObjectState ForwardInvokeDelayedCleanup(void* methodName)
{
    if (methodName != nullptr)
        mono_kavex_g_free(methodName);
    return kCallObjectKeepUserData;
}

bool ShouldCancelInvoke(void* a, void* b)
{
    // A request made with no name matches only a query with none.
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

void CancelInvoke(MonoBehaviour& behaviour, ICallString& methodName)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    char* name = CopyMethodName(methodName);
    manager->CancelCallDelayed(PPtr<Object>(&behaviour), ForwardInvokeDelayed, ShouldCancelInvoke, name);
    ForwardInvokeDelayedCleanup(name);
}

void CancelInvoke(MonoBehaviour& behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(PPtr<Object>(&behaviour), ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr &&
           manager->HasDelayedCall(PPtr<Object>(&behaviour), ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, ICallString& methodName)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return false;
    char* name = CopyMethodName(methodName);
    const bool invoking =
        manager->HasDelayedCall(PPtr<Object>(&behaviour), ForwardInvokeDelayed, ShouldCancelInvoke, name);
    ForwardInvokeDelayedCleanup(name);
    return invoking;
}
