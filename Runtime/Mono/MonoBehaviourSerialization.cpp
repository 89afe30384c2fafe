// Binding a script behaviour to its script and class, its names, and its
// stored form.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/ScriptBinding.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

namespace
{
bool IsScriptObjectType(int type)
{
    return type == kMonoScriptTypeScriptableObject || type == kMonoScriptTypeOtherScriptableObject;
}
} // namespace

bool IsValidScriptType(int type)
{
    return type == kMonoScriptTypeBehaviour || IsScriptObjectType(type);
}

core::string FormatScriptTypeError(int type, const core::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (type)
    {
        case -7:
            return core::string("The referenced script on this Behaviour is missing!");
        case -6:
            return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case -5:
            return Format("The class named '%s' is an interface. The script can't be an interface!", name);
        case -4:
            return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
        case -3:
            return Format("The class named '%s' does not exist!", name);
        case -2:
            return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case -1:
            return Format("The class named '%s' is not yet initialized!", name);
        default:
            return core::string();
    }
}

// --- The script cache and the managed instance -----------------------------------

void MonoBehaviour::SetupScriptingCache(ScriptingClassPtr klass, MonoScript* script)
{
    if (m_ScriptCache != nullptr)
        return;
    m_ScriptCache = AcquireScriptCacheForBinding(klass, script, this);
}

void MonoBehaviour::ReleaseScriptCache()
{
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    cache->Release();
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetInstance() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();
}

void MonoBehaviour::RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    if (GetInstance() != nullptr)
        SetCachedScriptingObject(nullptr);
    m_Methods = nullptr;
    ReleaseScriptCache();
    SetupScriptingCache(klass, script);

    const int type = GetScriptType();
    if (IsWorldPlaying() && !IsValidScriptType(type))
    {
        // The message below says only that the script is missing: which
        // file holds the behaviour, and what its reference names, go first.
        // A script that loaded but whose class cannot be used names its own
        // file and the assembly it looked in, so a renamed class or a damaged
        // assembly can be told from a lost script.
        const core::string where = LoadedObjectLocation(*this);
        if (!where.empty())
        {
            PersistentManager& manager = GetPersistentManager();
            const int scriptID = script != nullptr ? script->GetInstanceID() : m_Script.GetInstanceID();
            const core::string scriptPath = scriptID != 0 ? manager.GetPathName(scriptID) : core::string();
            const core::string named =
                scriptPath.empty()
                    ? core::string("no file")
                    : Format("path ID %lld in '%s'", static_cast<long long>(manager.GetLocalFileID(scriptID)),
                             scriptPath.c_str());
            if (script == nullptr)
                DebugStringToFile(
                    Format("The MonoBehaviour%s names a script that is missing (%s).", where.c_str(), named.c_str()),
                    0, __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
            else
                DebugStringToFile(Format("The MonoBehaviour%s uses the script %s, whose class '%s' of the assembly "
                                         "'%s' cannot be used: it is missing or not a script class.",
                                         where.c_str(), named.c_str(), script->GetScriptFullClassName().c_str(),
                                         script->GetAssemblyName().c_str()),
                                  0, __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
        }
        DebugStringToFile(FormatScriptTypeError(type, GetScriptFullClassName()), 0, __FILE__, __LINE__,
                          kLogFlagScriptingWarning, GetInstanceID());
    }
    if (!IsValidScriptType(type))
        return;
    m_Methods = m_ScriptCache->methods.data();
    if (instance != nullptr)
    {
        Scripting::ConnectScriptingWrapperToObject(instance, this);
        return;
    }
    ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr created =
        scripting_kavex_engine_object_new_and_invoke_default_constructor(GetClass(), this, &exception);
    ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(nullptr);
    if (created != nullptr && exception != nullptr)
        Scripting::LogException(exception, GetInstanceID(), nullptr);
    else if (created == nullptr && IsWorldPlaying())
        DebugStringToFile(
            Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()), 0,
            __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
}

void MonoBehaviour::RebuildMonoInstance()
{
    RebuildMonoInstance(nullptr, nullptr, m_Script.Resolve());
}

void MonoBehaviour::RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildMonoInstance(klass, instance, LoadedOrLoadableScript(m_Script));
    if (IsAddedToManager())
        AddToManager();
}

// --- Binding ---------------------------------------------------------------------

