#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The render texture formats a record supports before a device fills it.
const int kDefaultRenderTextureFormats[] = {7, 9};
// The render texture format of depth, which the deferred paths need.
const int kDepthRenderTextureFormat = 1;
// Below this much physical memory (MB) the deferred paths are left off.
const int kDeferredPathsMinimumMemoryMB = 450;
// The render targets deferred shading writes at once.
const int kDeferredShadingMinimumMRTs = 4;
// The vertex format dimensions the null device accepts: 1 to 4 components.
const uint32_t kNullVertexFormatDimensions = 15;

RuntimeStatic<GraphicsCaps, false> s_GraphicsCaps(kMemGfxDevice, alignof(GraphicsCaps));
} // namespace

GraphicsCaps::GraphicsCaps()
{
    shaderCaps = 1;
    activeTier = 2;
    requiredShaderChannels = 4;
    videoMemoryMB = 16.0f;
    // The GL device applies at most 4 itself; a device that does better
    // says so.
    maxVSyncCount = 4;

    maxAnisoLevel = 1;
    maxTexUnits = 8;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxTextureArraySlices = 1;
    maxMRTs = 1;

    hasMipLevelBias = true;
    hasBlendMinMax = true;
    hasRenderTextureMips = true;

    for (int format : kDefaultRenderTextureFormats)
        supportsRenderTextureFormat[format] = true;
    for (bool& supported : supportsRandomWriteOnRenderTextureFormat)
        supported = true;
    for (uint64_t& counts : msaaSampleCountsLinear)
        counts = ~uint64_t(0);
    for (uint64_t& counts : msaaSampleCountsSRGB)
        counts = ~uint64_t(0);
    for (uint64_t& counts : msaaSampleCountsDepth)
        counts = ~uint64_t(0);

    hasHalfFloatFiltering = true;
    hasFloatFiltering = true;
    hasDepthTextureFiltering = true;
    hasMirrorOnceWrap = true;
    clearHonoursViewport = true;
    hasRenderToCubemap = true;
    hasShadows = true;
    hasRawShadowDepthSampling = true;
    hasNativeShadowMap = true;
    isDesktopClassGPU = true;
}

void GraphicsCaps::ClearMemory()
{
    core::string* strings[] = {&rendererString, &vendorString, &driverVersionString, &fixedVersionString,
                               &driverLibraryString};
    for (core::string* text : strings)
    {
        core::string empty;
        text->swap(empty);
    }
}

void GraphicsCaps::CleanupGraphicsCapsMemory()
{
    if (!s_GraphicsCaps.IsNull())
        s_GraphicsCaps->ClearMemory();
}

void GraphicsCaps::InitNull()
{
    rendererString = "Null Device";
    vendorString = "Kavex Technologies";
    driverVersionString = "1.0";
    fixedVersionString = "NULL 1.0 [1.0]";
    driverLibraryString = "(null)";
    videoMemoryMB = 128.0f;
    vendorID = 0;
    rendererID = 0;

    printf_console("NullGfxDevice:\n");
    printf_console("    Version:  %s\n", fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", rendererString.c_str());
    printf_console("    Vendor:   %s\n", vendorString.c_str());

    shaderCaps = 0xE3;
    hasAnisoFilter = false;
    hasMipLevelBias = false;
    hasMultiSample = false;
    hasSeparateMRTBlend = true;
    maxAnisoLevel = 0;
    maxTexUnits = 16;
    maxTextureSize = 4096;
    maxCubeMapSize = 512;
    maxRenderTextureSize = 4096;

    for (bool& supported : supportsTextureFormat)
        supported = true;
    for (bool& supported : supportsRenderTextureFormat)
        supported = false;
    supportsRenderTextureFormat[0] = true;

    has3DTextures = false;
    npotSupport = 1;
    npotRenderTextureSupport = 1;
    hasRenderToCubemap = false;
    hasNativeDepthTexture = false;
    hasStencilInDepthTexture = false;
    hasNativeShadowMap = false;
    needsToSwizzleVertexColors = false;
    for (uint32_t& dimensions : vertexFormatDimensions)
        dimensions = kNullVertexFormatDimensions;
}

bool GraphicsCaps::SupportsShaderRequirements(uint32_t requirements) const
{
    if ((shaderCaps & requirements) != requirements)
        return false;
    return (requirements & kShaderRequireSparseTexture) == 0 || hasSparseTextures != 0;
}

core::string GraphicsCaps::CheckGPUSupported() const
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device != nullptr ? static_cast<int>(device->GetRenderer()) : kGraphicsCapsNullRenderer;
    return CheckGPUSupported(renderer, GetActiveColorSpace() == kLinearColorSpace);
}

