#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class PlayerSettings;
class Sprite;
class Texture2D;

// Sprites are a graphics class, above the settings: the reference's stored
// type name is spelled here so that the class itself need not be seen.
template<>
inline const char* PPtr<Sprite>::GetTypeString()
{
    return "PPtr<Sprite>";
}

// One of the game's own splash logos: the image and how long it stays.
struct SplashScreenLogo
{
    PPtr<Sprite> logo;
    float duration = 0.0f; // seconds; the splash screen never shows a logo for less than kMinimumLogoDuration

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(logo, "logo");
        transfer.Transfer(duration, "duration");
        transfer.Align();
    }
};

// The splash screen background colour of new data: (35, 31, 32, 255) / 255.
extern const ColorRGBAf kDefaultSplashBackgroundColor;
// The default of data of version 11 and older, (34, 44, 54, 255) / 255,
// which the tolerant reader replaces by kDefaultSplashBackgroundColor.
extern const ColorRGBAf kOldDefaultSplashBackgroundColor;

// The splash screen part of the player settings: whether a splash screen
// is shown, the engine's logo, the game's logos, the background (colour,
// landscape and portrait images with their aspect and texture rectangles),
// the zoom animation, the logo style and overlay strength, and the VR
// splash image. A member of PlayerSettings, stored inline in its record
// (its seventeen keys sit at the level of the settings' own keys). Plain
// data, main thread only.
class PlayerSettingsSplashScreen
{
public:
    enum KavexLogoStyle
    {
        kLogoStyleDarkOnLight = 0, // dark logos; the overlay lightens the background
        kLogoStyleLightOnDark = 1, // white logos; the overlay darkens the background
    };
    enum AnimationMode
    {
        kAnimationNone = 0,   // no zoom
        kAnimationDolly = 1,  // the built-in zoom amounts (kDollyBackgroundZoom, kDollyLogoZoom)
        kAnimationCustom = 2, // the amounts of the two zoom fields
    };
    enum DrawMode
    {
        kDrawModeKavexLogoBelow = 0, // stored only; the player does not read it
        kDrawModeAllSequential = 1,
    };

    static constexpr float kDollyBackgroundZoom = 0.2f;
    static constexpr float kDollyLogoZoom = 0.6f;
    // The shortest time one logo, and the whole logo sequence, is shown.
    static constexpr float kMinimumLogoDuration = 2.0f;

    // Stores the owner; both texture rectangles (0, 0, 0, 0), no logos, no
    // images. Every other field is left to Reset.
    explicit PlayerSettingsSplashScreen(PlayerSettings* owner);

    // The defaults: logo style 1, animation 1, draw mode 0, the default
    // background colour, aspects 1, rectangles (0, 0, 1, 1), opacity 1,
    // both show flags set, zooms 1, no images, and no logos (the storage of
    // the logo array is released).
    void Reset();
    // Nothing to mark in the player.
    void SetDirty() {}

    PlayerSettings* GetOwner() const { return m_Owner; }

    float GetSplashScreenBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetSplashScreenBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    float GetSplashScreenOverlayOpacity() const { return m_SplashScreenOverlayOpacity; }
    const Rectf& GetSplashScreenBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetSplashScreenBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    PPtr<Texture2D> GetSplashScreenBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Texture2D> GetSplashScreenBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }

    // The zoom amounts (background, logo) the splash screen animates with:
    // the two fields for mode 2, the built-in amounts for mode 1, none for
    // every other value.
    void GetAnimationZoom(float& backgroundZoom, float& logoZoom) const;
    // How long the logo sequence lasts: each logo at least
    // kMinimumLogoDuration, the whole at least kMinimumLogoDuration.
    float GetLogoSequenceDuration() const;

    // The seventeen stored keys, inline in the caller's record. The tolerant
    // reader replaces the old default background colour of data of version
    // 11 or less; the other transfers never do.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_ShowKavexSplashScreen;
    bool m_ShowKavexSplashLogo;
    int m_SplashScreenLogoStyle; // KavexLogoStyle
    int m_SplashScreenAnimation; // AnimationMode
    int m_SplashScreenDrawMode;  // DrawMode
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect; // width over height of the landscape image
    float m_SplashScreenBackgroundPortraitAspect;
    float m_SplashScreenOverlayOpacity; // 0: no overlay
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos; // shown in array order
    PPtr<Texture2D> m_SplashScreenBackgroundLandscape;   // null: no background image at all
    PPtr<Texture2D> m_SplashScreenBackgroundPortrait;    // used instead when the screen is taller than wide
    ColorRGBAf m_SplashScreenBackgroundColor;
    PPtr<Texture2D> m_VirtualRealitySplashScreen;

private:
    PlayerSettings* m_Owner;
};

// A texture reference as it is stored: a PPtr under the type name
// "PPtr<Texture2D>". Lets the settings store texture references without
// the texture class itself.
struct StoredTexture2DReference
{
    PPtr<Texture2D>* target;

    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        target->Transfer(transfer);
    }
};

// Transfers `reference` under `name` as a "PPtr<Texture2D>".
template<class TransferFunction>
void TransferTexture2DReference(TransferFunction& transfer, PPtr<Texture2D>& reference, const char* name)
{
    StoredTexture2DReference stored{&reference};
    transfer.Transfer(stored, name);
}

// The background colour as it is stored: a flow-style "ColorRGBA" whose
// four components are inner parts (meta flag 1).
struct StoredSplashColor
{
    ColorRGBAf* target;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(target->r, "r", kMetaHidden);
        transfer.Transfer(target->g, "g", kMetaHidden);
        transfer.Transfer(target->b, "b", kMetaHidden);
        transfer.Transfer(target->a, "a", kMetaHidden);
    }
};

// An enumeration stored as a 32-bit int in every transfer.
template<class TransferFunction, class Enum>
void TransferEnumAsInt(TransferFunction& transfer, Enum& value, const char* name)
{
    int32_t stored = static_cast<int32_t>(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        value = static_cast<Enum>(stored);
}

template<class TransferFunction>
void PlayerSettingsSplashScreen::Transfer(TransferFunction& transfer)
{
    StoredSplashColor color{&m_SplashScreenBackgroundColor};
    transfer.Transfer(color, "m_SplashScreenBackgroundColor");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(11) && m_SplashScreenBackgroundColor == kOldDefaultSplashBackgroundColor)
            m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    }
    transfer.Transfer(m_ShowKavexSplashScreen, "m_ShowKavexSplashScreen");
    transfer.Transfer(m_ShowKavexSplashLogo, "m_ShowKavexSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    TransferEnumAsInt(transfer, m_SplashScreenAnimation, "m_SplashScreenAnimation");
    TransferEnumAsInt(transfer, m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    TransferEnumAsInt(transfer, m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    TransferTexture2DReference(transfer, m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    TransferTexture2DReference(transfer, m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    TransferTexture2DReference(transfer, m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}
