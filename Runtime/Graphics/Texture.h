#pragma once

// The engine-wide texture limits that the quality level sets: the forced
// anisotropic filtering mode and the master texture limit (top mip levels
// every texture skips). No texture is uploaded by this build yet, so a
// changed limit has nothing to re-upload; the values are kept for the
// textures that read them. Main thread only.
class Texture
{
public:
    enum AnisotropicFiltering
    {
        kAnisoDisable = 0,
        kAnisoEnable = 1,
        kAnisoForceEnable = 2,
    };

    static void SetAnisoLimit(int filtering);
    static int GetAnisoLimit();
    // With `reloadTextures`, textures are uploaded again when the limit
    // changed.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
};
