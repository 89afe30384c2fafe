#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// ScriptableObject's internal calls that create scriptable objects. Main
// thread; each call but the constructor's runs the thread and
// serialization check under its script-side name first.

// "KavexEngine.ScriptableObject::Internal_CreateScriptableObject": the
// managed constructor's call; no check here, the service makes its own.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
// "KavexEngine.ScriptableObject::CreateInstance" (by class name) and
// "CreateInstanceFromType".
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportScriptingObjectBindings();
