#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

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
// The script class that represents a native type: the class of that name in
// namespace KavexEngine of the engine assemblies; null when there is none.
// Least form of the scripting manager's map of native types.
ScriptingClassPtr TypeToScriptingType(const Kavex::Type* type);
// The object's managed wrapper, made on first use; null for null.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Ties a new managed wrapper to its engine object: the wrapper holds the
// object's pointer and the object a handle of the wrapper. Least form of
// the engine object services.
void ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
} // namespace Scripting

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
