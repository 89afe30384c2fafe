#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"

class GfxDevice;

// Device selection and creation: which renderer the player uses, whether
// a client stands in front of it, and the device's installation as the
// process's device. All of it runs on the main thread at start-up and
// shut-down.

// What the command line forces, written once by ParseGfxDeviceArgs before
// any device exists: a renderer (kGfxRendererNone for none; compared
// unsigned, so none is never below kGfxRendererCount), a threading mode
// (kGfxThreadingModeNotForced for none) and an OpenGL level (kGfxLevelNone
// for none). g_RequestedGLLevel is the level asked for when none is forced;
// the GL device overwrites it with the level it was made for.
extern GfxDeviceRenderer g_ForcedGfxRenderer;
extern GfxThreadingMode g_ForcedGfxThreadingMode;
extern GfxDeviceLevelGL g_ForcedGLLevel;
extern GfxDeviceLevelGL g_RequestedGLLevel;

// Reads "force-gfx-direct", "-st", "-mt" (first wins), "force-metal", then
// the OpenGL options ("force-glcore32" to "force-glcore45", "force-glcore",
// "force-opengl"; first wins, over "force-metal").
void ParseGfxDeviceArgs();

// The renderer's display name; "" for a value without one, "Unknown device
// type" from kGfxRendererCount up (unsigned, so negatives too).
const char* GetGfxDeviceTypeName(GfxDeviceRenderer renderer);
// Whether the renderer can run behind a render thread, and whether it only
// runs so (Direct3D 12, Vulkan).
bool IsThreadableGfxDevice(GfxDeviceRenderer renderer);
bool IsPureThreadableGfxDevice(GfxDeviceRenderer renderer);

// What device creation reads of the player and build settings, which the
// device layer cannot see: the player core fills it from them, passes it
// to InitializeGfxDevice and writes the graphics-jobs pair back (the
// "force-gfx-jobs" option may change it).
struct GfxDeviceStartupSettings
{
    bool haveSettings = false; // the player and the build settings exist
    bool graphicsJobs = false;
    int32_t graphicsJobMode = 0; // 0 native, 1 legacy
    // The renderers the build was made for, in order of preference.
    std::vector<int32_t> graphicsAPIs;
};
// The "force-gfx-jobs" value: "native" and "legacy" turn jobs on in that
// mode, "off" turns them off, anything else (compared exactly) turns them
// on and keeps the mode.
void ApplyForceGfxJobsValue(GfxDeviceStartupSettings& settings, const core::string& value);

// Everything the choice of devices depends on, so that it can be asked
// without a command line, a machine or settings.
struct GfxDeviceSelectionInput
{
    GfxDeviceRenderer forcedRenderer = kGfxRendererNone;
    GfxThreadingMode forcedThreadingMode = kGfxThreadingModeNotForced;
    bool humanControlling = false; // IsHumanControllingUs
    int processorCount = 1;
    bool graphicsJobs = false;
    bool haveSettings = false;
    std::vector<int32_t> graphicsAPIs;
    bool createWithoutBuild = false; // "force-gfx-without-build"
    uint32_t callerFlags = kGfxCreateDeviceNone;
};
struct GfxDeviceAttempt
{
    GfxDeviceRenderer renderer;
    uint32_t flags; // GfxCreateDeviceFlags
    bool operator==(const GfxDeviceAttempt& other) const { return renderer == other.renderer && flags == other.flags; }
};
// The devices to try, in order, and what to say about a forced renderer.
struct GfxDeviceSelection
{
    bool forced = false;         // print "Forcing GfxDevice: %s"
    bool forcedNotBuilt = false; // log that the build does not have it
    std::vector<GfxDeviceAttempt> attempts;
};
GfxDeviceSelection SelectGfxDevices(const GfxDeviceSelectionInput& input);

// Makes the device for a renderer and its flags: CreateClientGfxDevice
// unless another creator is installed (tests install one that records what
// is asked). Null restores CreateClientGfxDevice; returns the creator it
// replaced.
typedef GfxDevice* (*GfxClientDeviceCreator)(GfxDeviceRenderer renderer, uint32_t flags);
GfxClientDeviceCreator SetGfxClientDeviceCreator(GfxClientDeviceCreator creator);

// The concrete device of a renderer, or null: 4 the null device; 8, 11, 17
// the OpenGL device; 16 Metal where the operating system allows it. The
// flag has no effect here.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool flag);
// Metal is refused on macOS 10.12.2 and 10.12.3 (101202, 101203) unless the
// build lists Metal alone or "force-metal" asks for it.
bool IsMetalAllowedOnOperatingSystem(int operatingSystemNumeric, const std::vector<int32_t>& graphicsAPIs,
                                     bool forceMetal);

// Chooses and creates the device, then (without kGfxCreateDeviceReserve)
// installs it as the main device with the graphics layer's set-up. Null when
// no device could be made, or when a main device exists already. The first
// form reads the settings of the last call (none before one).
GfxDevice* InitializeGfxDevice(GfxCreateDeviceFlags flags, GfxDeviceStartupSettings& settings);
GfxDevice* InitializeGfxDevice(GfxCreateDeviceFlags flags);
// Deletes the main device InitializeGfxDevice made (one installed with
// SetGfxDevice is only taken away) and cleans up what it set up. Nothing
// without a main device.
void DestroyGfxDevice();

// Unloads every skinned mesh renderer from the device, then loads them
// again, through the graphics layer's hook (nothing without one).
void RecreateSkinnedMeshResources();

// What device creation needs of the graphics classes above the device
// layer, installed by them; a null entry is not called.
struct GfxDeviceGraphicsHooks
{
    void (*initializeRenderTextures)(); // RenderTextureMap's set-up
    void (*activateBackBuffer)();       // the back buffer as the active target
    void (*cleanupRenderTextures)();    // RenderTextureMap's clean-up
    void (*recreateSkinnedMeshResources)();
};
// Returns the hooks installed before.
GfxDeviceGraphicsHooks SetGfxDeviceGraphicsHooks(const GfxDeviceGraphicsHooks& hooks);
