#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;
class MonoScriptCache;
class Object;
class SafeBinaryRead;
class GenerateTypeTreeTransfer;
class RemapPPtrTransfer;
template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;

// What a native type whose objects hold a script instance offers the
// serializer: whether a script fits it, and its own engine data for each
// transfer kind, written ahead of the script reference.
class IScriptedObject
{
public:
    virtual ~IScriptedObject() {}
    // Whether `klass` (of `script`) derives from the base type the host
    // requires of its scripts.
    virtual bool CanUseScript(MonoScript* script, ScriptingClassPtr klass) = 0;
    virtual void TransferEngineData(GenerateTypeTreeTransfer& transfer) = 0;
    virtual void TransferEngineData(SafeBinaryRead& transfer) = 0;
    virtual void TransferEngineData(StreamedBinaryRead<false>& transfer) = 0;
    virtual void TransferEngineData(StreamedBinaryRead<true>& transfer) = 0;
    virtual void TransferEngineData(StreamedBinaryWrite<false>& transfer) = 0;
    virtual void TransferEngineData(RemapPPtrTransfer& transfer) = 0;
};

// Handed by the host on every call: the host object (its cached scripting
// object is the managed instance, its instance ID goes with reports), a
// word of the host's own and the host's scripted-object interface.
struct ScriptedObjectContext
{
    Object* host;
    void* hostData;
    IScriptedObject* scripted;
};

// The script binding of a native object that is not a script behaviour: a
// script asset reference, one reference on the bound class's script cache,
// the managed instance created for the host, and the stored form "engine
// data, m_Script, the script's fields" (no m_Name). The host keeps it as a
// member. Main thread, except reading on the loading thread.
class ScriptedObjectSerializer
{
public:
    ScriptedObjectSerializer() : m_ScriptCache(nullptr) {}
    ~ScriptedObjectSerializer() { ReleaseScriptCache(); }
    ScriptedObjectSerializer(const ScriptedObjectSerializer&) = delete;
    ScriptedObjectSerializer& operator=(const ScriptedObjectSerializer&) = delete;

    void AwakeFromLoad(ScriptedObjectContext&, AwakeFromLoadMode) {}
    void ThreadedCleanup() {}
    void MainThreadCleanup(ScriptedObjectContext&) { ReleaseScriptCache(); }
    void ReleaseScriptCache();
    void ReleaseMonoInstance(ScriptedObjectContext& context);
    void SetupScriptingCache(ScriptedObjectContext& context, ScriptingClassPtr klass, MonoScript* script);
    void RebuildMonoInstance(ScriptedObjectContext& context);
    void RebuildMonoInstance(ScriptedObjectContext& context, ScriptingClassPtr klass, ScriptingObjectPtr instance,
                             MonoScript* script);
    void RebuildMonoInstanceFromScriptChange(ScriptedObjectContext& context, ScriptingClassPtr klass,
                                             ScriptingObjectPtr instance);
    // The registered script asset of `klass` when the host can use it and
    // it is compiled; null otherwise (with an error, except when the class
    // has no script).
    MonoScript* FindMonoScriptFromClass(ScriptedObjectContext& context, ScriptingClassPtr klass);
    void SetScript(ScriptedObjectContext& context, const PPtr<MonoScript>& script, ScriptingObjectPtr instance);
    void SetClass(ScriptedObjectContext& context, ScriptingClassPtr klass, ScriptingObjectPtr instance);

    const PPtr<MonoScript>& GetScript() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const;
    // The cache's script type; -1 without a cache.
    int GetScriptType() const;
    core::string GetScriptClassName() const;
    core::string GetScriptFullClassName() const;

    // The host's stored form; `typeName` names the root of safe reading
    // and type trees.
    void Transfer(ScriptedObjectContext& context, const char* typeName, StreamedBinaryWrite<false>& transfer);
    void Transfer(ScriptedObjectContext& context, const char* typeName, StreamedBinaryRead<false>& transfer);
    void Transfer(ScriptedObjectContext& context, const char* typeName, StreamedBinaryRead<true>& transfer);
    void Transfer(ScriptedObjectContext& context, const char* typeName, SafeBinaryRead& transfer);
    void Transfer(ScriptedObjectContext& context, const char* typeName, GenerateTypeTreeTransfer& transfer);
    void Transfer(ScriptedObjectContext& context, const char* typeName, RemapPPtrTransfer& transfer);

    // The host's engine data then m_Script; answers the transferred
    // reference (the read one when reading).
    template<class TransferFunction>
    PPtr<MonoScript> TransferEngineData(ScriptedObjectContext& context, TransferFunction& transfer);
    template<class TransferFunction>
    void TransferEngineAndMonoInstance(ScriptedObjectContext& context, TransferFunction& transfer);

private:
    PPtr<MonoScript> m_Script;
    MonoScriptCache* m_ScriptCache;
};
