#include "Runtime/Export/ScriptingInternalCalls.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Export/TextAssetBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Utilities/Format.h"

namespace
{
bool s_InternalCallsHandedToRuntime = false;

struct InternalCallEntry
{
    core::string name;
    ScriptingInternalCallFunction function;
    int parameterCount;
};

// Entries in registration order (the order the runtime learns them), with
// an index by name: the player registers a few thousand calls at start-up,
// and each registration looks its name up first.
struct InternalCallTable
{
    std::vector<InternalCallEntry> entries;
    std::unordered_map<std::string, size_t> indexByName;
};

InternalCallTable& GetInternalCallTable()
{
    static InternalCallTable table;
    return table;
}

InternalCallEntry* FindInternalCallEntry(const char* name)
{
    InternalCallTable& table = GetInternalCallTable();
    auto found = table.indexByName.find(name);
    return found != table.indexByName.end() ? &table.entries[found->second] : nullptr;
}

// The core binding groups, in the order they register (a group stands twice
// where it registers twice). A slot without a function is a group whose
// engine side this player does not have yet.
struct CoreBindingGroup
{
    const char* exporterName;
    void (*exporter)();
};

const CoreBindingGroup kCoreBindingGroups[] = {
    {"ExportBaseClassBindings", &ExportBaseClassBindings},                         // 1
    {"ExportLayerMaskBindings", &ExportLayerMaskBindings}, // 2
    {"ExportSortingLayerBindings", nullptr},                                       // 3
    {"ExportCrashReporterBindings", &ExportCrashReporterBindings},                 // 4
    {"ExportAssetBundleBindings", &ExportAssetBundleBindings}, // 5
    {"ExportAssetBundleManifestBindings", &ExportAssetBundleManifestBindings}, // 6
    {"ExportCachingBindings", &ExportCachingBindings}, // 7
    {"ExportCrashReporterBindings", &ExportCrashReporterBindings},                 // 8
    {"ExportGradientBindings", &ExportGradientBindings},       // 9
    {"ExportCullingGroupBindings", nullptr},                                       // 10
    {"ExportGraphicsBindings", &ExportGraphicsBindings},                           // 11
    {"ExportSplashScreenBindings", &ExportSplashScreenBindings},                   // 12
    {"ExportMeshBindings", nullptr},                                               // 13
    {"ExportReflectionProbeBindings", nullptr},                                    // 14
    {"ExportRenderingClassesBindings", nullptr},                                   // 15
    {"ExportTextureBindings", nullptr},                                            // 16
    {"ExportGUIElementBindings", nullptr},                                         // 17
    {"ExportGizmoBindings", nullptr},                                              // 18
    {"ExportFlareLayerBindings", nullptr},                                         // 19
    {"ExportMathBindings", &ExportMathBindings},                                   // 20
    {"ExportColorUtilityBindings", &ExportColorUtilityBindings}, // 21
    {"ExportAsyncOperationBindings", &ExportAsyncOperationBindings}, // 22
    {"ExportKavexEngineObjectBindings", &ExportKavexEngineObjectBindings},         // 23
    {"ExportCameraBindings", nullptr},                                             // 24
    {"ExportScriptableRenderLoopBindings", nullptr},                               // 25
    {"ExportComponentBindings", &ExportComponentBindings},                         // 26
    {"ExportComputeShaderBindings", nullptr},                                      // 27
    {"ExportGameObjectBindings", &ExportGameObjectBindings},                       // 28
    {"ExportMonoBehaviourBindings", &ExportMonoBehaviourBindings},                 // 29
    {"ExportTransformBindings", &ExportTransformBindings},                         // 30
    {"ExportLODBindings", nullptr},                                                // 31
    {"ExportShaderBindings", nullptr},                                             // 32
    {"ExportTimeBindings", &ExportTimeBindings},                                   // 33
    {"ExportBehaviourBindings", &ExportBehaviourBindings},                         // 34
    {"ExportDebugBindings", &ExportDebugBindings},                                 // 35
    {"ExportDisplayBindings", &ExportDisplayBindings},                             // 36
    {"ExportLightBindings", nullptr},                                              // 37
    {"ExportLineUtilityBindings", &ExportLineUtilityBindings}, // 38
    {"ExportDynamicGIBindings", nullptr},                                          // 39
    {"ExportGIDebugVisualisationBindings", nullptr},                               // 40
    {"ExportRandomBindings", &ExportRandomBindings},           // 41
    {"ExportInputBindings", &ExportInputBindings},                                 // 42
    {"ExportApplicationBindings", &ExportApplicationBindings},                     // 43
    {"ExportSortingGroupBindings", nullptr},                                       // 44
    {"ExportSpritesBindings", nullptr},                                            // 45
    {"ExportSpriteAtlasBindings", nullptr},                                        // 46
    {"ExportLightProbeBindings", nullptr},                                         // 47
    {"ExportLightProbeProxyVolumeBindings", nullptr},                              // 48
    {"ExportCursorBindings", &ExportCursorBindings},                               // 49
    {"ExportBootConfigBindings", &ExportBootConfigBindings},                       // 50
    {"ExportPlayerPrefsBindings", &ExportPlayerPrefsBindings},                     // 51
    {"ExportBillboardRendererBindings", nullptr},                                  // 52
    {"ExportPlayableBindings", nullptr},                                           // 53
    {"ExportPlayableGraphBindings", nullptr},                                      // 54
    {"ExportPlayableOutputBindings", nullptr},                                     // 55
    {"ExportRenderingCommandBufferBindings", nullptr},                             // 56
    {"ExportRectTransformBindings", &ExportRectTransformBindings},                 // 57
    {"ExportSphericalHarmonicsL2Bindings", nullptr},                               // 58
    {"ExportRuntimeUndoBindings", &ExportRuntimeUndoBindings},                     // 59
    {"ExportResourcesBindings", &ExportResourcesBindings},                         // 60
    {"ExportPropertyNameBindingsNew", &ExportPropertyNameBindingsNew},             // 61
    {"ExportNetworkingBindings", nullptr},                                         // 62
    {"ExportPingBindings", nullptr},                                               // 63
    {"ExportTextAssetBindings", &ExportTextAssetBindings},                         // 64
    {"ExportUtilsBindings", &ExportUtilsBindings},                                 // 65
    {"ExportPlayerConnectionBindings", nullptr},                                   // 66
    {"ExportPlayerConnectionInternalBindings", nullptr},                           // 67
    {"ExportSubstanceUtilityBindings", nullptr},                                   // 68
    {"ExportWindZoneBindings", nullptr},                                           // 69
    {"ExportSceneBindings", &ExportSceneBindings},                                 // 70
    {"ExportSceneManagerBindings", &ExportSceneManagerBindings},                   // 71
    {"ExportDrivenPropertyManagerBindings", nullptr},                              // 72
    {"ExportSceneUtilityBindings", &ExportSceneUtilityBindings},                   // 73
    {"ExportProfilerBindings", nullptr},                                           // 74
    {"ExportSamplerBindings", nullptr},                                            // 75
    {"ExportRecorderBindings", nullptr},                                           // 76
    {"ExportUnsafeUtilityBindingsNew", &ExportUnsafeUtilityBindingsNew},           // 77
    {"ExportAtomicSafetyHandleBindingsNew", &ExportAtomicSafetyHandleBindingsNew}, // 78
};
static_assert(sizeof(kCoreBindingGroups) / sizeof(kCoreBindingGroups[0]) == 78,
              "the registration table has 78 core groups");
} // namespace

