#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// The graphics layer fills the device layer's hooks for what device
// start-up and shut-down do with the graphics classes: the render-texture
// map, the back buffer as the first target and the skinned renderers'
// device resources.
namespace
{
void ActivateBackBufferAtDeviceStart()
{
    RenderTexture::SetActive(nullptr, 0, -1, 0, RenderTexture::kFlagNone);
}

// Unloads every skinned mesh renderer's device resources, then loads them
// again. No skinned mesh renderer exists in this build, so both passes find
// none.
void RecreateSkinnedMeshRendererResources() {}

GfxDeviceGraphicsHooks s_PreviousHooks = {nullptr, nullptr, nullptr, nullptr};

void InstallGraphicsDeviceHooks(void*)
{
    s_PreviousHooks = SetGfxDeviceGraphicsHooks({RenderTextureMap::Initialize, ActivateBackBufferAtDeviceStart,
                                                 RenderTextureMap::Cleanup, RecreateSkinnedMeshRendererResources});
}

void RemoveGraphicsDeviceHooks(void*)
{
    SetGfxDeviceGraphicsHooks(s_PreviousHooks);
}

RegisterRuntimeInitializeAndCleanup s_GraphicsDeviceHooksCallbacks(InstallGraphicsDeviceHooks,
                                                                   RemoveGraphicsDeviceHooks);
} // namespace
