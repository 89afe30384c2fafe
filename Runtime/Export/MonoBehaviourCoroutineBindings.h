#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the script classes MonoBehaviour and Coroutine that
// start and stop coroutines. Each MonoBehaviour call runs the thread and
// serialization safety check first under the name scripts know it by. Main
// thread, except Coroutine::ReleaseCoroutine, which the managed Coroutine's
// finalizer makes on the runtime's finalizer thread.

// "KavexEngine.MonoBehaviour::StartCoroutine": the instance method of that
// name called with the value, its enumerator run as a coroutine; a managed
// Coroutine while it runs, else null.
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                       ScriptingObjectPtr value);
// "KavexEngine.MonoBehaviour::StartCoroutine_Auto_Internal": the enumerator
// run as a coroutine.
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto_Internal(ScriptingObjectPtr self,
                                                                     ScriptingObjectPtr routine);
// "KavexEngine.MonoBehaviour::StopCoroutine": the coroutines started by that
// method name.
void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName);
// "KavexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto".
void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
// "KavexEngine.MonoBehaviour::StopCoroutine_Auto": by the managed Coroutine.
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine);
// "KavexEngine.MonoBehaviour::StopAllCoroutines".
void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportMonoBehaviourCoroutineBindings();
