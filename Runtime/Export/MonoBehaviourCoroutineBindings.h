#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Coroutine's release call, which the managed Coroutine's finalizer makes
// on the runtime's finalizer thread. MonoBehaviour's coroutine calls are in
// its own group (ExportMonoBehaviourBindings).

// "KavexEngine.Coroutine::ReleaseCoroutine": the managed Coroutine lets go
// of its record; the release itself runs on the main thread. No thread
// check.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportMonoBehaviourCoroutineBindings();
