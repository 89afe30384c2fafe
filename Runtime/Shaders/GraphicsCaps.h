#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
// graphicsShaderLevel is the shader model of shaderCaps.
#include "Runtime/GfxDevice/ShaderTargetLevel.h"

// Bits of a shader requirement set that the capabilities and their readers
// name. The full set belongs to the shader compiler.
enum ShaderRequirements : uint32_t
{
    kShaderRequireNothing = 0,
    kShaderRequire2DArray = 1u << 10,
    kShaderRequireInstancing = 1u << 11,
    kShaderRequireCubeArray = 1u << 13,
    kShaderRequireCompute = 1u << 14
};

// The number of texture formats (1 to 63 name one) and render texture
// formats (0 to 25) the support tables hold.
enum
{
    kTextureFormatCount = 64,
    kRenderTextureFormatCount = 26
};

// What the active graphics device can do. One record per process, filled by
// the device that starts (InitNull for the null device) and read from any
// thread afterwards without locking. Fields the player does not read yet are
// left out; the defaults are the conservative ones a device overrides.
struct GraphicsCaps
{
    // Identity: the script properties graphicsDeviceName, ...Vendor and
    // ...Version read the strings; ...VendorID and ...ID the ids.
    core::string rendererString;
    core::string vendorString;
    core::string driverVersionString;
    core::string fixedVersionString;
    core::string driverLibraryString;
    int vendorID = 0;
    int rendererID = 0;
    // Shader features the device supports; graphicsShaderLevel derives from it.
    uint32_t shaderCaps = 1;
    // Megabytes; scripts see it truncated toward zero.
    float videoMemoryMB = 16.0f;
    // Texture origin at the bottom (graphicsUVStartsAtTop is the opposite).
    bool usesOpenGLTextureCoords = false;
    bool usesReverseZ = false;
    // The largest vSync count the device applies itself (4 on OpenGL); a
    // larger count is paced by the player.
    int maxVSyncCount = 4;

    int maxAnisoLevel = 1;
    int maxTexUnits = 8;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = true;
    bool hasMultiSample = false;
    bool hasSeparateMRTBlend = false;

    // Indexed by TextureFormat and RenderTextureFormat.
    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};

    bool has3DTextures = false;
    // Non-power-of-two textures: 0 none, 1 restricted, 2 full.
    int npotSupport = 0;
    // The same scale for render textures; supportsImageEffects is > 0.
    int npotRenderTextureSupport = 0;
    bool hasRenderToCubemap = true;
    bool has3DRenderTextures = false;
    bool hasRawShadowDepthSampling = true;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasNativeShadowMap = true;
    bool needsToSwizzleVertexColors = false;
    // Non-zero when sparse textures work.
    int hasSparseTextures = 0;
    // CopyTextureSupport flags, 31 for all.
    int copyTextureSupport = 0;

    // Presenting draws the screen's blit texture instead of swapping.
    bool requiresBlitToPresent = false;

    GraphicsCaps();

    // The null device's answers over the defaults.
    void InitNull();

    // Why this machine cannot run the player; empty when it can.
    core::string CheckGPUSupported() const { return core::string(); }
};
GraphicsCaps& GetGraphicsCaps();
