#include "Runtime/Shaders/TexEnv.h"

namespace
{
const int kTexEnvDimensionCount = 7;
// Zero-initialised: no defaults until the graphics layer sets them.
TextureID s_DefaultTextures[kTexEnvDimensionCount];
} // namespace

namespace Trexel
{
TextureID TexEnv::GetPreparedTextureID() const
{
    return m_TextureID.IsValid() ? m_TextureID : builtintex::GetDefaultTexture(m_ExpectedDim);
}

namespace builtintex
{
TextureID GetDefaultTexture(int dimension)
{
    if (dimension < 0 || dimension >= kTexEnvDimensionCount)
        return TextureID();
    return s_DefaultTextures[dimension];
}

void SetDefaultTexture(int dimension, TextureID texture)
{
    if (dimension >= 0 && dimension < kTexEnvDimensionCount)
        s_DefaultTextures[dimension] = texture;
}

TexEnv GetDefaultTexEnv(int dimension)
{
    TexEnv env;
    env.m_TexDim = dimension;
    env.m_ExpectedDim = dimension;
    return env;
}
} // namespace builtintex
} // namespace Trexel
