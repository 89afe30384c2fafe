#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The shell's side of Metal rendering. The engine does not draw into the
// window's drawable directly: the shell owns the Metal device, the view's
// Metal layer and its drawables, an off-screen target at the size the
// screen manager asks for, a shared depth-stencil texture, and the
// render-surface records through which the Metal device sees them as its
// back buffer. Each frame the device starts the frame here, renders into the
// back buffer, and at present the shell copies the off-screen target into
// the next drawable (scaled to the drawable, flipped vertically) and
// presents that drawable. When the rendering size equals the drawable size
// there is no off-screen target: the engine renders straight into the
// drawable and nothing is copied.
//
// The display surface below is one view's; MetalSurfaceHelper rebuilds it
// when its inputs change and keeps the current one. Main thread only; where
// the real device is touched its thread ownership is taken when this thread
// lacks it.

// Pixel formats of the colour textures (BGRA8, or the same in sRGB) and of
// the shared depth-stencil texture.
const uint32_t kDisplaySurfaceColorFormat = MTLPixelFormatBGRA8Unorm;
const uint32_t kDisplaySurfaceColorFormatSRGB = MTLPixelFormatBGRA8Unorm_sRGB;
const uint32_t kDisplaySurfaceDepthFormat = MTLPixelFormatDepth32Float_Stencil8;

struct KavexDisplaySurfaceMTL
{
    RenderSurfaceBase* colorBuffer = nullptr;       // what the engine renders the frame to
    RenderSurfaceBase* depthBuffer = nullptr;       // the depth the engine renders to
    RenderSurfaceBase* systemColorBuffer = nullptr; // stands for the window's drawable
    RenderSurfaceBase* systemDepthBuffer = nullptr; // the drawable side's depth (a dummy)
    // Platform references released when the rendering surface is rebuilt;
    // nothing sets them on this platform.
    void* platformReferences[3] = {nullptr, nullptr, nullptr};
    uint32_t targetW = 0, targetH = 0; // rendering size
    uint32_t systemW = 0, systemH = 0; // drawable size of the layer
    int msaaSamples = 0;
    int forceTargetTexture = 0; // non-zero: an off-screen target even at the drawable's size
    int srgb = 0;
    int disableDepthAndStencil = 0;
    CAMetalLayer* layer = nullptr; // the view's, not owned
    MTLDeviceRef device;
    MTLCommandQueueRef commandQueue;    // this surface's, made from the device at creation
    CAMetalDrawableRef drawable;        // acquired this frame, or null
    MTLTextureRef systemColorTexture;   // at the rendering size
    MTLTextureRef drawableTexture;      // stands for the drawable this frame
    MTLTextureRef targetColorTexture;   // "targetColorRT", null when rendering at the drawable's size
    MTLTextureRef targetAAColorTexture; // "targetAAColorRT", or null
    MTLTextureRef depthTexture;         // the shared depth-stencil texture ...
    MTLTextureRef stencilTexture;       // ... held in both fields
    uint32_t systemPixelFormat = 0;     // kDisplaySurfaceColorFormat or its sRGB form
};

// The descriptions of a display surface: the system one (drawable size, one
// sample) and the target one (rendering size, the surface's samples), both
// marked as back buffer.
RenderSurfaceDesc GetSystemSurfaceDesc(const KavexDisplaySurfaceMTL& s);
RenderSurfaceDesc GetTargetSurfaceDesc(const KavexDisplaySurfaceMTL& s);
// The sample count a texture of `requested` samples gets on the device: a
// count the device says it does not support becomes 4; a device that does
// not answer the query takes only 1 and 4, anything else becomes 4.
uint32_t GetSupportedSampleCount(const MTLDevice& device, int requested);

// The steps that build a display surface; each Create replaces what its
// Destroy clears.
void CreateSystemRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s);
void DestroySystemRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s);
void CreateRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s);
void DestroyRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s);
void CreateSharedDepthbufferMTL(KavexDisplaySurfaceMTL* s);
void DestroySharedDepthbufferMTL(KavexDisplaySurfaceMTL* s);
void CreateKavexRenderBuffersMTL(KavexDisplaySurfaceMTL* s);
void DestroyKavexRenderBuffersMTL(KavexDisplaySurfaceMTL* s);

