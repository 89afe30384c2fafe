#pragma once

#include <cstdint>

// Render textures in their least form: no render texture can be made yet,
// so the back buffer is the only render target there is. What the device
// layer's start-up and shut-down need of them is here, under the names the
// render-texture subsystem keeps when it completes them in place.
class RenderTexture
{
public:
    enum SetActiveFlags : uint32_t
    {
        kFlagNone = 0
    };

    // Makes the texture's surfaces the calling thread's device's targets,
    // at that mip level, cube face (-1: none) and depth slice. A null
    // texture, or one that could not be created (every texture, in this
    // form), makes the back buffer the target. Nothing without a device.
    static void SetActive(RenderTexture* texture, int mipLevel, int cubemapFace, int depthSlice,
                          SetActiveFlags flags);
    // The texture whose surfaces are the targets; null for the back buffer.
    static RenderTexture* GetActive();
};

// The process-wide map from texture identifiers to the render textures
// that own them, made with the device and freed with it. Main thread.
namespace RenderTextureMap
{
void Initialize();
void Cleanup();
bool IsInitialized();
} // namespace RenderTextureMap
