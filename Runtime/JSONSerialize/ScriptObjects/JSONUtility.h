#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

class JSONRead;
class JSONWrite;

// The engine side of the script class JsonUtility: script objects to JSON
// text and back, through their classes' JSON command queues. Every call
// builds its own reader or writer and frees it before returning; the queues
// are those of the class's script cache, on which the module holds a
// reference from the first call on, so that they are built once per class
// (until ReleaseScriptCaches). Main thread.
namespace JSONUtility
{
// Writes the serialized fields of `object` as the members of one JSON
// object into out (compact, or indented by four spaces). A null object
// leaves out unchanged.
void SerializeObject(ScriptingObjectPtr object, core::string& out, bool prettyPrint, uint32_t flags);
// A new object of `klass` (its constructor run) filled from `json`, which is
// parsed in place and so overwritten; null with `error` set when the text
// is refused ("JSON parse error: ..." or "JSON must represent an object
// type.") or no object can be made.
ScriptingObjectPtr DeserializeObject(core::string& json, ScriptingClassPtr klass, core::string& error, uint32_t flags);
// Fills `object` from `json` (parsed in place); members the text lacks leave
// their fields unchanged. False with `error` set when the text is refused.
bool DeserializeObjectOverwriting(core::string& json, ScriptingObjectPtr object, core::string& error, uint32_t flags);
// Lets go of the module's reference on every class's script cache; a cache
// nothing else holds is freed with its queues. Runs whenever the JSON
// traits are made (after every load of the assemblies) and at the module's
// clean-up.
void ReleaseScriptCaches();
// The classes whose script cache the module holds.
size_t GetHeldScriptCacheCount();
// The message of a parse error code (JsonUtility's own table; codes beyond
// it give "Unknown error.").
const char* GetParseErrorMessage(int code);
} // namespace JSONUtility

template<>
bool ShouldWarnOnSlowSerializationPath<JSONRead>();
template<>
bool ShouldWarnOnSlowSerializationPath<JSONWrite>();

// The engine-object reference as text: the int member "instanceID" (a
// missing member reads as instance ID 0).
template<class TransferFunction>
void TransferTextPPtr(PPtr<Object>& reference, TransferFunction& transfer)
{
    int instanceID = TransferFunction::IsWriting() ? reference.GetInstanceID() : 0;
    transfer.Transfer(instanceID, "instanceID");
    if (TransferFunction::IsReading())
        reference = instanceID;
}

// Creates the JSON reader's and writer's traits tables and registers them
// under transfer types 9 and 8, after releasing the script caches held for
// queues built from the earlier ones. Runs after every load of the
// assemblies.
void CreateJSONTransferFunctionScriptingTraits();
// The cache builder that stores a class's two JSON queues (9, then 8).
void WriteQueueForJSONTransferFunctionsIntoCache(ScriptingClassPtr klass, CachedSerializationData& cache,
                                                 bool& depthReported);
