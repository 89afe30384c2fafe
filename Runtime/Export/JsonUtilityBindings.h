#pragma once

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"

// The internal calls of the script class JsonUtility, and the JSON module's
// registration with the module manager.
//
// The three calls are thread-safe: they touch only the objects and texts
// they are given and the script class information, so they make no
// main-thread check. Failures raise into the script and do not return.

enum
{
    // A reader's error text is copied into a buffer of this size (longer
    // text is cut) before it is raised.
    kJsonUtilityErrorBufferSize = 5120
};

// "KavexEngine.JsonUtility::ToJson": the object's serialized fields as JSON
// text; "" for null. Engine objects other than script behaviours and script
// objects raise ArgumentException "JsonUtility.ToJson does not support
// engine types.".
ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, unsigned char prettyPrint);
// "KavexEngine.JsonUtility::FromJson": a new object of the System.Type's
// class from the text; null for a null or empty text (the type is not
// looked at). A null type raises ArgumentNullException "type"; an abstract
// class or an engine class raises ArgumentException "Cannot deserialize
// JSON to new instances of type '<name>.'"; a refused text raises
// ArgumentException with the reader's reason.
ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ScriptingStringPtr json, ScriptingSystemTypeObjectPtr type);
// "KavexEngine.JsonUtility::FromJsonOverwrite": fills the object from the
// text; a null or empty text does nothing. A null object raises
// ArgumentNullException "objectToOverwrite"; an engine object (other than
// script behaviours and script objects) raises ArgumentException "Engine
// types cannot be overwritten from JSON outside of the Editor.".
void JsonUtility_CUSTOM_FromJsonOverwrite(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite);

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
