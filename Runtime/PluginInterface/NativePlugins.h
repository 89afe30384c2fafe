#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PluginInterface/IKavexGraphics.h"
#include "Runtime/PluginInterface/IKavexInterface.h"
#include "Runtime/PluginInterface/IKavexRenderingExtensions.h"
#include "Runtime/PluginInterface/IKavexShaderCompilerAccess.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Native plugins: shared libraries in the Plugins folder beside the player
// (Plugins/<name>.so, or a folder Plugins/<name>.so/ holding the library)
// that export some of the C entry points named below. A plugin is loaded
// once, registered in load order, handed the interface registry, and then
// told of graphics-device events and render events.
//
// Threads: the path map is locked (the script runtime's resolver may ask
// from any thread); the registry, the device state and the entry-point
// calls are not: loading, registration and device events happen on the main
// thread, render events on the thread that executes the device's commands.

struct KavexAudioEffectDefinition;
extern "C"
{
    typedef int (*GetAudioEffectDefinitionsFunc)(KavexAudioEffectDefinition*** definitions);
}

// The exported names, in the order they are looked up.
extern const char* const kKavexPluginEntryPointNames[8];

// The entry points of one plugin, in lookup order; any may be null (a
// missing entry point is never called).
struct KavexPluginFunctions
{
    SetGraphicsDeviceFunc setGraphicsDevice;                 // "KavexSetGraphicsDevice"
    RenderEventFunc renderEvent;                             // "KavexRenderEvent"
    GetAudioEffectDefinitionsFunc getAudioEffectDefinitions; // "KavexGetAudioEffectDefinitions"
    PluginLoadFunc pluginLoad;                               // "KavexPluginLoad"
    PluginUnloadFunc pluginUnload;                           // "KavexPluginUnload"
    RenderingExtEventFunc renderingExtEvent;                 // "KavexRenderingExtEvent"
    RenderingExtQueryFunc renderingExtQuery;                 // "KavexRenderingExtQuery"
    ShaderCompilerExtEventFunc shaderCompilerExtEvent;       // "KavexShaderCompilerExtEvent"
};

class KavexPluginRegistry
{
public:
    struct Plugin
    {
        void* handle;
        KavexPluginFunctions functions;
    };
    // In registration order, at most one record per library handle.
    static dynamic_array<Plugin>& Get();
};

// Resolves the name, loads the library and registers it. Returns the
// resolved path (valid until UnloadAllPlugins), or the name itself when
// nothing was loaded (no such plugin, or the library did not open: "Couldn't
// open %s, error: %s" is logged), or "" when resolution found nothing.
// *outHandle, when given, is null first and the library handle on success.
// Asking again finds the same library and registers it once; the extra
// reference the loader counted is given back at once.
const char* FindAndLoadKavexPlugin(const char* name, void** outHandle);
// The plugin's library in the Plugins folder beside the player:
// Plugins/<name>.so (Plugins/<name> when the name ends in ".so"), as a file
// or as a folder holding it; the name itself when there is none.
core::string FindPluginExecutable(const char* name);
// Adds a loaded library and runs its load sequence: "KavexPluginLoad" with
// the interface registry, then "KavexSetGraphicsDevice" (device, renderer,
// initialise) when a device has been announced, then the extension lists.
// A handle already registered is left alone.
void RegisterPlugin(void* handle, KavexPluginFunctions& functions);

// Device events, in this order: the renderer is stored (initialise only),
// the device-event callbacks of the graphics interface hear the event, then
// every plugin's "KavexSetGraphicsDevice". The graphics device calls it as it
// is created (initialise) and destroyed (shut down); until the device layer
// exists, the device last announced stands for the current device.
void PluginsSetGraphicsDevice(void* nativeDevice, int renderer, KavexGfxDeviceEventType event);
// Hands the event id to every plugin's "KavexRenderEvent", in order, while
// a device has been announced (and not shut down); nothing without one.
void PluginsRenderMarker(int eventId);
int PluginsGetCount();
// The renderer in use, stored by KavexGfxInitedCallback (-1 before a
// device exists).
extern int g_Renderer;
// Run by the graphics layer once its device is created and initialised.
void KavexGfxInitedCallback();
// Plugin index's "KavexGetAudioEffectDefinitions"; 0, leaving definitions
// untouched, for an index out of range or a plugin without it.
int GetAudioEffectDefinitions(unsigned index, KavexAudioEffectDefinition*** definitions);
// Loads each named plugin in order; after each, announces the null renderer
// (null device, kKavexGfxRendererNull, initialise) to the device-event
// callbacks and every registered plugin, so earlier plugins hear it again.
void PluginsLoadPreloadedPlugins(const std::vector<core::string>& names);
// Calls every plugin's "KavexPluginUnload" and closes it, in order; empties
// the registry and forgets every resolved path. The extension lists lose the
// closed libraries' entries, so nothing calls into an unmapped library.
void UnloadAllPlugins();

// The dynamic loader (PlatformDependent/Linux/NativePlugins.cpp).
// Opens with immediate binding; null with the loader's text in error.
void* PluginOpenLibrary(const char* path, core::string& error);
// The address of an exported symbol; null when there is none.
void* LoadPluginFunction(void* handle, const char* symbol);
void PluginCloseLibrary(void* handle);

// Digests over libcrypto: 16 bytes of MD5, 20 of SHA-1 into digest; true.
bool ComputeMD5Hash(const unsigned char* data, unsigned long length, unsigned char* digest);
bool ComputeSHA1Hash(const unsigned char* data, unsigned long length, unsigned char* digest);