core::string GraphicsCaps::CheckGPUSupported(int renderer, bool linearColorSpace) const
{
    if (!hasSRGBReadWrite && renderer != kGraphicsCapsNullRenderer && linearColorSpace)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", rendererString.c_str());
    const int version = gles.majorVersion * 10 + gles.minorVersion;
    if (renderer == kGraphicsCapsOpenGLCoreRenderer)
    {
        if (version < 32)
            return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                          rendererString.c_str(), gles.majorVersion, gles.minorVersion);
        return core::string();
    }
    if (renderer != kGraphicsCapsOpenGLES20Renderer && renderer != kGraphicsCapsOpenGLES3xRenderer)
        return core::string();
    switch (gles.deviceLevel)
    {
        case kGraphicsCapsGLESLevelES31:
        case kGraphicsCapsGLESLevelES31AEP:
            if (version <= 30)
                return Format(
                    "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    rendererString.c_str(), gles.majorVersion, gles.minorVersion);
            break;
        case kGraphicsCapsGLESLevelES20:
            if (version < 20)
                return Format(
                    "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    rendererString.c_str(), gles.majorVersion, gles.minorVersion);
            break;
        case kGraphicsCapsGLESLevelES30:
            if (version == 0)
                return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", rendererString.c_str());
            if (version < 30)
                return Format(
                    "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    rendererString.c_str(), gles.majorVersion, gles.minorVersion);
            break;
        default:
            break;
    }
    return core::string();
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    SharedCapsPostInitialize(systeminfo::GetPhysicalMemoryMB());
}

void GraphicsCaps::SharedCapsPostInitialize(int physicalMemoryMB)
{
    if ((shaderCaps & kShaderRequireDeferredPaths) != 0 && supportsRenderTextureFormat[kDepthRenderTextureFormat])
    {
        hasPrePassRenderLoop = physicalMemoryMB >= kDeferredPathsMinimumMemoryMB || physicalMemoryMB == 0;
        hasDeferredRenderLoop = hasPrePassRenderLoop && maxMRTs >= kDeferredShadingMinimumMRTs;
    }
    else
    {
        hasPrePassRenderLoop = false;
        hasDeferredRenderLoop = false;
    }
    GlobalCallbacks::Get().graphicsCapsInitialized.Invoke();
}

GraphicsCaps& GetGraphicsCaps()
{
    // Made on first use as well: readers may come before the ordered
    // initialisation has run.
    if (s_GraphicsCaps.IsNull())
        RuntimeStatic<GraphicsCaps, false>::StaticInitialize(&s_GraphicsCaps);
    return *s_GraphicsCaps;
}

namespace
{
GraphicsFormat TableFallback(GraphicsFormat format)
{
    return GetDesc(format).fallbackFormat;
}

GraphicsFormatFallbackQuery s_GraphicsFormatFallbackQuery = TableFallback;

bool IsGraphicsFormat(GraphicsFormat format)
{
    return format >= 0 && format < kGraphicsFormatCount;
}

GraphicsFormat FallbackOf(GraphicsFormat format)
{
    if (s_GraphicsFormatFallbackQuery == nullptr)
        return kFormatNone;
    const GraphicsFormat fallback = s_GraphicsFormatFallbackQuery(format);
    return IsGraphicsFormat(fallback) ? fallback : kFormatNone;
}

// The usage bit of render targets at an MSAA level; 0 for no level.
uint32_t RenderUsage(int msaaLevel)
{
    return msaaLevel >= 0 && msaaLevel < kMSAALevelCount ? uint32_t(kFormatUsageRender) << msaaLevel : 0u;
}

// The walk from format along its chain to the first format with the
// usage. A chain longer than there are formats has a loop: it ends there.
GraphicsFormat FindFormatWithUsage(GraphicsFormat format, uint32_t usage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (int steps = 0; steps < kGraphicsFormatCount && format != 0 && IsGraphicsFormat(format) && usage != 0; ++steps)
    {
        if ((caps.formatCaps[format] & usage) != 0)
            return format;
        format = FallbackOf(format);
    }
    return kFormatNone;
}

bool HasUsage(GraphicsFormat format, uint32_t usage, int formatSupport)
{
    if (!IsGraphicsFormat(format) || usage == 0)
        return false;
    if ((GetGraphicsCaps().formatCaps[format] & usage) != 0)
        return true;
    return formatSupport == 1 && format != 0 && FindFormatWithUsage(FallbackOf(format), usage) != 0;
}

} // namespace

GraphicsFormatFallbackQuery SetGraphicsFormatFallbackQuery(GraphicsFormatFallbackQuery query)
{
    const GraphicsFormatFallbackQuery previous = s_GraphicsFormatFallbackQuery;
    s_GraphicsFormatFallbackQuery = query;
    return previous;
}

GraphicsFormat GetFallbackSampledFormat(GraphicsFormat format)
{
    return FindFormatWithUsage(format, kFormatUsageSample);
}

GraphicsFormat GetFallbackRenderFormat(GraphicsFormat format, int msaaLevel)
{
    return FindFormatWithUsage(format, RenderUsage(msaaLevel));
}

GraphicsFormat GetFallbackLoadStoreFormat(GraphicsFormat format)
{
    return FindFormatWithUsage(format, kFormatUsageLoadStore);
}

bool HasSampledTexture(GraphicsFormat format, int formatSupport)
{
    return HasUsage(format, kFormatUsageSample, formatSupport);
}

bool HasRenderTexture(GraphicsFormat format, int msaaLevel, int formatSupport)
{
    return HasUsage(format, RenderUsage(msaaLevel), formatSupport);
}

bool HasLoadStoreTexture(GraphicsFormat format, int formatSupport)
{
    return HasUsage(format, kFormatUsageLoadStore, formatSupport);
}
