#pragma once

// Rendering-extension plugins: the renderer tells them of stereo eyes and
// custom blits and asks them yes/no questions. Plugins compile against this
// header; its values and layouts are fixed.

#include <stdint.h>

// Events below kKavexRenderingExtUserEventsStart are the engine's; plugins
// reserve further ids through IKavexGraphics::ReserveEventIDRange.
typedef enum KavexRenderingExtEventType
{
    kKavexRenderingExtEventStereoEyeEnd = 0,   // data: the eye index
    kKavexRenderingExtEventStereoEyeBegin = 1, // data: the eye index
    kKavexRenderingExtEventCustomBlit = 6,     // data: KavexRenderingExtCustomBlitParams*
    kKavexRenderingExtUserEventsStart = 7
} KavexRenderingExtEventType;

// Questions, each a bit of its own.
typedef enum KavexRenderingExtQueryType
{
    kKavexRenderingExtQueryOverrideVROcclusionMesh = 4, // yes: the occlusion mesh is not drawn
    kKavexRenderingExtQueryUseWholeTargetRect = 8,      // yes: a camera into a texture uses all of it
    kKavexRenderingExtQueryVRDeviceFlag = 16,           // yes: a device flag is set as VR rendering starts
    kKavexRenderingExtQueryCustomBlitEyeTextures = 32   // yes: eye textures go to the plugins as custom blits
} KavexRenderingExtQueryType;

// Handed through unchanged: the source texture id, then four fields the
// issuer and the plugins agree on (the VR eye-texture blit gives 0, 0, its
// eye-texture counter, and 1 in its blit mode 2, else 0).
typedef struct KavexRenderingExtCustomBlitParams
{
    uint32_t sourceTextureId;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t eyeTextureCounter;
    uint32_t blitMode;
} KavexRenderingExtCustomBlitParams;

#ifdef __cplusplus
static_assert(sizeof(KavexRenderingExtCustomBlitParams) == 20, "five 32-bit fields");
extern "C"
{
#endif
    typedef void (*RenderingExtEventFunc)(KavexRenderingExtEventType event, void* data);
    typedef bool (*RenderingExtQueryFunc)(KavexRenderingExtQueryType query);
#ifdef __cplusplus
}
#endif
