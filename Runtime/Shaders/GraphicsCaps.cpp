#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The render texture formats a record supports before a device fills it.
const int kDefaultRenderTextureFormats[] = {7, 9};

GraphicsCaps s_GraphicsCaps;
} // namespace

GraphicsCaps::GraphicsCaps()
{
    for (int format : kDefaultRenderTextureFormats)
        supportsRenderTextureFormat[format] = true;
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
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

namespace
{
// The requirement set that defines each shader target level exactly, and
// the level's number in tenths.
struct ShaderTargetLevelMask
{
    uint32_t mask;
    int numeric;
};
const ShaderTargetLevelMask kShaderTargetLevels[] = {
    {0x1, 20}, {0x21, 25}, {0xE3, 30}, {0xFF7, 35}, {0x201FFF, 40}, {0xCFF7, 45}, {0x233FFF, 46}, {0x23FFFF, 50},
};

bool ContainsAll(uint32_t requirements, uint32_t mask)
{
    return (requirements & mask) == mask;
}

int ApproximateShaderTargetLevel(uint32_t r)
{
    // Exact containment, highest first (4.5 is not a superset of 4.0).
    int level = -1;
    const int exactOrder[] = {7, 4, 3, 2, 1, 0};
    for (int candidate : exactOrder)
        if (ContainsAll(r, kShaderTargetLevels[candidate].mask))
        {
            level = candidate;
            break;
        }
    if (level < 4 && ContainsAll(r, kShaderTargetLevels[5].mask))
        level = 5;
    if (level <= 6 && ContainsAll(r, kShaderTargetLevels[6].mask))
        level = 6;
    if (level < 7)
    {
        if (ContainsAll(r, 0x24000))
            return 7;
        const struct
        {
            uint32_t bit;
            int level;
        } raises[] = {{1u << 4, 2}, {(1u << 10) | (1u << 11), 3}, {1u << 12, 4}, {1u << 14, 5}, {1u << 17, 6},
                      {1u << 18, 7}};
        for (const auto& raise : raises)
            if ((r & raise.bit) != 0 && level < raise.level)
                level = raise.level;
    }
    return level < 0 ? 2 : level;
}
} // namespace

int GetShaderModelNumericValueFromRequirementsMask(uint32_t requirements)
{
    return kShaderTargetLevels[ApproximateShaderTargetLevel(requirements)].numeric;
}
