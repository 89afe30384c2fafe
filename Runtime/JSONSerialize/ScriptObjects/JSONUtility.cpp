#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptingTransferHandlers.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptBinding.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// Instruction flag every JsonUtility transfer carries.
const uint32_t kJsonUtilityInstructionFlag = 0x4000;

void DestroyReader(JSONRead* reader)
{
    KAVEX_DELETE(reader, kMemTempAlloc);
}

// A reader over `text` parsed in place, its current node the root object;
// null with error set when the text is refused.
JSONRead* CreateReaderFromString(char* text, core::string& error, uint32_t flags)
{
    JSONRead* reader = KAVEX_NEW(JSONRead, kMemTempAlloc)(text, flags | kJsonUtilityInstructionFlag, kMemDefault, true);
    if (reader->HasParseError())
    {
        error = Format("JSON parse error: %s", JSONUtility::GetParseErrorMessage(reader->GetParseErrorCode()));
        DestroyReader(reader);
        return nullptr;
    }
    if (!reader->GetRoot().IsObject())
    {
        error = "JSON must represent an object type.";
        DestroyReader(reader);
        return nullptr;
    }
    reader->SetCurrentNode(&reader->GetRoot());
    return reader;
}

// The script cache of every class JsonUtility has transferred, with one
// reference of this module's, so that the class's command queues, which
// hang on its script cache as they do for a script component, are built on
// the first call and reused by the next ones. A class a component is bound
// to shares the component's cache. Queues are built from the transfer
// traits and the classes of one load of the assemblies: the references go
// whenever the JSON traits are made anew (after every load of the
// assemblies, see CreateJSONTransferFunctionScriptingTraits), and a cache
// nothing else holds goes with its queues. Main thread.
typedef std::map<ScriptingClassPtr, MonoScriptCache*> JSONScriptCacheMap;

JSONScriptCacheMap& HeldScriptCaches()
{
    static JSONScriptCacheMap caches;
    return caches;
}

const MonoScriptCache* ScriptCacheForJSON(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    JSONScriptCacheMap& caches = HeldScriptCaches();
    JSONScriptCacheMap::const_iterator found = caches.find(klass);
    if (found != caches.end())
        return found->second;
    MonoScriptCache* cache = AcquireScriptCacheForBinding(klass, nullptr, nullptr);
    if (cache != nullptr)
        caches[klass] = cache;
    return cache;
}
} // namespace

template<>
TransferRequestSignature TransferRequestSignature::For<JSONRead>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeJSONRead);
}

template<>
TransferRequestSignature TransferRequestSignature::For<JSONWrite>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeJSONWrite);
}

// The JSON module keeps no allocation root of its own for the scripting
// domain, so there is none to make current here.
template<class TransferFunction>
void TransferScriptingObject(TransferFunction& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* cache)
{
    RunScriptingObjectQueue(&transfer, TransferRequestSignature::For<TransferFunction>(transfer.GetFlags()), object,
                            klass, cache);
}

template void TransferScriptingObject<JSONRead>(JSONRead&, ScriptingObjectPtr, ScriptingClassPtr,
                                                const MonoScriptCache*);
template void TransferScriptingObject<JSONWrite>(JSONWrite&, ScriptingObjectPtr, ScriptingClassPtr,
                                                 const MonoScriptCache*);

template<>
bool ShouldWarnOnSlowSerializationPath<JSONRead>()
{
    return false;
}

template<>
bool ShouldWarnOnSlowSerializationPath<JSONWrite>()
{
    return false;
}

namespace JSONUtility
{
const char* GetParseErrorMessage(int code)
{
    // The reader's table: JsonUtility reports in the same words.
    return GetJSONParseErrorMessage(code);
}

void SerializeObject(ScriptingObjectPtr object, core::string& out, bool prettyPrint, uint32_t flags)
{
    if (object == nullptr)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(object);
    JSONWrite writer(flags | kJsonUtilityInstructionFlag);
    TransferScriptingObject(writer, object, klass, ScriptCacheForJSON(klass));
    writer.OutputToString(out, prettyPrint);
}

ScriptingObjectPtr DeserializeObject(core::string& json, ScriptingClassPtr klass, core::string& error, uint32_t flags)
{
    JSONRead* reader = CreateReaderFromString(json.begin(), error, flags);
    if (reader == nullptr)
        return nullptr;
    ScriptingObjectPtr object = CreateScriptingObjectLogConstructorException(klass);
    // No object of the class can be made (none given, abstract): nothing is
    // read, and the error text stays empty.
    if (object != nullptr)
        TransferScriptingObject(*reader, object, klass, ScriptCacheForJSON(klass));
    DestroyReader(reader);
    return object;
}

bool DeserializeObjectOverwriting(core::string& json, ScriptingObjectPtr object, core::string& error, uint32_t flags)
{
    ScriptingClassPtr klass = scripting_object_get_class(object);
    JSONRead* reader = CreateReaderFromString(json.begin(), error, flags);
    if (reader == nullptr)
        return false;
    if (object != nullptr)
        TransferScriptingObject(*reader, object, klass, ScriptCacheForJSON(klass));
    DestroyReader(reader);
    return true;
}

void ReleaseScriptCaches()
{
    JSONScriptCacheMap held;
    held.swap(HeldScriptCaches());
    for (const JSONScriptCacheMap::value_type& entry : held)
        entry.second->Release();
}

size_t GetHeldScriptCacheCount()
{
    return HeldScriptCaches().size();
}
} // namespace JSONUtility

void CreateJSONTransferFunctionScriptingTraits()
{
    // New traits: the queues built from the old ones, for classes that may
    // be gone with the assemblies they came from, are let go.
    JSONUtility::ReleaseScriptCaches();
    TransferFunctionScriptingTraits* reading = KAVEX_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsFor<JSONRead>(*reading);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeJSONRead, reading);
    TransferFunctionScriptingTraits* writing = KAVEX_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsFor<JSONWrite>(*writing);
    AddTransferFunctionScriptingTraitsToCache(kTransferTypeJSONWrite, writing);
}

void WriteQueueForJSONTransferFunctionsIntoCache(ScriptingClassPtr klass, CachedSerializationData& cache,
                                                 bool& depthWarningGiven)
{
    WriteQueueForTransferSignatureIntoCache(TransferRequestSignature(kTransferTypeJSONRead), klass, cache,
                                            depthWarningGiven);
    WriteQueueForTransferSignatureIntoCache(TransferRequestSignature(kTransferTypeJSONWrite), klass, cache,
                                            depthWarningGiven);
}
