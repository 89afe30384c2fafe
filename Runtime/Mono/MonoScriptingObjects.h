#pragma once

#include <cstdint>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The backend halves of engine objects' managed wrappers; the engine object
// services themselves are in Runtime/Scripting/Scripting.h.

// Instruction flag: the reference is resolved from a loading thread, under
// the object-creation lock, from live or preallocated objects only.
enum : uint32_t
{
    kThreadedSerializationInstructionFlag = 0x800000
};

// New managed wrappers of an engine object, of class `klass`: tied to the
// object before any constructor runs, so a constructor sees its object.
ScriptingObjectPtr scripting_kavex_engine_object_new(ScriptingClassPtr klass, Object* native);
ScriptingObjectPtr scripting_kavex_engine_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                                    Object* native,
                                                                                    ScriptingExceptionPtr* exception);

// The managed object standing for the engine object `instanceID`. The class
// and the wrapper data are not consulted (callers check the class).
ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, ScriptingClassPtr klass, void* nullWrapperData,
                                            uint32_t transferInstructionFlags);
