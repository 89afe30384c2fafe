#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;

// KavexEngine.AsyncOperation's internal calls, and the hand-over of a native
// operation to a script.
//
// Ownership: a managed operation (AsyncOperation or a class derived from
// it) owns one reference of the native operation in its first field. Its
// release, InternalDestroy (from Dispose-like code or from the finalizer),
// swaps the field to null first, so a second release finds nothing; a
// release from any thread but the main one is carried to the main thread,
// because the last reference may run a destructor that takes the operation
// out of engine lists (the bundle manager's, the preload manager's).

// A new managed object of `klass` (no constructor run) that takes over the
// caller's reference of `operation`. Null, with the reference released, when
// the class is missing; null for a null operation. Main thread.
ScriptingObjectPtr CreateScriptingAsyncOperation(ScriptingClassPtr klass, AsyncOperation* operation);

// The native operation in a managed operation's first field, null for a
// null object.
AsyncOperation* GetNativeAsyncOperation(ScriptingObjectPtr managed);
