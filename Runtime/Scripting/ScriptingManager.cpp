#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

const char* const kEngineAssemblyName = "KavexEngine.dll";
const char* const kEngineNameSpace = "KavexEngine";
const char* const kEngineAudioNameSpace = "KavexEngine.Audio";
const char* const kEngineDirectorNameSpace = "KavexEngine.Playables";
const char* const kEngineDirectorAudioNameSpace = "KavexEngine.Playables.Audio";
const char* const kEngine2DNameSpace = "KavexEngine.U2D";
const char* const kEngineAINameSpace = "KavexEngine.AI";
const char* const kEngineProfilingNameSpace = "KavexEngine.Profiling";
const char* const kEngineVRNameSpace = "KavexEngine.VR";
const char* const kEngineRenderingNameSpace = "KavexEngine.Rendering";
const char* const kEngineVideoNameSpace = "KavexEngine.Video";

namespace
{
ScriptingManager::ScriptingRuntimeVersion s_ScriptingRuntimeVersion = ScriptingManager::kLegacyScriptingRuntime;

// The namespaces an engine class is looked up in, first hit wins.
const char* const* EngineNameSpaces(int& count)
{
    static const char* const kNameSpaces[] = {
        kEngineNameSpace,          kEngineAudioNameSpace, kEngineDirectorNameSpace,  kEngineDirectorAudioNameSpace,
        kEngine2DNameSpace,        kEngineAINameSpace,    kEngineProfilingNameSpace, kEngineVRNameSpace,
        kEngineRenderingNameSpace, kEngineVideoNameSpace};
    count = static_cast<int>(sizeof(kNameSpaces) / sizeof(kNameSpaces[0]));
    return kNameSpaces;
}

// The engine classes by name, as a look-up of the name in each namespace
// (EngineNameSpaces' order) through scripting_class_from_fullname would
// find them, read once from the type definitions of the images that
// searches: a name's class is that of the first namespace that has one,
// from the first image (the search order) that defines it there. Nested classes
// are not found by name, so they are left out. A rebuild then costs a hash
// look-up per type instead of a runtime look-up per namespace and image.
// The main engine assembly's forwarders name module classes, which the
// modules' own definitions bring in.
class EngineClassIndex
{
public:
    EngineClassIndex()
    {
        std::vector<ScriptingImagePtr> images;
        scripting_class_search_images(kEngineAssemblyName, images);
        int count = 0;
        const char* const* nameSpaces = EngineNameSpaces(count);
        for (size_t image = 0; image < images.size(); ++image)
        {
            const int rows = mono_image_get_table_rows(images[image], kTypeDefinitionTable);
            for (int row = 1; row <= rows; ++row)
            {
                MonoClass* klass =
                    mono_kavex_class_get(images[image], kTypeDefinitionToken | static_cast<uint32_t>(row));
                if (klass == nullptr)
                {
                    // A damaged assembly can define a type whose base or
                    // member types resolve nowhere: that type is left out.
                    ErrorString(Format("Type definition %d of %s could not be loaded: the assembly is damaged.", row,
                                       mono_image_get_filename(images[image])));
                    continue;
                }
                if (mono_class_get_nesting_type(klass) != nullptr)
                    continue;
                const char* nameSpace = mono_class_get_namespace(klass);
                int rank = 0;
                while (rank < count && std::strcmp(nameSpaces[rank], nameSpace) != 0)
                    ++rank;
                if (rank == count)
                    continue;
                // Images come in search order: within a namespace the first
                // definition stays.
                auto found = m_Classes.emplace(mono_class_get_name(klass), Entry{klass, rank});
                if (!found.second && rank < found.first->second.rank)
                    found.first->second = Entry{klass, rank};
            }
        }
    }

    ScriptingClassPtr Find(const char* name) const
    {
        auto found = m_Classes.find(name);
        return found != m_Classes.end() ? found->second.klass : nullptr;
    }

private:
    // The type definition table and its tokens' high byte.
    static const int kTypeDefinitionTable = 2;
    static const uint32_t kTypeDefinitionToken = 0x02000000u;

