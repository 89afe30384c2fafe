// KavexEngine.MonoBehaviour's internal calls: delayed invocation, coroutines,
// the GUI-layout flag and the script class name. Main thread only, except
// the constructor (script objects are also constructed on the loading
// thread).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
const char kCoroutineStartRefused[] = "Coroutines can only be started from a MonoBehaviour";
const char kCoroutineStopRefused[] = "Coroutines can only be stopped on a MonoBehaviour";

// The coroutine calls' self: the empty NullReferenceException for a null or
// destroyed wrapper, an ArgumentException for an object that is no script
// behaviour (or has no instance ID).
MonoBehaviour& CoroutineOwnerOrRaise(ScriptingObjectPtr self, const char* refusal)
{
    Object& object = Bindings::GetSelfOrRaise<Object>(self);
    MonoBehaviour* behaviour = object.GetInstanceID() != 0 ? dynamic_pptr_cast<MonoBehaviour*>(&object) : nullptr;
    if (behaviour == nullptr)
        Scripting::RaiseArgumentException("%s", refusal);
    return *behaviour;
}
} // namespace

// Runs from the script object's constructor, on any thread: nothing to do.
void MonoBehaviour_CUSTOM_MonoBehaviour(ScriptingObjectPtr) {}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Internal_CancelInvokeAll");
    CancelInvoke(Bindings::GetSelfOrRaise<MonoBehaviour>(self));
}

unsigned char MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("Internal_IsInvokingAll");
    return IsInvoking(Bindings::GetSelfOrRaise<MonoBehaviour>(self)) ? 1 : 0;
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    ThreadAndSerializationSafeCheck("Invoke");
    MonoBehaviour& behaviour = Bindings::GetSelfOrRaise<MonoBehaviour>(self);
    ICallString name(methodName);
    InvokeDelayed(behaviour, name, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time,
                                          float repeatRate)
{
    ThreadAndSerializationSafeCheck("InvokeRepeating");
    MonoBehaviour& behaviour = Bindings::GetSelfOrRaise<MonoBehaviour>(self);
    ICallString name(methodName);
    InvokeDelayed(behaviour, name, time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("CancelInvoke");
    MonoBehaviour& behaviour = Bindings::GetSelfOrRaise<MonoBehaviour>(self);
    ICallString name(methodName);
    CancelInvoke(behaviour, name);
}

unsigned char MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("IsInvoking");
    MonoBehaviour& behaviour = Bindings::GetSelfOrRaise<MonoBehaviour>(self);
    ICallString name(methodName);
    return IsInvoking(behaviour, name) ? 1 : 0;
}

// The coroutine calls test their argument first, then the self object.
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto_Internal(ScriptingObjectPtr self,
                                                                     ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StartCoroutine_Auto_Internal");
    Scripting::RaiseIfNull(routine);
    return CoroutineOwnerOrRaise(self, kCoroutineStartRefused).StartCoroutineManaged2(routine);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value)
{
    ThreadAndSerializationSafeCheck("StartCoroutine");
    Scripting::RaiseIfNull(methodName);
    MonoBehaviour& behaviour = CoroutineOwnerOrRaise(self, kCoroutineStartRefused);
    const core::string name = MonoStringToCpp(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("StopCoroutine");
    MonoBehaviour& behaviour = Bindings::GetSelfOrRaise<MonoBehaviour>(self);
    const core::string name = ICallString(methodName).ToUTF8();
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StopCoroutineViaEnumerator_Auto");
    Scripting::RaiseIfNull(routine);
    CoroutineOwnerOrRaise(self, kCoroutineStopRefused).StopCoroutineFromEnumeratorManaged(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StopCoroutine_Auto");
    Coroutine* coroutine = routine != nullptr ? Coroutine::FromManaged(routine) : nullptr;
    Scripting::RaiseIfNull(coroutine);
    CoroutineOwnerOrRaise(self, kCoroutineStopRefused).StopCoroutineManaged(coroutine);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("StopAllCoroutines");
    Bindings::GetSelfOrRaise<MonoBehaviour>(self).StopAllCoroutines();
}

unsigned char MonoBehaviour_Get_Custom_PropUseGUILayout(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_useGUILayout");
    return Bindings::GetSelfOrRaise<MonoBehaviour>(self).GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_useGUILayout");
    Bindings::GetSelfOrRaise<MonoBehaviour>(self).SetUseGUILayout(Bindings::FromScriptBool(value));
}

ScriptingStringPtr MonoBehaviour_CUSTOM_GetScriptClassName(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetScriptClassName");
    return scripting_string_new(Bindings::GetSelfOrRaise<MonoBehaviour>(self).GetScriptClassName());
}

void ExportMonoBehaviourBindings()
{
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::.ctor", &MonoBehaviour_CUSTOM_MonoBehaviour);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Internal_CancelInvokeAll",
                                  &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Internal_IsInvokingAll",
                                  &MonoBehaviour_CUSTOM_Internal_IsInvokingAll);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CUSTOM_CancelInvoke);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_CUSTOM_IsInvoking);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StartCoroutine_Auto_Internal",
                                  &MonoBehaviour_CUSTOM_StartCoroutine_Auto_Internal);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                                  &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutine_Auto",
                                  &MonoBehaviour_CUSTOM_StopCoroutine_Auto);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopAllCoroutines",
                                  &MonoBehaviour_CUSTOM_StopAllCoroutines);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::get_useGUILayout",
                                  &MonoBehaviour_Get_Custom_PropUseGUILayout);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::set_useGUILayout",
                                  &MonoBehaviour_Set_Custom_PropUseGUILayout);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::GetScriptClassName",
                                  &MonoBehaviour_CUSTOM_GetScriptClassName);
}
