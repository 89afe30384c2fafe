#include "Runtime/Graphics/Texture.h"

namespace
{
int s_AnisoLimit = Texture::kAnisoEnable;
int s_MasterTextureLimit = 0;
} // namespace

void Texture::SetAnisoLimit(int filtering)
{
    s_AnisoLimit = filtering;
}

int Texture::GetAnisoLimit()
{
    return s_AnisoLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    (void)reloadTextures;
    s_MasterTextureLimit = limit;
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}
