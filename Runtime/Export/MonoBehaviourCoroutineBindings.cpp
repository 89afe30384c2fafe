#include "Runtime/Export/MonoBehaviourCoroutineBindings.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
MonoBehaviour* BehaviourOf(ScriptingObjectPtr self)
{
    Object* native = self != nullptr ? Scripting::GetCachedPtrFromScriptingWrapper(self) : nullptr;
    return native != nullptr ? dynamic_pptr_cast<MonoBehaviour*>(native) : nullptr;
}

// Raises (and does not return) for a target that is not a script component.
MonoBehaviour& BehaviourOrRaise(ScriptingObjectPtr self, const char* message)
{
    MonoBehaviour* behaviour = BehaviourOf(self);
    if (behaviour == nullptr)
        Scripting::RaiseMonoException("%s", message);
    return *behaviour;
}

const char* const kStartRefused = "Coroutines can only be started from a MonoBehaviour";
const char* const kStopRefused = "Coroutines can only be stopped on a MonoBehaviour";
} // namespace

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value)
{
    ThreadAndSerializationSafeCheck("StartCoroutine");
    MonoBehaviour& behaviour = BehaviourOrRaise(self, kStartRefused);
    if (methodName == nullptr)
        Scripting::RaiseArgumentNullException("methodName");
    const core::string name = MonoStringToCpp(methodName);
    return behaviour.StartCoroutineManaged(name.c_str(), value);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto_Internal(ScriptingObjectPtr self,
                                                                     ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StartCoroutine");
    MonoBehaviour& behaviour = BehaviourOrRaise(self, kStartRefused);
    if (routine == nullptr)
        Scripting::RaiseArgumentNullException("routine");
    return behaviour.StartCoroutineManaged2(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    ThreadAndSerializationSafeCheck("StopCoroutine");
    MonoBehaviour* behaviour = BehaviourOf(self);
    if (behaviour == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    if (methodName == nullptr)
        return;
    const core::string name = MonoStringToCpp(methodName);
    behaviour->StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StopCoroutine");
    BehaviourOrRaise(self, kStopRefused).StopCoroutineFromEnumeratorManaged(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ThreadAndSerializationSafeCheck("StopCoroutine");
    BehaviourOrRaise(self, kStopRefused).StopCoroutineManaged(Coroutine::FromManaged(routine));
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("StopAllCoroutines");
    MonoBehaviour* behaviour = BehaviourOf(self);
    if (behaviour == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    behaviour->StopAllCoroutines();
}

void ExportMonoBehaviourCoroutineBindings()
{
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StartCoroutine_Auto_Internal",
                                  &MonoBehaviour_CUSTOM_StartCoroutine_Auto_Internal);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                                  &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopCoroutine_Auto",
                                  &MonoBehaviour_CUSTOM_StopCoroutine_Auto);
    RegisterScriptingInternalCall("KavexEngine.MonoBehaviour::StopAllCoroutines",
                                  &MonoBehaviour_CUSTOM_StopAllCoroutines);
}