// A frame on a display surface: start (the frame renders into the system
// colour texture, or detaches the cameras when there is none), acquisition
// of the drawable (null for a null surface or when the layer has none),
// the copy into the drawable when there is an off-screen target, the
// presentation of an acquired drawable, and the end.
void StartFrameRenderingMTL(KavexDisplaySurfaceMTL* s);
void EndFrameRenderingMTL(KavexDisplaySurfaceMTL* s);
MTLTextureRef AcquireDrawableMTL(KavexDisplaySurfaceMTL* s);
void PreparePresentMTL(KavexDisplaySurfaceMTL* s);
void PresentMTL(KavexDisplaySurfaceMTL* s);

// The function interface of the Metal device and of plugins.
int KavexSelectedRenderingAPI(); // 4
// The screenshot module's queue; its interface has no queue in this build
// yet, so nothing is ever requested and there is nothing to capture.
bool KavexIsCaptureScreenshotRequested();
void KavexCaptureScreenshot();
bool KavexDisableDepthAndStencilBuffers(); // the player setting
int KavexGetDesiredMSAASampleCount();      // 0
bool KavexGetSRGBRequested();              // the active colour space is linear
// The device's own record of a surface; null for null.
void* KavexNativeRenderBufferFromHandle(RenderSurfaceBase* surface);
// Surfaces over Metal textures: `surface` is filled (a new record when
// null) and returned; the record's texture is `texture`.
RenderSurfaceBase* KavexCreateExternalSurfaceMTL(RenderSurfaceBase* surface, bool isColor, const MTLTextureRef& texture,
                                                 const RenderSurfaceDesc& desc);
RenderSurfaceBase* KavexCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, const MTLTextureRef& texture,
                                                      const MTLTextureRef& resolveTexture,
                                                      const RenderSurfaceDesc& desc,
                                                      KavexDisplaySurfaceMTL* displaySurface);
RenderSurfaceBase* KavexCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, const MTLTextureRef& depthTexture,
                                                      const MTLTextureRef& stencilTexture,
                                                      const RenderSurfaceDesc& desc);
// A surface without a texture (a reused record gives its texture back to
// the device first).
RenderSurfaceBase* KavexCreateDummySurface(RenderSurfaceBase* surface, bool isColor, const RenderSurfaceDesc& desc);
// Gives the surface's textures back; null is ignored. The record stays.
void KavexDestroyExternalSurface(RenderSurfaceBase* surface);
// Cameras rendering into these surfaces stop doing so (their target
// texture is reset). This build has no cameras yet: nothing to reset.
void KavexDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void KavexSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Copies `color` into the drawable that `systemColor` stands for (its
// resolve texture when it has one), scaled and flipped vertically.
void KavexBlitToBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth);
// The current surface's back buffer; null without one.
RenderSurfaceBase* KavexBackbufferColor();
RenderSurfaceBase* KavexBackbufferDepth();
void KavexStartFrameRendering();
void KavexEndFrame();
void KavexPresentContextCallback();
void KavexPrepareScreenshot();
void KavexDestroySurface();
// The Metal framework (null when the system has none), the chosen device
// and the shared command queue, each looked up once.
const void* KavexGetMetalBundle();
MTLDeviceRef KavexGetMetalDevice();
MTLCommandQueueRef KavexGetMetalCommandQueue();

// Chooses the Metal device: "force-device-index" N (0 without a number)
// within the list, else the first device whose power matches
// "force-low-power-device" (high power without it), else device 0. Null
// without a framework or devices. Logs the list and the choice.
MTLDeviceRef GetMetalDevice();
// Once after the Metal device was made: whether texture descriptors take a
// usage.
void InitRenderingMTL();
// What InitRenderingMTL found (false before it ran).
bool GetMTLTextureDescriptorsTakeUsage();
// Forgets the cached framework, device, queue and descriptor answer, and
// the current surface holder (for device shutdown and tests).
void ResetRenderingMTL();
