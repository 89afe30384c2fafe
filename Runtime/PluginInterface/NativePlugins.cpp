#include "Runtime/PluginInterface/NativePlugins.h"

#include <map>

#include "PlatformDependent/Linux/ApplicationInfo.h"
#include "PlatformDependent/Linux/RenderSurfaceFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PluginInterface/ExtensionPlugins.h"
#include "Runtime/PluginInterface/KavexInterfaceRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const kKavexPluginEntryPointNames[8] = {
    "KavexSetGraphicsDevice", "KavexRenderEvent",           "KavexGetAudioEffectDefinitions",
    "KavexPluginLoad",        "KavexPluginUnload",          "KavexRenderingExtEvent",
    "KavexRenderingExtQuery", "KavexShaderCompilerExtEvent"};

namespace
{
const char* const kPluginLibraryExtension = "so";

// The requested name -> the resolved path. Entries stay until
// UnloadAllPlugins, so the texts handed out stay valid.
struct PluginPathNameContainer
{
    static std::map<core::string, core::string>& PathNameMap()
    {
        static std::map<core::string, core::string>* map = new std::map<core::string, core::string>();
        return *map;
    }
    static Mutex& PathNameMapLock()
    {
        static Mutex* lock = new Mutex();
        return *lock;
    }
};

// The device as the device layer last announced it.
struct AnnouncedDevice
{
    bool exists = false;
    void* nativeDevice = nullptr;
    int renderer = kKavexGfxRendererNull;
};
AnnouncedDevice s_AnnouncedDevice;

// The script runtime's folder of embedded native libraries, tried first.
core::string EmbeddedRuntimeCandidate(const char* name)
{
    core::string path = GetFileSystem().GetApplicationContentsPath();
    if (path.empty())
        return path;
    const char* const kParts[] = {"Frameworks", "MonoBleedingEdge", "MonoEmbedRuntime", "linux"};
    for (const char* part : kParts)
        path = AppendPathName(path, part);
    return AppendPathName(path, name);
}

template<typename Function>
Function Lookup(void* handle, int index)
{
    return reinterpret_cast<Function>(LoadPluginFunction(handle, kKavexPluginEntryPointNames[index]));
}

void AnnounceToDeviceEventCallbacks(KavexGfxDeviceEventType event)
{
    GlobalCallbacks::Get().graphicsDeviceEvent.Invoke(event);
}

void AnnounceToPlugins(void* nativeDevice, int renderer, KavexGfxDeviceEventType event)
{
    // The bounds are read again after each call: a plugin may load another.
    dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i].functions.setGraphicsDevice != nullptr)
            plugins[i].functions.setGraphicsDevice(nativeDevice, renderer, event);
}
} // namespace

dynamic_array<KavexPluginRegistry::Plugin>& KavexPluginRegistry::Get()
{
    // Never destroyed: plugins stay loaded until the process ends.
    static dynamic_array<Plugin>* s_Instance = new dynamic_array<Plugin>();
    return *s_Instance;
}

core::string FindPluginExecutable(const char* name)
{
    const core::string folder = AppendPathName(GetFileSystem().GetApplicationContentsPath(), "Plugins");
    const core::string plain(name);
    const core::string extension = core::string(".") + kPluginLibraryExtension;
    const bool hasExtension = plain.size() > extension.size() &&
                              strcmp(plain.c_str() + plain.size() - extension.size(), extension.c_str()) == 0;
    const core::string candidate =
        hasExtension ? AppendPathName(folder, plain)
                     : AppendPathNameExtension(AppendPathName(folder, plain), kPluginLibraryExtension);
    const core::string executable = BundlePathToExecutablePath(candidate);
    return executable.empty() ? plain : executable;
}

const char* FindAndLoadKavexPlugin(const char* name, void** outHandle)
{
    if (outHandle != nullptr)
        *outHandle = nullptr;
    const char* resolved = nullptr;
    {
        Mutex::AutoLock lock(PluginPathNameContainer::PathNameMapLock());
        std::map<core::string, core::string>& map = PluginPathNameContainer::PathNameMap();
        const core::string key(name);
        std::map<core::string, core::string>::iterator found = map.find(key);
        if (found == map.end())
        {
            const core::string candidate = EmbeddedRuntimeCandidate(name);
            core::string path = !candidate.empty() && IsFileCreated(candidate) ? candidate : key;
            if (path == key)
                path = FindPluginExecutable(name);
            found = map.insert(std::make_pair(key, path)).first;
        }
        resolved = found->second.c_str();
    }

    if (resolved[0] == '\0' || strcmp(resolved, name) == 0)
        return resolved;
    core::string error;
    void* handle = PluginOpenLibrary(resolved, error);
    if (handle == nullptr)
    {
        ErrorString(Format("Couldn't open %s, error: %s", resolved, error.c_str()));
        return name;
    }
    // The loader counts every open: a library registered already gives its
    // extra reference back, so the one close of UnloadAllPlugins unmaps it.
    const dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        if (plugins[i].handle == handle)
        {
            PluginCloseLibrary(handle);
            if (outHandle != nullptr)
                *outHandle = handle;
            return resolved;
        }
    }
    KavexPluginFunctions functions = {Lookup<SetGraphicsDeviceFunc>(handle, 0),
                                      Lookup<RenderEventFunc>(handle, 1),
                                      Lookup<GetAudioEffectDefinitionsFunc>(handle, 2),
                                      Lookup<PluginLoadFunc>(handle, 3),
                                      Lookup<PluginUnloadFunc>(handle, 4),
                                      Lookup<RenderingExtEventFunc>(handle, 5),
                                      Lookup<RenderingExtQueryFunc>(handle, 6),
                                      Lookup<ShaderCompilerExtEventFunc>(handle, 7)};
    RegisterPlugin(handle, functions);
    if (outHandle != nullptr)
        *outHandle = handle;
    return resolved;
}

