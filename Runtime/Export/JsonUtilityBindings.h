#pragma once

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"

// The internal calls of the script class JsonUtility, and the JSON module's
// registration with the module manager.
//
// Calling convention of the least host: the script's arguments, then the
// slot that receives an exception the call raises (the host rethrows it).

// "KavexEngine.JsonUtility::ToJson": the object's serialized fields as JSON
// text; "" for null. Engine objects other than script behaviours and script
// objects are refused with an argument exception.
ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, bool prettyPrint,
                                             ScriptingExceptionPtr* exception);
// "KavexEngine.JsonUtility::FromJson": a new object of `klass` from the text;
// a refused text raises an argument exception with the reason.
ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ScriptingStringPtr json, ScriptingClassPtr klass,
                                               ScriptingExceptionPtr* exception);
// "KavexEngine.JsonUtility::FromJsonOverwrite": fills `object` from the text.
void JsonUtility_CUSTOM_FromJsonOverwrite(ScriptingStringPtr json, ScriptingObjectPtr object,
                                          ScriptingExceptionPtr* exception);

// Registers the three calls above.
void ExportJsonUtilityBindings();

// Adds the module's callbacks to the module manager's internal-call,
// initialisation and clean-up lists. The player's fixed module list
// (RegisterStaticallyLinkedModules) is to call it in its place.
extern "C" void RegisterModule_JSONSerialize();
// Internal-call stage: ExportJsonUtilityBindings.
void RegisterModuleICalls_JSONSerialize();
// Creates the JSON traits after every assembly load, and stores classes'
// JSON queues in their caches.
void InitializeModule_JSONSerialize();
// Undoes InitializeModule_JSONSerialize.
void CleanupModule_JSONSerialize();
