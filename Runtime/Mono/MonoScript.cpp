#include "Runtime/Mono/MonoScript.h"

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(MonoScript, 115, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(MonoScript);

namespace
{
const int kMonoScriptVersion = 4;
// The meta flag of the asset's own stored fields.
const uint32_t kMonoScriptFieldFlags = 0x10;
// Awoken on the loading thread already.
const int kAwakenedThreadedMode = 2;

ProfilerInformation gScriptRebuildFromAwakeMarker("Script RebuildFromAwake", kProfilerScripts);

struct ScriptRebuildSample
{
    ScriptRebuildSample() { profiler_begin_object(&gScriptRebuildFromAwakeMarker, 0); }
    ~ScriptRebuildSample() { profiler_end(&gScriptRebuildFromAwakeMarker); }
};

// The assembly identifiers of data of version 1 and older.
void ConvertAssemblyIdentifier(core::string& assemblyName, core::string& nameSpace)
{
    if (assemblyName == "Kavex Engine Special")
    {
        assemblyName = "KavexEngine.dll";
        nameSpace = "KavexEngine";
    }
    else if (assemblyName == "Kavex Editor Special")
    {
        assemblyName = "KavexEditor.dll";
        nameSpace = "KavexEditor";
    }
    else
        assemblyName = core::string("Assembly - ") + assemblyName + ".dll";
}
} // namespace

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_ScriptCache(nullptr), m_ClassName(kMemString),
      m_Namespace(kMemString), m_AssemblyName(kMemString), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript() {}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kMonoScriptVersion);
    // The TextAsset level (the source text) is not stored with a script:
    // its fields follow those of NamedObject.
    NamedObject::Transfer(transfer);
    // A script references nothing: the remapper has no field to visit.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMonoScriptFieldFlags);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMonoScriptFieldFlags);
        transfer.Transfer(m_ClassName, "m_ClassName", kMonoScriptFieldFlags);
        transfer.Transfer(m_Namespace, "m_Namespace", kMonoScriptFieldFlags);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMonoScriptFieldFlags);
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
                // Older data without the identifier keeps the name as read.
                if (transfer.DidReadLastProperty())
                    ConvertAssemblyIdentifier(m_AssemblyName, m_Namespace);
            }
        }
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHidden);
    }
}

void MonoScript::InitializeAndRegisterScript(const core::string& text, const core::string& className,
                                             const core::string& nameSpace, const core::string& assemblyName,
                                             bool isEditorScript)
{
    SetText(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash.Reset();
    GetScriptingManager().GetScriptManager().RegisterRuntimeScript(*this);
}

void MonoScript::InitializeAndRegisterScript(ScriptingClassPtr klass)
{
    core::string_with_label<kMemTempAllocId> className;
    AppendNestedClassName(klass, className);
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* assembly = scripting_class_get_assemblyname(klass);
    InitializeAndRegisterScript(core::string(), className, nameSpace != nullptr ? nameSpace : "",
                                assembly != nullptr ? assembly : "", false);
}

void MonoScript::Renew(ScriptingClassPtr klass)
{
    m_ScriptCache = FindOrCreateMonoScriptCache(klass, static_cast<InitScriptingCacheType>(m_IsEditorScript), this,
                                                m_ExecutionOrder);
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Retain();
}

void MonoScript::Rebuild(ScriptingClassPtr klass)
{
    CleanupScriptCache();
    Renew(klass);
}

void MonoScript::RebuildFromAwake()
{
    ScriptRebuildSample sample;
    ScriptingClassPtr klass = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
        klass = manager->GetMonoClassWithAssemblyName(GetScriptClassName(), m_Namespace, m_AssemblyName);
    Rebuild(klass);
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    if ((mode & kAwakenedThreadedMode) == 0)
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded()
{
    RebuildFromAwake();
}

void MonoScript::CleanupScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::MainThreadCleanup()
{
    CleanupScriptCache();
}

void MonoScript::Release()
{
    CleanupScriptCache();
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kMonoScriptTypeUnset;
}

core::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

ScriptingMethodPtr MonoScript::FindMethod(const char* name) const
{
    if (m_ScriptCache == nullptr)
        return ScriptingMethodPtr();
    return Scripting::GetMethodWithSearchOptions(m_ScriptCache->klass, name,
                                                 ScriptingMethodFiltering::kInstanceMethodsOnly);
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass)
{
    MonoScript* script = Object::Produce<MonoScript>(0, kMemBaseObject, kObjectCreationDefault);
    script->Reset();
    script->InitializeAndRegisterScript(klass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

// --- Script class identifiers --------------------------------------------------------

void AppendNestedClassName(ScriptingClassPtr klass, core::string_with_label<kMemTempAllocId>& out)
{
    std::vector<ScriptingClassPtr> enclosing;
    for (ScriptingClassPtr outer = scripting_class_get_declaring_type(klass); outer != nullptr;
         outer = scripting_class_get_declaring_type(outer))
        enclosing.push_back(outer);
    for (size_t i = enclosing.size(); i-- > 0;)
    {
        out += scripting_class_get_name(enclosing[i]);
        out += "/";
    }
    const char* name = scripting_class_get_name(klass);
    if (name != nullptr)
        out += name;
}

void GetScriptClassIdComponents(ScriptingClassPtr klass, core::string_with_label<kMemTempAllocId>& assembly,
                                core::string_with_label<kMemTempAllocId>& nameSpace,
                                core::string_with_label<kMemTempAllocId>& className)
{
    const char* assemblyName = scripting_class_get_assemblyname(klass);
    assembly = assemblyName != nullptr ? assemblyName : "";
    ScriptingClassPtr outermost = klass;
    while (ScriptingClassPtr outer = scripting_class_get_declaring_type(outermost))
        outermost = outer;
    const char* outerNamespace = scripting_class_get_namespace(outermost);
    nameSpace = outerNamespace != nullptr ? outerNamespace : "";
    className.clear();
    AppendNestedClassName(klass, className);
}

core::string BuildScriptClassId(ScriptingClassPtr klass)
{
    core::string_with_label<kMemTempAllocId> assembly, nameSpace, className;
    GetScriptClassIdComponents(klass, assembly, nameSpace, className);
    return BuildScriptClassId(assembly, nameSpace, className);
}

core::string BuildScriptClassId(const core::string& assembly, const core::string& nameSpace,
                                const core::string& className)
{
    return Format("%s:%s:%s", assembly.c_str(), nameSpace.c_str(), className.c_str());
}

void GetScriptClassIdComponents(const core::string& id, core::string_with_label<kMemTempAllocId>& assembly,
                                core::string_with_label<kMemTempAllocId>& nameSpace,
                                core::string_with_label<kMemTempAllocId>& className)
{
    std::vector<core::string> parts;
    Split(id, ':', parts);
    if (parts.empty())
        return;
    assembly = parts[0];
    if (parts.size() == 3)
    {
        nameSpace = parts[1];
        className = parts[2];
    }
    else if (parts.size() == 2)
    {
        nameSpace.clear();
        className = parts[1];
    }
}

ScriptingClassPtr GetClassFromScriptClassId(const core::string& id)
{
    if (id.empty())
        return nullptr;
    core::string_with_label<kMemTempAllocId> assembly, nameSpace, className;
    GetScriptClassIdComponents(id, assembly, nameSpace, className);
    const core::string file = AppendPathNameExtension(assembly, "dll");
    return scripting_class_from_fullname(file.c_str(), nameSpace.c_str(), className.c_str());
}