bool MonoBehaviour::CanAssignScript(const PPtr<MonoScript>& script) const
{
    MonoScript* asset = LoadedOrLoadableScript(script);
    if (asset == nullptr)
        return true;
    const int newType = asset->GetScriptType();
    if (GetGameObjectPtr() != nullptr)
        return !IsScriptObjectType(newType);
    if (m_Script.GetInstanceID() == 0)
        return true;
    if (IsScriptObjectType(GetScriptType()))
        return newType != kMonoScriptTypeBehaviour;
    return !IsScriptObjectType(newType);
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    if (script.GetInstanceID() == m_Script.GetInstanceID())
    {
        DoScriptRebuildWarning();
        return;
    }
    if (CanAssignScript(script))
    {
        m_Script = script;
        MonoScript* asset = LoadedOrLoadableScript(script);
        RebuildMonoInstanceFromScriptChange(asset != nullptr ? asset->GetClass() : nullptr, instance);
        return;
    }
    if (MonoScript* asset = LoadedOrLoadableScript(script))
        asset->Release();
    m_Script = PPtr<MonoScript>();
    RebuildMonoInstanceFromScriptChange(nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    MonoScriptManager& scripts = GetScriptingManager().GetScriptManager();
    const PPtr<MonoScript>* first = scripts.m_Scripts.empty() ? nullptr : &*scripts.m_Scripts.begin();
    ScriptsIterator it(first, first + scripts.m_Scripts.size());
    while (MonoScript* script = it.Next())
    {
        if (script->GetClass() != klass)
            continue;
        const int type = script->GetScriptType();
        if (IsValidScriptType(type))
        {
            SetScript(script, instance);
            return;
        }
        if (type == kMonoScriptTypeAbstract)
            ErrorString(Format("Can not create instance of abstract class '%s'.", scripting_class_get_name(klass)));
        else
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                               "ScriptableObject.",
                               scripting_class_get_name(klass)));
        break;
    }
    RebuildMonoInstanceFromScriptChange(klass, instance);
}

void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    if (LoadedOrLoadableScript(other.m_Script) != nullptr)
        SetScript(other.m_Script, nullptr);
    else
        SetClass(other.GetClass(), nullptr);
}

void MonoBehaviour::DoScriptRebuildWarning()
{
    if (!IsWorldPlaying() || GetClass() != nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const char* name = gameObject != nullptr && gameObject->GetName() != nullptr ? gameObject->GetName() : "<null>";
    DebugStringToFile(Format("The referenced script on this Behaviour (Game Object '%s') is missing!", name), 0,
                      __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
}

// --- Names -----------------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

core::string MonoBehaviour::GetScriptClassName() const
{
    return BoundScriptClassName(m_Script, GetClass());
}

core::string MonoBehaviour::GetScriptFullClassName() const
{
    return BoundScriptFullClassName(m_Script, GetClass());
}

core::string MonoBehaviour::GetDebugDescription() const
{
    return Format("id:%d, script:%s", GetInstanceID(), GetScriptClassName().c_str());
}

ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass)
{
    return CallManagedGetRequiredComponents(klass);
}

ScriptingArrayPtr RequiredComponentsOf(MonoBehaviour* behaviour)
{
    ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    return klass != nullptr ? RequiredComponentsOf(klass) : nullptr;
}

void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour, bool awake)
{
    behaviour.Reset();
    behaviour.SmartReset();
    if (awake)
        behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// --- Stored form -----------------------------------------------------------------

template<class TransferFunction>
PPtr<MonoScript> MonoBehaviour::TransferEngineData(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    return script;
}

template<class TransferFunction>
void MonoBehaviour::TransferEngineAndInstance(TransferFunction& transfer)
{
    const PPtr<MonoScript> script = TransferEngineData(transfer);
    TransferBoundScriptFields(transfer, script, *this);
}

template PPtr<MonoScript> MonoBehaviour::TransferEngineData(StreamedBinaryWrite<false>&);
template PPtr<MonoScript> MonoBehaviour::TransferEngineData(StreamedBinaryRead<false>&);
template PPtr<MonoScript> MonoBehaviour::TransferEngineData(StreamedBinaryRead<true>&);
template PPtr<MonoScript> MonoBehaviour::TransferEngineData(RemapPPtrTransfer&);
template PPtr<MonoScript> MonoBehaviour::TransferEngineData(GenerateTypeTreeTransfer&);
template PPtr<MonoScript> MonoBehaviour::TransferEngineData(SafeBinaryRead&);

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)
{
    TransferEngineAndInstance(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    ObjectTransferRoot root(*this);
    TransferEngineAndInstance(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    ObjectTransferRoot root(*this);
    TransferEngineAndInstance(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)
{
    TransferEngineAndInstance(transfer);
}

void MonoBehaviour::VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), nullptr, kMetaNone);
    TransferEngineAndInstance(transfer);
    transfer.EndTransfer();
}

void MonoBehaviour::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    ObjectTransferRoot root(*this);
    SafeBinaryRead::ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), &converter);
    if (match > 0)
        TransferEngineAndInstance(transfer);
    else if (match < 0 && converter != nullptr)
        converter(this, transfer);
    if (match != 0)
        transfer.EndTransfer();
}
