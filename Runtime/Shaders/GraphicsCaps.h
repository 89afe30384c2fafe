#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
// graphicsShaderLevel is the shader model of shaderCaps.
#include "Runtime/GfxDevice/ShaderTargetLevel.h"

// Bits of a shader requirement set that the capabilities and their readers
// name. The full set belongs to the shader compiler.
enum ShaderRequirements : uint32_t
{
    kShaderRequireNothing = 0,
    kShaderRequireMRT4 = 1u << 4,
    kShaderRequireDeferredPaths = 1u << 7,
    kShaderRequire2DArray = 1u << 10,
    kShaderRequireInstancing = 1u << 11,
    kShaderRequireGeometry = 1u << 12,
    kShaderRequireCubeArray = 1u << 13,
    kShaderRequireCompute = 1u << 14,
    kShaderRequireRandomWrite = 1u << 15,
    kShaderRequireTessellationCompute = 1u << 16,
    kShaderRequireTessellationShaders = 1u << 17,
    kShaderRequireSparseTexture = 1u << 18,
    kShaderRequireMRT8 = 1u << 21
};

// The sizes of the per-format tables: texture formats (1 to 63 name one),
// render texture formats (0 to 25) and graphics formats come with their
// enumerations, depth buffer formats are counted here; the vertex formats'
// count comes with the vertex layouts.
enum
{
    kDepthBufferFormatCount = 3
};
static_assert(kVertexFormatCount == 13, "the capabilities keep a dimension for each of the 13 vertex formats");

// The bits of a graphics format's usage set (formatCaps, FormatUsageFlags).
// Render-target use at an MSAA level is kFormatUsageRender shifted left by
// the level (1, 2, 3 for 2, 4, 8 samples).
enum : FormatUsageFlags
{
    kFormatUsageSample = FormatUsageFlag(kUsageSample),
    kFormatUsageLoadStore = FormatUsageFlag(kUsageLoadStore),
    kFormatUsageRender = FormatUsageFlag(kUsageRender)
};

// The renderer whose sRGB support the GPU check skips (GfxDeviceRenderer's
// null device) and the renderers it checks the GL version of.
enum
{
    kGraphicsCapsNullRenderer = 4,
    kGraphicsCapsOpenGLES20Renderer = 8,
    kGraphicsCapsOpenGLES3xRenderer = 11,
    kGraphicsCapsOpenGLCoreRenderer = 17
};

// The OpenGL feature levels the GL facts name (GfxDeviceLevelGL's values).
enum GraphicsCapsGLESLevel : int32_t
{
    kGraphicsCapsGLESLevelNone = 0,
    kGraphicsCapsGLESLevelES20 = 1,
    kGraphicsCapsGLESLevelES30 = 2,
    kGraphicsCapsGLESLevelES31 = 3,
    kGraphicsCapsGLESLevelES31AEP = 4
};

// The facts only the OpenGL device and its companions read; zero until the
// GL device's detection fills them.
struct GraphicsCapsGLES
{
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t deviceLevel = kGraphicsCapsGLESLevelNone; // GfxDeviceLevelGL
};

// What the active graphics device can do. One record per process, made
// with conservative defaults, filled once by the device being created (the
// null device's InitNull, the GL device's detection), completed by
// SharedCapsPostInitialize, and from then on only read (activeTier aside,
// which GfxDevice::SetActiveTier writes). Written on the thread that creates
// the device before rendering starts; read from any thread afterwards
// without locking. Script properties read several fields directly (named
// beside them).
struct GraphicsCaps
{
    // Identity. graphicsDeviceName, ...Vendor and ...Version read the
    // rendererString, vendorString and fixedVersionString; ...VendorID and
    // ...ID the PCI ids.
    core::string rendererString;
    core::string vendorString;
    core::string driverVersionString;
    core::string fixedVersionString;
    core::string driverLibraryString;
    int32_t vendorID{};
    int32_t rendererID{};
    // ShaderRequirements bits the device supports; graphicsShaderLevel
    // derives from it.
    uint32_t shaderCaps{};
    // The quality tier in use: an index into the per-tier graphics settings.
    int32_t activeTier{};
    // Vertex channels (a channel mask) meshes get a default stream for.
    uint32_t requiredShaderChannels{};
    // Megabytes; scripts see it truncated toward zero.
    float videoMemoryMB{};
    // Texture origin at the bottom (graphicsUVStartsAtTop is the opposite).
    bool usesOpenGLTextureCoords{};
    bool usesReverseZ{};
    // The largest vSync count the device applies itself; a larger count is
    // paced by the player.
    int32_t maxVSyncCount{};

    // Limits.
    int32_t maxAnisoLevel{};
    int32_t maxTexUnits{};
    int32_t maxTextureSize{};
    int32_t maxCubeMapSize{};
    int32_t maxRenderTextureSize{};
    int32_t maxTextureArraySlices{};
    int32_t maxMRTs{};
    // Random-write targets bound at once; script setters refuse indices at
    // or above it.
    int32_t maxRandomWrite{};

    bool hasAnisoFilter{};
    bool hasMipLevelBias{};
    bool hasMipMaxLevel{};
    bool hasMultiSample{};
    bool hasMultiSampleAutoResolve{};
    bool hasMultiviewMultisampledRenderToTexture{};
    // Surfaces made with the memoryless flag get load action 2 and store
    // action 1.
    bool hasMemorylessRenderTargets{};
    bool hasSeparateMRTBlend{};
    bool hasBlendMinMax{};
    bool hasBlendAdvanced{};
    bool hasBlendAdvancedCoherent{};
    bool hasTimerQuery{};
    bool hasRenderTextureMips{};