void RegisterPlugin(void* handle, KavexPluginFunctions& functions)
{
    dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i].handle == handle)
            return;
    plugins.push_back(KavexPluginRegistry::Plugin{handle, functions});

    if (functions.pluginLoad != nullptr)
        functions.pluginLoad(GetKavexInterfaces());
    if (s_AnnouncedDevice.exists && functions.setGraphicsDevice != nullptr)
        functions.setGraphicsDevice(s_AnnouncedDevice.nativeDevice, s_AnnouncedDevice.renderer,
                                    kKavexGfxDeviceEventInitialize);
    if (functions.renderingExtEvent != nullptr || functions.renderingExtQuery != nullptr)
        KavexRenderingExtRegisterPlugin(handle, functions.renderingExtEvent, functions.renderingExtQuery);
    if (functions.shaderCompilerExtEvent != nullptr)
        KavexShaderExtRegisterPlugin(handle, functions.shaderCompilerExtEvent);
}

void PluginsSetGraphicsDevice(void* nativeDevice, int renderer, KavexGfxDeviceEventType event)
{
    if (event == kKavexGfxDeviceEventInitialize)
    {
        SetKavexGraphicsRenderer(static_cast<KavexGfxRenderer>(renderer));
        s_AnnouncedDevice.exists = true;
        s_AnnouncedDevice.nativeDevice = nativeDevice;
        s_AnnouncedDevice.renderer = renderer;
    }
    else if (event == kKavexGfxDeviceEventShutdown)
    {
        s_AnnouncedDevice = AnnouncedDevice();
    }
    AnnounceToDeviceEventCallbacks(event);
    AnnounceToPlugins(nativeDevice, renderer, event);
}

void PluginsRenderMarker(int eventId)
{
    if (!s_AnnouncedDevice.exists)
        return;
    // The device's state is saved around each plugin's drawing.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        if (plugins[i].functions.renderEvent == nullptr)
            continue;
        if (device != nullptr)
            device->BeforePluginRender();
        plugins[i].functions.renderEvent(eventId);
        if (device != nullptr)
            device->AfterPluginRender();
    }
}

int g_Renderer = -1;

void KavexGfxInitedCallback()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        g_Renderer = device->GetRenderer();
    // The Metal surfaces' textures take a usage only once this is known.
    if (g_Renderer == kGfxRendererMetal)
        InitRenderingMTL();
}

namespace
{
// The graphics device sits below the plugins and reaches them through these.
struct GfxDevicePluginHooksInstaller
{
    GfxDevicePluginHooksInstaller()
    {
        GfxDevicePluginHooks hooks;
        hooks.renderMarker = PluginsRenderMarker;
        hooks.setGraphicsDevice = PluginsSetGraphicsDevice;
        hooks.gfxInited = KavexGfxInitedCallback;
        SetGfxDevicePluginHooks(hooks);
    }
};
GfxDevicePluginHooksInstaller s_GfxDevicePluginHooksInstaller;
} // namespace

int PluginsGetCount()
{
    return static_cast<int>(KavexPluginRegistry::Get().size());
}

int GetAudioEffectDefinitions(unsigned index, KavexAudioEffectDefinition*** definitions)
{
    dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    if (index >= plugins.size() || plugins[index].functions.getAudioEffectDefinitions == nullptr)
        return 0;
    return plugins[index].functions.getAudioEffectDefinitions(definitions);
}

void PluginsLoadPreloadedPlugins(const std::vector<core::string>& names)
{
    for (const core::string& name : names)
    {
        FindAndLoadKavexPlugin(name.c_str(), nullptr);
        SetKavexGraphicsRenderer(kKavexGfxRendererNull);
        AnnounceToDeviceEventCallbacks(kKavexGfxDeviceEventInitialize);
        AnnounceToPlugins(nullptr, kKavexGfxRendererNull, kKavexGfxDeviceEventInitialize);
    }
}

void UnloadAllPlugins()
{
    dynamic_array<KavexPluginRegistry::Plugin>& plugins = KavexPluginRegistry::Get();
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        if (plugins[i].functions.pluginUnload != nullptr)
            plugins[i].functions.pluginUnload();
        RemoveExtensionPluginsOf(plugins[i].handle);
        PluginCloseLibrary(plugins[i].handle);
    }
    plugins.clear();
    Mutex::AutoLock lock(PluginPathNameContainer::PathNameMapLock());
    PluginPathNameContainer::PathNameMap().clear();
}
