#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The GL version of each core level, kGfxLevelCore32 first.
const struct
{
    int major, minor;
} kCoreLevelVersions[] = {{3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}};

void SetGLFacts(GraphicsCaps& caps, GfxDeviceRenderer renderer, GfxDeviceLevelGL level)
{
    GraphicsCapsGLES& gles = caps.gles;
    if (renderer == kGfxRendererOpenGLCore)
    {
        const int index = level < kGfxLevelCore32 || level > kGfxLevelCore45 ? kGfxLevelCore45 - kGfxLevelCore32
                                                                             : level - kGfxLevelCore32;
        gles.majorVersion = kCoreLevelVersions[index].major;
        gles.minorVersion = kCoreLevelVersions[index].minor;
        gles.deviceLevel = kGfxLevelCore32 + index;
    }
    else
    {
        const bool es2 = renderer == kGfxRendererOpenGLES20;
        gles.majorVersion = es2 ? 2 : 3;
        gles.minorVersion = 0;
        gles.deviceLevel = es2 ? kGfxLevelES2 : kGfxLevelES3;
    }
    // Every level from ES 3 and core 3.2 up reads and writes sRGB.
    caps.hasSRGBReadWrite = gles.majorVersion >= 3;
}
} // namespace

GfxDevice* CreateGLESGfxDevice(GfxDeviceRenderer renderer)
{
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    const GfxDeviceLevelGL level = g_ForcedGLLevel != kGfxLevelNone ? g_ForcedGLLevel : g_RequestedGLLevel;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.InitNull();
    SetGLFacts(caps, renderer, level);
    g_RequestedGLLevel = static_cast<GfxDeviceLevelGL>(caps.gles.deviceLevel);
    return KAVEX_NEW(GfxDeviceNull, kMemGfxDevice)(renderer);
}
