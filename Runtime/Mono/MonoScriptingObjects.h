#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingRuntime.h"

// What the scripting host does with engine objects' managed wrappers.

namespace Scripting
{
// The instance ID of the native object attached to a managed engine object;
// 0 for null or a wrapper whose native object is gone.
int GetInstanceIDFor(ScriptingObjectPtr object);
// The managed wrapper of the object with that instance ID: none for 0;
// the object is found among the live ones or loaded through the persistent
// manager (none when neither has it); a wrapper is made on first use, of
// the script class named after the native type in namespace "KavexEngine"
// (KavexEngine.Object when the core module has no such class).
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
// The engine type a script class stands for: the class, or its nearest
// parent, that derives from KavexEngine.Object and is named after an engine
// type. Null for null and for classes outside KavexEngine.Object.
const Kavex::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass);
} // namespace Scripting

// Instruction flag: the reference is resolved from a loading thread, under
// the object-creation lock, from live or preallocated objects only.
enum : uint32_t
{
    kThreadedSerializationInstructionFlag = 0x800000
};

// The managed object standing for the engine object `instanceID`. The class
// and the wrapper data are not consulted (callers check the class).
ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, ScriptingClassPtr klass, void* nullWrapperData,
                                            uint32_t transferInstructionFlags);
