#include "Runtime/Scripting/ScriptedObjectSerializer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/ScriptBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// The serializer and its context seen as one bound host, for the stored
// form shared with script behaviours.
struct ScriptedObjectBinding
{
    ScriptedObjectSerializer& serializer;
    ScriptedObjectContext& context;

    void SetScript(const PPtr<MonoScript>& script) { serializer.SetScript(context, script, nullptr); }
    ScriptingObjectPtr GetInstance() const { return context.host->GetCachedScriptingObject(); }
    ScriptingClassPtr GetClass() const { return serializer.GetClass(); }
    const MonoScriptCache* GetScriptCache() const { return serializer.GetScriptCache(); }
    core::string GetScriptClassName() const { return serializer.GetScriptClassName(); }
};
} // namespace

ScriptingClassPtr ScriptedObjectSerializer::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int ScriptedObjectSerializer::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kMonoScriptTypeUnset;
}

core::string ScriptedObjectSerializer::GetScriptClassName() const
{
    return BoundScriptClassName(m_Script, GetClass());
}

core::string ScriptedObjectSerializer::GetScriptFullClassName() const
{
    return BoundScriptFullClassName(m_Script, GetClass());
}

// --- The script cache and the managed instance -----------------------------------

void ScriptedObjectSerializer::ReleaseScriptCache()
{
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    cache->Release();
}

void ScriptedObjectSerializer::ReleaseMonoInstance(ScriptedObjectContext& context)
{
    if (context.host->GetCachedScriptingObject() != nullptr)
        context.host->SetCachedScriptingObject(nullptr);
    ReleaseScriptCache();
}

void ScriptedObjectSerializer::SetupScriptingCache(ScriptedObjectContext& context, ScriptingClassPtr klass,
                                                   MonoScript* script)
{
    if (m_ScriptCache != nullptr)
        return;
    m_ScriptCache = AcquireScriptCacheForBinding(klass, script, context.host);
}

void ScriptedObjectSerializer::RebuildMonoInstance(ScriptedObjectContext& context, ScriptingClassPtr klass,
                                                   ScriptingObjectPtr instance, MonoScript* script)
{
    Object& host = *context.host;
    if (host.GetCachedScriptingObject() != nullptr)
        host.SetCachedScriptingObject(nullptr);
    ReleaseScriptCache();
    SetupScriptingCache(context, klass, script);
    if (GetClass() == nullptr)
        return;
    if (instance != nullptr)
    {
        Scripting::ConnectScriptingWrapperToObject(instance, &host);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr created =
        scripting_kavex_engine_object_new_and_invoke_default_constructor(GetClass(), &host, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, host.GetInstanceID(), nullptr);
    if (created == nullptr && IsWorldPlaying())
        DebugStringToFile(Format("The script '%s' could not be instantiated!", GetScriptFullClassName().c_str()), 0,
                          __FILE__, __LINE__, kLogFlagScriptingWarning, host.GetInstanceID());
}

void ScriptedObjectSerializer::RebuildMonoInstance(ScriptedObjectContext& context)
{
    RebuildMonoInstance(context, nullptr, nullptr, m_Script.Resolve());
}

void ScriptedObjectSerializer::RebuildMonoInstanceFromScriptChange(ScriptedObjectContext& context,
                                                                   ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    RebuildMonoInstance(context, klass, instance, LoadedOrLoadableScript(m_Script));
}

// --- Binding ---------------------------------------------------------------------

MonoScript* ScriptedObjectSerializer::FindMonoScriptFromClass(ScriptedObjectContext& context, ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = GetScriptingManager().GetScriptManager().FindRuntimeScript(klass);
    if (script == nullptr)
        return nullptr;
    if (!context.scripted->CanUseScript(script, klass))
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class does not derive from the "
                           "proper base type class.",
                           scripting_class_get_name(klass)));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                           scripting_class_get_name(klass)));
        return nullptr;
    }
    return script;
}

void ScriptedObjectSerializer::SetScript(ScriptedObjectContext& context, const PPtr<MonoScript>& script,
                                         ScriptingObjectPtr instance)
{
    if (script.GetInstanceID() == m_Script.GetInstanceID())
        return;
    m_Script = script;
    MonoScript* asset = LoadedOrLoadableScript(script);
    RebuildMonoInstanceFromScriptChange(context, asset != nullptr ? asset->GetClass() : nullptr, instance);
}

void ScriptedObjectSerializer::SetClass(ScriptedObjectContext& context, ScriptingClassPtr klass,
                                        ScriptingObjectPtr instance)
{
    if (klass == nullptr)
        return;
    if (MonoScript* script = FindMonoScriptFromClass(context, klass))
    {
        SetScript(context, PPtr<MonoScript>(script), instance);
        return;
    }
    RebuildMonoInstance(context, klass, instance, LoadedOrLoadableScript(m_Script));
}

// --- Stored form -----------------------------------------------------------------

template<class TransferFunction>
PPtr<MonoScript> ScriptedObjectSerializer::TransferEngineData(ScriptedObjectContext& context,
                                                              TransferFunction& transfer)
{
    context.scripted->TransferEngineData(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    return script;
}

template<class TransferFunction>
void ScriptedObjectSerializer::TransferEngineAndMonoInstance(ScriptedObjectContext& context, TransferFunction& transfer)
{
    const PPtr<MonoScript> script = TransferEngineData(context, transfer);
    ScriptedObjectBinding binding{*this, context};
    TransferBoundScriptFields(transfer, script, binding);
}

template PPtr<MonoScript> ScriptedObjectSerializer::TransferEngineData(ScriptedObjectContext&,
                                                                       GenerateTypeTreeTransfer&);

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char*,
                                        StreamedBinaryWrite<false>& transfer)
{
    TransferEngineAndMonoInstance(context, transfer);
}

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char*,
                                        StreamedBinaryRead<false>& transfer)
{
    ObjectTransferRoot root(*context.host);
    TransferEngineAndMonoInstance(context, transfer);
}

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char*, StreamedBinaryRead<true>& transfer)
{
    ObjectTransferRoot root(*context.host);
    TransferEngineAndMonoInstance(context, transfer);
}

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char*, RemapPPtrTransfer& transfer)
{
    TransferEngineAndMonoInstance(context, transfer);
}

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char* typeName,
                                        GenerateTypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", typeName, nullptr, kMetaNone);
    TransferEngineAndMonoInstance(context, transfer);
    transfer.EndTransfer();
}

void ScriptedObjectSerializer::Transfer(ScriptedObjectContext& context, const char* typeName, SafeBinaryRead& transfer)
{
    ObjectTransferRoot root(*context.host);
    SafeBinaryRead::ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer("Base", typeName, &converter);
    if (match > 0)
        TransferEngineAndMonoInstance(context, transfer);
    else if (match < 0 && converter != nullptr)
        converter(context.host, transfer);
    if (match != 0)
        transfer.EndTransfer();
}
