#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Trexel
{
// A texture environment: the texture a shader property binds and the
// dimension it has and expects. Five 32-bit words, stored as they are in
// property sheets and in the built-in values (display lists copy them
// whole), so the layout is fixed.
struct TexEnv
{
    enum : int32_t
    {
        kDimensionAny = 1
    };

    TextureID m_TextureID;                 // 0: no texture
    int32_t m_TexDim = kTexDimNone;        // TextureDimension of the texture
    int32_t m_ExpectedDim = kDimensionAny; // what the shader declares; kDimensionAny accepts all
    int32_t m_Usage = 0;
    FastPropertyName m_RedirectName = {-1}; // -1: none

    // The texture a program binds: this one, or the default texture of the
    // dimension when none is set.
    TextureID GetPreparedTextureID() const;
};
static_assert(sizeof(TexEnv) == 20, "texture environments are copied as five words");

namespace builtintex
{
// The texture the device binds for a property that has none, by
// TextureDimension; 0 until the graphics layer installs its default
// textures. Dimensions outside 0 to 6 give 0.
TextureID GetDefaultTexture(int dimension);
// Installs the default texture of a dimension (0 to 6, else ignored); the
// main thread, before rendering starts.
void SetDefaultTexture(int dimension, TextureID texture);
// An empty environment of `dimension` that binds its default texture.
TexEnv GetDefaultTexEnv(int dimension);
} // namespace builtintex
} // namespace Trexel