bool RegisterScriptingInternalCall(const char* name, ScriptingInternalCallFunction function, int parameterCount)
{
    if (name == nullptr || *name == '\0' || function == nullptr)
    {
        ErrorString("An internal call needs a name and a function.");
        return false;
    }
    if (InternalCallEntry* existing = FindInternalCallEntry(name))
    {
        if (existing->function == function)
            return true;
        ErrorString(Format("Internal call '%s' is already registered with another function.", name));
        return false;
    }
    InternalCallTable& table = GetInternalCallTable();
    InternalCallEntry entry;
    entry.name = name;
    entry.function = function;
    entry.parameterCount = parameterCount;
    table.indexByName.emplace(name, table.entries.size());
    table.entries.push_back(entry);
    // Registered after the runtime took the table: the runtime learns it at
    // once.
    if (s_InternalCallsHandedToRuntime)
        mono_add_internal_call(name, reinterpret_cast<const void*>(function));
    return true;
}

ScriptingInternalCallFunction FindScriptingInternalCallFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    InternalCallEntry* entry = FindInternalCallEntry(name);
    return entry != nullptr ? entry->function : nullptr;
}

int GetScriptingInternalCallParameterCount(const char* name)
{
    if (name == nullptr)
        return -1;
    InternalCallEntry* entry = FindInternalCallEntry(name);
    return entry != nullptr ? entry->parameterCount : -1;
}

size_t GetScriptingInternalCallCount()
{
    return GetInternalCallTable().entries.size();
}

void ForEachScriptingInternalCall(ScriptingInternalCallVisitor visit, void* userData)
{
    for (const InternalCallEntry& entry : GetInternalCallTable().entries)
        visit(entry.name.c_str(), entry.function, userData);
}

void ClearScriptingInternalCalls()
{
    InternalCallTable& table = GetInternalCallTable();
    table.entries.clear();
    table.indexByName.clear();
}

size_t GetCoreBindingGroupCount()
{
    return sizeof(kCoreBindingGroups) / sizeof(kCoreBindingGroups[0]);
}

const char* GetCoreBindingGroupExporterName(size_t index)
{
    return index < GetCoreBindingGroupCount() ? kCoreBindingGroups[index].exporterName : nullptr;
}

bool IsCoreBindingGroupBuilt(size_t index)
{
    return index < GetCoreBindingGroupCount() && kCoreBindingGroups[index].exporter != nullptr;
}

void RegisterAllInternalCalls()
{
    for (const CoreBindingGroup& group : kCoreBindingGroups)
        if (group.exporter != nullptr)
            group.exporter();

    // The modules' calls: the manager registers the statically linked
    // modules on its first load, then every module's callback runs in the
    // order the modules added them. A module loaded later registers when
    // it loads; its calls reach the runtime at once.
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    modules.RegisterModuleInternalCalls();

    if (mono_add_internal_call == nullptr)
        return;
    for (const InternalCallEntry& entry : GetInternalCallTable().entries)
        mono_add_internal_call(entry.name.c_str(), reinterpret_cast<const void*>(entry.function));
    s_InternalCallsHandedToRuntime = true;
}
