#include "Runtime/Export/MonoBehaviourInvokeBindings.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
// The wrapper's native behaviour; raises a NullReferenceException (and does
// not return) when there is none.
MonoBehaviour& NativeBehaviourOf(ScriptingObjectPtr self)
{
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(self);
    MonoBehaviour* behaviour = native != nullptr ? dynamic_pptr_cast<MonoBehaviour*>(native) : nullptr;
    if (behaviour == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *behaviour;
}
} // namespace

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    ThreadAndSerializationSafeCheck("Invoke");
    ICallString name(methodName);
    InvokeDelayed(NativeBehaviourOf(self), name, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time,
                                          float repeatRate)
{
    ThreadAndSerializationSafeCheck("InvokeRepeating");
    ICallString name(methodName);
    InvokeDelayed(NativeBehaviourOf(self), name, time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("CancelInvoke");
    ICallString name(methodName);
    CancelInvoke(NativeBehaviourOf(self), name);
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Internal_CancelInvokeAll");
    CancelInvoke(NativeBehaviourOf(self));
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("IsInvoking");
    ICallString name(methodName);
    return IsInvoking(NativeBehaviourOf(self), name);
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Internal_IsInvokingAll");
    return IsInvoking(NativeBehaviourOf(self));
}

void ExportMonoBehaviourInvokeBindings()
{
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CUSTOM_CancelInvoke);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Internal_CancelInvokeAll",
                                  &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_CUSTOM_IsInvoking);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Internal_IsInvokingAll",
                                  &MonoBehaviour_CUSTOM_Internal_IsInvokingAll);
}