    // FormatUsage bits of each GraphicsFormat.
    uint32_t formatCaps[kGraphicsFormatCount]{};
    // Indexed by TextureFormat and RenderTextureFormat.
    bool supportsTextureFormat[kTextureFormatCount]{};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount]{};
    bool supportsRandomWriteOnRenderTextureFormat[kRenderTextureFormatCount]{};
    // Bit n: n samples allowed, per RenderTextureFormat (linear and sRGB)
    // and per DepthBufferFormat.
    uint64_t msaaSampleCountsLinear[kRenderTextureFormatCount]{};
    uint64_t msaaSampleCountsSRGB[kRenderTextureFormatCount]{};
    uint64_t msaaSampleCountsDepth[kDepthBufferFormatCount]{};

    bool hasHalfFloatFiltering{};
    bool hasFloatFiltering{};
    bool hasDepthTextureFiltering{};
    bool hasMirrorOnceWrap{};
    bool needsRGBAEncodedShadowMaps{};
    bool has3DTextures{};
    // Non-power-of-two textures: 0 none, 1 restricted, 2 full.
    int32_t npotSupport{};
    // The same scale for render textures; supportsImageEffects is > 0.
    int32_t npotRenderTextureSupport{};
    bool hasSRGBReadWrite{};
    bool clearHonoursViewport{};
    bool hasRenderToCubemap{};
    bool has3DRenderTextures{};
    bool hasShadows{};
    bool hasRawShadowDepthSampling{};
    bool hasNativeDepthTexture{};
    bool hasStencilInDepthTexture{};
    bool hasNativeShadowMap{};
    // Tile-based GPU: a camera clear of depth and stencil clears colour too.
    bool hasTiledGPU{};
    bool isPowerVRGPU{};
    bool isDesktopClassGPU{};
    bool hasGPUSkinning{};
    // Bit n-1: n components of that VertexFormat allowed.
    uint32_t vertexFormatDimensions[kVertexFormatCount]{};
    bool needsToSwizzleVertexColors{};
    // The deferred lighting and deferred shading paths; set by
    // SharedCapsPostInitialize.
    bool hasPrePassRenderLoop{};
    bool hasDeferredRenderLoop{};
    // Non-zero when sparse textures work.
    int32_t hasSparseTextures{};
    // CopyTextureSupport flags, 31 for all.
    int32_t copyTextureSupport{};
    bool disableSoftShadows{};
    bool hasSRGBAwareBlit{};
    bool hasSRGBWriteToggle{};
    GraphicsCapsGLES gles{};

    // Presenting draws the screen's blit texture instead of swapping (a
    // Metal device's own fact).
    bool requiresBlitToPresent{};

    // Zeroes the record, then sets the defaults.
    GraphicsCaps();
    // Copies are for saving and restoring the process's record (tests).

    // Frees the five strings' storage; the record stays usable.
    void ClearMemory();
    // ClearMemory on the global record; the device's destruction calls it.
    static void CleanupGraphicsCapsMemory();

    // The null device's answers over the defaults; logs the device's
    // identity to the console.
    void InitNull();

    // Every bit of requirements is in shaderCaps, and sparse textures work
    // when it asks for them.
    bool SupportsShaderRequirements(uint32_t requirements) const;

    // Why this machine cannot run the player on the current device (its
    // renderer, the GL version in gles, the active colour space); empty
    // when it can.
    core::string CheckGPUSupported() const;
    // The same for a renderer (GfxDeviceRenderer) and whether the active
    // colour space is linear.
    core::string CheckGPUSupported(int renderer, bool linearColorSpace) const;

    // Completes the record once a device filled it: the deferred paths from
    // the physical memory, then every graphicsCapsInitialized callback in
    // registration order.
    void SharedCapsPostInitialize();
    // The same with the physical memory given (0 for unknown).
    void SharedCapsPostInitialize(int physicalMemoryMB);
};
// The process's record, made on first use.
GraphicsCaps& GetGraphicsCaps();

// Format queries over the process's record. A GraphicsFormat is 0 (none)
// to kGraphicsFormatCount - 1; every format names a fall-back format, and
// 0 ends every chain. An MSAA level is 0 to 3 (1, 2, 4, 8 samples).
// formatSupport 0 asks for the exact format, 1 accepts any format of its
// fall-back chain. Formats and levels out of range answer 0 or false.
// The first format of the chain from format that has the usage, or 0.
GraphicsFormat GetFallbackSampledFormat(GraphicsFormat format);
GraphicsFormat GetFallbackRenderFormat(GraphicsFormat format, int msaaLevel);
GraphicsFormat GetFallbackLoadStoreFormat(GraphicsFormat format);
bool HasSampledTexture(GraphicsFormat format, int formatSupport);
bool HasRenderTexture(GraphicsFormat format, int msaaLevel, int formatSupport);
bool HasLoadStoreTexture(GraphicsFormat format, int formatSupport);
// The fall-back of each format: the format table's fallbackFormat unless
// a test installs its own; with none installed no format has a fall-back.
// Returns the query it replaced.
typedef GraphicsFormat (*GraphicsFormatFallbackQuery)(GraphicsFormat format);
GraphicsFormatFallbackQuery SetGraphicsFormatFallbackQuery(GraphicsFormatFallbackQuery query);

