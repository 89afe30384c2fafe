#include "Runtime/Graphics/RenderTexture.h"

#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
RenderTexture* s_ActiveTexture = nullptr;
// Keyed by TextureID's value; null while no device exists.
typedef std::map<uint32_t, RenderTexture*> RenderTextureByID;
RenderTextureByID* s_RenderTextureMap = nullptr;

void ActivateBackBuffer(GfxDevice& device, int mipLevel, int cubemapFace, int depthSlice)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    setup.depthSlice = depthSlice;
    device.SetRenderTargets(setup);
}
} // namespace

void RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubemapFace, int depthSlice,
                              SetActiveFlags flags)
{
    (void)texture; // no render texture can be created yet
    (void)flags;
    (void)mipLevel; // the back buffer has no mip levels
    GfxDevice* device = GetThreadedGfxDevice();
    if (device == nullptr)
        return;
    s_ActiveTexture = nullptr;
    ActivateBackBuffer(*device, 0, cubemapFace, depthSlice);
}

RenderTexture* RenderTexture::GetActive()
{
    return s_ActiveTexture;
}

void RenderTextureMap::Initialize()
{
    if (s_RenderTextureMap == nullptr)
        s_RenderTextureMap = KAVEX_NEW(RenderTextureByID, kMemRenderer)();
}

void RenderTextureMap::Cleanup()
{
    if (s_RenderTextureMap != nullptr)
        KAVEX_DELETE(s_RenderTextureMap, kMemRenderer);
    s_RenderTextureMap = nullptr;
}

bool RenderTextureMap::IsInitialized()
{
    return s_RenderTextureMap != nullptr;
}
