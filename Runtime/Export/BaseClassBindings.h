#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The base-class group: KavexEngine.SystemInfo's facts about the machine and
// the graphics device, Coroutine's release and ScriptableObject's creation.
// ExportBaseClassBindings registers its 55 calls from the name/function
// table s_BaseClass_IcallNames.
//
// Every call runs the thread and serialization check under its script
// member name first, except two: Coroutine::ReleaseCoroutine, which the
// finalizer thread calls, and ScriptableObject::Internal_CreateScriptableObject,
// whose service makes its own check.

// "KavexEngine.Coroutine::ReleaseCoroutine": the managed Coroutine lets go
// of its native record (any thread; the record is freed on the main
// thread, and only once it no longer runs).
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);

// "KavexEngine.ScriptableObject::Internal_CreateScriptableObject": the
// managed constructor's call; an object made with `new` gets its native
// object (with a warning), one made by the engine already has it.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self);
// "KavexEngine.ScriptableObject::CreateInstance" (by class name; an unknown
// or unfit class logs its error and gives null) and "CreateInstanceFromType"
// (null for a null type).
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className);
ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type);
