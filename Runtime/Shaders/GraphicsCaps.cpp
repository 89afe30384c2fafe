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
