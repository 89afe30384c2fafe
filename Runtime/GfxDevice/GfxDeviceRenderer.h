#pragma once

#include <cstdint>

// The renderer a device implements (GfxDeviceRenderer), how it runs
// (GfxThreadingMode), how InitializeGfxDevice asks for it
// (GfxCreateDeviceFlags) and the OpenGL feature levels (GfxDeviceLevelGL).
// The renderer values reach plugins and scripts unchanged.

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererOpenGL = 0,
    kGfxRendererD3D9 = 1,
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererGXM = 12,
    kGfxRendererPS4 = 13,
    kGfxRendererXboxOne = 14,
    kGfxRendererPSM = 15,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
    kGfxRendererD3D12 = 18,
    kGfxRendererN3DS = 19,
    kGfxRendererWiiU = 20,
    kGfxRendererVulkan = 21,
    kGfxRendererSwitch = 22,
    // One past the last renderer value; kGfxDeviceTypeNames has this many.
    kGfxRendererCount = 23,
    // The forced renderer when none is forced.
    kGfxRendererNone = -1
};

// 0: the application thread drives the concrete device; 1: a render thread
// executes the commands a client records; 2: a client records and executes
// on the same thread. 3 only in g_ForcedGfxThreadingMode: nothing forced.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeNotForced = 3
};

enum GfxCreateDeviceFlags : uint32_t
{
    kGfxCreateDeviceNone = 0,
    // The client runs its worker on a render thread of its own; without it
    // the client is single-threaded.
    kGfxCreateDeviceThreaded = 0x1,
    // No client: the concrete device itself.
    kGfxCreateDeviceDirect = 0x4,
    // An extra client sharing the current device's worker: not installed,
    // no pre-creation callbacks.
    kGfxCreateDeviceReserve = 0x20
};

enum GfxDeviceLevelGL : int32_t
{
    kGfxLevelNone = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCore32 = 5,
    kGfxLevelCore33 = 6,
    kGfxLevelCore40 = 7,
    kGfxLevelCore41 = 8,
    kGfxLevelCore42 = 9,
    kGfxLevelCore43 = 10,
    kGfxLevelCore44 = 11,
    kGfxLevelCore45 = 12
};
