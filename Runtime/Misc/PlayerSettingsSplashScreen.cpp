#include "Runtime/Misc/PlayerSettingsSplashScreen.h"

#include <algorithm>

const ColorRGBAf kDefaultSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);
const ColorRGBAf kOldDefaultSplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);

PlayerSettingsSplashScreen::PlayerSettingsSplashScreen(PlayerSettings* owner)
    : m_SplashScreenBackgroundLandscapeUvs(0.0f, 0.0f, 0.0f, 0.0f),
      m_SplashScreenBackgroundPortraitUvs(0.0f, 0.0f, 0.0f, 0.0f), m_SplashScreenLogos(kMemDynamicArray), m_Owner(owner)
{
}

void PlayerSettingsSplashScreen::Reset()
{
    m_SplashScreenLogoStyle = kLogoStyleLightOnDark;
    m_SplashScreenAnimation = kAnimationDolly;
    m_SplashScreenDrawMode = kDrawModeKavexLogoBelow;
    m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenOverlayOpacity = 1.0f;
    m_ShowKavexSplashScreen = true;
    m_ShowKavexSplashLogo = true;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
    m_SplashScreenLogos.clear();
}

void PlayerSettingsSplashScreen::GetAnimationZoom(float& backgroundZoom, float& logoZoom) const
{
    switch (m_SplashScreenAnimation)
    {
        case kAnimationCustom:
            backgroundZoom = m_SplashScreenBackgroundAnimationZoom;
            logoZoom = m_SplashScreenLogoAnimationZoom;
            break;
        case kAnimationDolly:
            backgroundZoom = kDollyBackgroundZoom;
            logoZoom = kDollyLogoZoom;
            break;
        default:
            backgroundZoom = 0.0f;
            logoZoom = 0.0f;
            break;
    }
}

float PlayerSettingsSplashScreen::GetLogoSequenceDuration() const
{
    float total = 0.0f;
    for (const SplashScreenLogo& logo : m_SplashScreenLogos)
        total += std::max(logo.duration, kMinimumLogoDuration);
    return std::max(total, kMinimumLogoDuration);
}