    struct Entry
    {
        ScriptingClassPtr klass;
        int rank; // the index of its namespace in EngineNameSpaces
    };
    std::unordered_map<std::string, Entry> m_Classes;
};

bool DerivesFromEngineObject(ScriptingClassPtr klass, ScriptingClassPtr engineObject)
{
    return klass != nullptr && engineObject != nullptr &&
           (klass == engineObject || scripting_class_is_subclass_of(klass, engineObject));
}

// The managed class of the type's own name when it is an engine object
// class, else its nearest ancestor's; null when even Object has none.
ScriptingClassPtr FindScriptingClassForType(const EngineClassIndex& index, const Kavex::Type* type,
                                            ScriptingClassPtr engineObject)
{
    for (; type != nullptr; type = type->GetBaseClass())
    {
        ScriptingClassPtr klass = index.Find(type->GetName());
        if (DerivesFromEngineObject(klass, engineObject))
            return klass;
        if (type == TypeOf<Object>())
            return nullptr;
    }
    return nullptr;
}

bool ClassPairLess(const ScriptingManager::ClassToNativeTypePair& a, const ScriptingManager::ClassToNativeTypePair& b)
{
    return std::less<ScriptingClassPtr>()(a.first, b.first);
}
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptingManager::~ScriptingManager() {}

bool ScriptingManager::IsTrustedToken(const core::string&)
{
    return false;
}

void ScriptingManager::RebuildNativeTypeToScriptingClass()
{
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    TypeOf<Object>()->FindAllDerivedClasses(types, Kavex::Type::kBothAbstractAndNonAbstract);

    nativeTypeToScriptingClass.assign(RTTI::ms_runtimeTypes.count, nullptr);
    scriptingClassToNativeType.clear();

    ScriptingClassPtr engineObject = scripting_class_from_fullname(kEngineAssemblyName, kEngineNameSpace, "Object");
    const EngineClassIndex index;
    for (const Kavex::Type* type : types)
    {
        nativeTypeToScriptingClass[type->GetRuntimeTypeIndex()] = FindScriptingClassForType(index, type, engineObject);
        ScriptingClassPtr exact = index.Find(type->GetName());
        if (DerivesFromEngineObject(exact, engineObject))
        {
            scriptingClassToNativeType.push_back(ClassToNativeTypePair(exact, type));
            scripting_class_set_kavexclassinformation(exact, type);
        }
    }

    const CommonScriptingClasses& common = m_CommonScriptingClasses;
    const std::pair<ScriptingClassPtr, const Kavex::Type*> outOfHierarchy[] = {
        {index.Find("Collision"), Kavex::Type::FindTypeByName("Collision")},
        {index.Find("Collision2D"), Kavex::Type::FindTypeByName("Collision2D")},
        {common.boolean, TypeOf<bool>()},
        {common.int_32, TypeOf<int>()},
        {common.single, TypeOf<float>()},
    };
    for (const auto& pair : outOfHierarchy)
        if (pair.first != nullptr && pair.second != nullptr)
            scriptingClassToNativeType.push_back(pair);

    // The pair added first wins for a class that appears twice.
    std::stable_sort(scriptingClassToNativeType.begin(), scriptingClassToNativeType.end(), ClassPairLess);
    scriptingClassToNativeType.erase(std::unique(scriptingClassToNativeType.begin(), scriptingClassToNativeType.end(),
                                                 [](const ClassToNativeTypePair& a, const ClassToNativeTypePair& b)
                                                 { return a.first == b.first; }),
                                     scriptingClassToNativeType.end());
}

void ScriptingManager::AddOutOfHierarchyNativeTypeToScriptingClass(const Kavex::Type* type, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return;
    const ClassToNativeTypePair pair(klass, type);
    scriptingClassToNativeType.insert(
        std::upper_bound(scriptingClassToNativeType.begin(), scriptingClassToNativeType.end(), pair, ClassPairLess),
        pair);
}

const Kavex::Type* ScriptingManager::NativeTypeForScriptingClass(ScriptingClassPtr klass) const
{
    const ClassToNativeTypePair key(klass, nullptr);
    std::vector<ClassToNativeTypePair>::const_iterator found =
        std::lower_bound(scriptingClassToNativeType.begin(), scriptingClassToNativeType.end(), key, ClassPairLess);
    return found != scriptingClassToNativeType.end() && found->first == klass ? found->second : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(long key) const
{
    ScriptCacheMap::const_iterator found = scriptCaches.find(key);
    return found != scriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    AssertMsg(cache != nullptr, "a null script cache cannot be registered");
    if (cache == nullptr)
        return;
    MonoScriptCache*& entry = scriptCaches[cache->key];
    if (entry == nullptr)
        entry = cache;
}

void ScriptingManager::NotifyScriptCacheRelease(long key)
{
    ScriptCacheMap::iterator found = scriptCaches.find(key);
    if (found == scriptCaches.end() || found->second == nullptr)
        return;
    MonoScriptCache* cache = found->second;
    if (cache->RefCount() > 1)
        return;
    scriptCaches.erase(found);
    cache->Release();
}

void ScriptingManager::GetAllMonoScriptCaches(dynamic_array<MonoScriptCache*>& caches) const
{
    caches.reserve(caches.size() + scriptCaches.size());
    for (const auto& entry : scriptCaches)
        caches.push_back(entry.second);
}

core::string ScriptingManager::GetUserDefinedAssemblyPostfix() const
{
    return core::string();
}

core::string ScriptingManager::GetAssemblyName(core::string name, core::string suffix) const
{
    return core::string("Assembly-") + name + suffix + GetUserDefinedAssemblyPostfix() + ".dll";
}

core::string ScriptingManager::GetAssemblyNameForCSharp() const
{
    return GetAssemblyName("CSharp", "");
}

core::string ScriptingManager::GetAssemblyNameForCSharpFirstPass() const
{
    return GetAssemblyName("CSharp", "-firstpass");
}

void ScriptingManager::InitializeSynchronizationContext()
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().initializeSynchronizationContext;
    if (method.method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

ScriptingManager::ScriptingRuntimeVersion ScriptingManager::GetScriptingRuntimeVersion()
{
    return s_ScriptingRuntimeVersion;
}

void ScriptingManager::SetScriptingRuntimeVersion(int version)
{
    s_ScriptingRuntimeVersion = version == kLatestScriptingRuntime ? kLatestScriptingRuntime : kLegacyScriptingRuntime;
}

const char* ScriptingManager::GetClasslibsProfile()
{
    return s_ScriptingRuntimeVersion == kLatestScriptingRuntime ? "4.5" : "2.0";
}

ScriptingManager* GetScriptingManagerPtr()
{
    return GetManagerOfSlot<ScriptingManager>(ManagerContext::kMonoManager);
}

ScriptingManager& GetScriptingManager()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    AssertMsg(manager != nullptr, "the scripting manager does not exist yet");
    return *manager;
}

ScriptingClassPtr TypeToScriptingClassIncludingBasicTypes(const Kavex::Type* type)
{
    if (type == nullptr)
        return nullptr;
    if (type->IsDerivedFrom(TypeOf<Object>()))
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager == nullptr)
            return nullptr;
        const uint32_t index = type->GetRuntimeTypeIndex();
        return index < manager->nativeTypeToScriptingClass.size() ? manager->nativeTypeToScriptingClass[index]
                                                                  : nullptr;
    }
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (type == TypeOf<int>())
        return common.int_32;
    if (type == TypeOf<bool>())
        return common.boolean;
    if (type == TypeOf<float>())
        return common.single;
    if (type == TypeOf<double>())
        return common.double_;
    return nullptr;
}

ScriptingSystemTypeObjectPtr TypeToScriptingTypeObjectIncludingBasicTypes(const Kavex::Type* type)
{
    ScriptingClassPtr klass = TypeToScriptingClassIncludingBasicTypes(type);
    return klass != nullptr ? scripting_class_get_system_type_object(klass) : nullptr;
}

const Kavex::Type* ScriptingTypeToTypeIncludingBasicTypes(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    if (DerivesFromEngineObject(klass, GetCoreScriptingClasses().object))
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr ? manager->NativeTypeForScriptingClass(klass) : nullptr;
    }
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (klass == common.int_32)
        return TypeOf<int>();
    if (klass == common.boolean)
        return TypeOf<bool>();
    if (klass == common.single)
        return TypeOf<float>();
    if (klass == common.double_)
        return TypeOf<double>();
    return nullptr;
}

const Kavex::Type* ScriptingTypeToTypeIncludingBasicTypes(ScriptingSystemTypeObjectPtr type)
{
    return type != nullptr ? ScriptingTypeToTypeIncludingBasicTypes(scripting_class_from_systemtypeinstance(type))
                           : nullptr;
}
