#include "Runtime/Misc/PlayerSettingsSplashScreen.h"

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(PlayerSettingsSplashScreen)
{
    TEST(Construction_LeavesEmptyRectanglesNoLogosAndNoImages)
    {
        PlayerSettingsSplashScreen splash(nullptr);
        CHECK(splash.GetSplashScreenBackgroundLandscapeUvs() == Rectf(0, 0, 0, 0));
        CHECK(splash.GetSplashScreenBackgroundPortraitUvs() == Rectf(0, 0, 0, 0));
        CHECK(splash.m_SplashScreenLogos.empty());
        CHECK(splash.GetSplashScreenBackgroundLandscape().IsNull() &&
              splash.GetSplashScreenBackgroundPortrait().IsNull());
        CHECK(splash.m_VirtualRealitySplashScreen.IsNull());
    }

    TEST(Reset_GivesTheDefaults_AndReleasesTheLogos)
    {
        PlayerSettingsSplashScreen splash(nullptr);
        splash.m_SplashScreenLogos.resize_initialized(3, SplashScreenLogo());
        splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(7);
        splash.Reset();
        CHECK_EQUAL(1, splash.m_SplashScreenLogoStyle);
        CHECK_EQUAL(1, splash.m_SplashScreenAnimation);
        CHECK_EQUAL(0, splash.m_SplashScreenDrawMode);
        CHECK_EQUAL(1.0f, splash.GetSplashScreenOverlayOpacity());
        CHECK_EQUAL(1.0f, splash.GetSplashScreenBackgroundLandscapeAspect());
        CHECK_EQUAL(1.0f, splash.GetSplashScreenBackgroundPortraitAspect());
        CHECK(splash.m_ShowKavexSplashScreen && splash.m_ShowKavexSplashLogo);
        CHECK_EQUAL(1.0f, splash.m_SplashScreenBackgroundAnimationZoom);
        CHECK_EQUAL(1.0f, splash.m_SplashScreenLogoAnimationZoom);
        CHECK(splash.GetSplashScreenBackgroundLandscapeUvs() == Rectf(0, 0, 1, 1));
        CHECK(splash.GetSplashScreenBackgroundPortraitUvs() == Rectf(0, 0, 1, 1));
        CHECK(splash.m_SplashScreenBackgroundColor == ColorRGBAf(0.13725491f, 0.12156863f, 0.1254902f, 1.0f));
        CHECK(kOldDefaultSplashBackgroundColor == ColorRGBAf(0.13333334f, 0.17254902f, 0.21176471f, 1.0f));
        CHECK(splash.m_SplashScreenLogos.empty());
        CHECK_EQUAL(0u, splash.m_SplashScreenLogos.capacity());
        CHECK(splash.GetSplashScreenBackgroundLandscape().IsNull());

        splash.m_SplashScreenOverlayOpacity = 0.0f;
        CHECK_EQUAL(0.0f, splash.GetSplashScreenOverlayOpacity());
    }

    // Animation mode, then the zooms the splash screen takes from (0.5, 1.5).
    PARAMETRIC_TEST_SOURCE(AnimationZoom_ByMode, (int, float, float))
    {
        testCase.WithName("Custom").WithValues(2, 0.5f, 1.5f);
        testCase.WithName("Dolly").WithValues(1, 0.2f, 0.6f);
        testCase.WithName("None").WithValues(0, 0.0f, 0.0f);
        testCase.WithName("Unknown").WithValues(7, 0.0f, 0.0f);
    }

    PARAMETRIC_TEST(AnimationZoom_ByMode, (int mode, float background, float logo))
    {
        PlayerSettingsSplashScreen splash(nullptr);
        splash.Reset();
        splash.m_SplashScreenAnimation = mode;
        splash.m_SplashScreenBackgroundAnimationZoom = 0.5f;
        splash.m_SplashScreenLogoAnimationZoom = 1.5f;
        float backgroundZoom = -1.0f, logoZoom = -1.0f;
        splash.GetAnimationZoom(backgroundZoom, logoZoom);
        CHECK_EQUAL(background, backgroundZoom);
        CHECK_EQUAL(logo, logoZoom);
    }

    TEST(LogoSequence_EachLogoAndTheWholeLastAtLeastTwoSeconds)
    {
        PlayerSettingsSplashScreen splash(nullptr);
        splash.Reset();
        CHECK_EQUAL(2.0f, splash.GetLogoSequenceDuration());
        SplashScreenLogo logo;
        logo.duration = 0.5f;
        splash.m_SplashScreenLogos.push_back(logo);
        logo.duration = 3.0f;
        splash.m_SplashScreenLogos.push_back(logo);
        CHECK_EQUAL(5.0f, splash.GetLogoSequenceDuration());
    }
}
