#include <map>
#include <vector>

#include "PlatformDependent/Linux/Cursors.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Textures as the cursors see them: an id, an instance id, pixels, and
// whether the object still lives.
struct FakeCursorTexture
{
    uint32_t textureID = 0;
    int instanceID = 0;
    Cursors::CursorImage image;
    bool alive = true;
    int extractions = 0;
};
std::map<int, FakeCursorTexture*>* gFakeCursorTextures = nullptr;

FakeCursorTexture* FakeOf(Texture2D* texture)
{
    return reinterpret_cast<FakeCursorTexture*>(texture);
}
Texture2D* AsTexture(FakeCursorTexture& fake)
{
    return reinterpret_cast<Texture2D*>(&fake);
}
uint32_t FakeTextureID(Texture2D* texture)
{
    return FakeOf(texture)->textureID;
}
int FakeInstanceID(Texture2D* texture)
{
    return FakeOf(texture)->instanceID;
}
Texture2D* FakeResolve(int instanceID)
{
    auto found = gFakeCursorTextures->find(instanceID);
    return found != gFakeCursorTextures->end() && found->second->alive ? AsTexture(*found->second) : nullptr;
}
bool FakeExtract(Texture2D* texture, Cursors::CursorImage& image)
{
    ++FakeOf(texture)->extractions;
    image = FakeOf(texture)->image;
    return true;
}

// Pixel (x, y) of an image, rows bottom-up, is (x, y, 200, 255): its
// position can be read back from any pixel.
Cursors::CursorImage PositionImage(int width, int height)
{
    Cursors::CursorImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    return image;
}
// The ARGB value of the image pixel (x, y).
uint32_t PositionPixel(int x, int y)
{
    return 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | 200u;
}

// A desktop with the player window, the texture access of the fakes, and a
// cursor manager of the test's own.
struct CursorsFixture
{
    CursorsFixture() : previousPlatform(GetInputShellPlatform()), previousWindow(GetInputShellWindow())
    {
        platform.Initialize();
        ShellWindowDesc desc;
        desc.width = 200;
        desc.height = 100;
        window = platform.CreateShellWindow(desc);
        SetInputShellPlatform(&platform);
        SetInputShellWindow(window);
        gFakeCursorTextures = &textures;
        Cursors::CursorTextureAccess access;
        access.getTextureID = FakeTextureID;
        access.getInstanceID = FakeInstanceID;
        access.resolveInstanceID = FakeResolve;
        access.extractImage = FakeExtract;
        previousAccess = Cursors::SetCursorTextureAccess(access);
        Cursors::CleanupCursors();
        arrow = MakeTexture(1, 101, 16, 16);
        other = MakeTexture(2, 102, 16, 16);
    }
    ~CursorsFixture()
    {
        Cursors::CleanupCursors();
        Cursors::SetCursorTextureAccess(previousAccess);
        gFakeCursorTextures = nullptr;
        SetInputShellPlatform(previousPlatform);
        SetInputShellWindow(previousWindow);
    }

    FakeCursorTexture MakeTexture(uint32_t id, int instanceID, int width, int height)
    {
        FakeCursorTexture texture;
        texture.textureID = id;
        texture.instanceID = instanceID;
        texture.image = PositionImage(width, height);
        return texture;
    }
    void Register(FakeCursorTexture& texture) { textures[texture.instanceID] = &texture; }
    ShellCursorId WindowCursor() const { return platform.FindWindow(window)->cursor; }

    FakeShellPlatform platform;
    ShellWindowId window = kInvalidShellWindow;
    std::map<int, FakeCursorTexture*> textures;
    FakeCursorTexture arrow, other;
    ShellPlatform* previousPlatform;
    ShellWindowId previousWindow;
    Cursors::CursorTextureAccess previousAccess;
};
} // namespace

UNIT_TEST_SUITE(PlayerCursors)
{
    TEST_FIXTURE(CursorsFixture, SameTextureHotspotAndMode_BuildsTheCursorOnce)
    {
        Cursors::SetCursor(AsTexture(arrow), Vector2f(1, 2), Cursors::kCursorModeHardware);
        const ShellCursorId first = Cursors::GetHardwareCursor();
        Cursors::SetCursor(AsTexture(arrow), Vector2f(1, 2), Cursors::kCursorModeHardware);
        CHECK(first != kDefaultShellCursor);
        CHECK_EQUAL(first, Cursors::GetHardwareCursor());
        CHECK_EQUAL(1, arrow.extractions);
        CHECK_EQUAL(1u, platform.GetCursorCount());
        CHECK_EQUAL(first, WindowCursor());
        const FakeShellPlatform::Cursor* cursor = platform.FindCursor(first);
        CHECK(cursor != nullptr && cursor->hotspotX == 1 && cursor->hotspotY == 2);
    }

    TEST_FIXTURE(CursorsFixture, AnotherHotspot_BuildsANewCursorAndReplacesTheEntry)
    {
        Cursors::SetCursor(AsTexture(arrow), Vector2f(1, 2), Cursors::kCursorModeHardware);
        const ShellCursorId first = Cursors::GetHardwareCursor();
        Cursors::SetCursor(AsTexture(arrow), Vector2f(1.5f, 2), Cursors::kCursorModeHardware);
        CHECK(Cursors::GetHardwareCursor() != first);
        CHECK_EQUAL(2, arrow.extractions);
        CHECK_EQUAL(1u, Cursors::GetCursorManager().cache.size());
        // The replaced entry's desktop cursor goes back to the desktop.
        CHECK(platform.FindCursor(first) == nullptr);
        CHECK_EQUAL(1u, platform.GetCursorCount());
        CHECK_EQUAL(1.5f, Cursors::GetCursorHotspot().x);
        // Within the tolerance it is the same hotspot.
        Cursors::SetCursor(AsTexture(arrow), Vector2f(1.5f + 1e-7f, 2), Cursors::kCursorModeHardware);
        CHECK_EQUAL(2, arrow.extractions);
    }

    TEST_FIXTURE(CursorsFixture, CursorImage_IsTopDownArgb)
    {
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        Vector2f hotspot(3, 4);
        Cursors::BuildCursorPixels(PositionImage(4, 8), hotspot, argb, width, height);
        CHECK_EQUAL(4, width);
        CHECK_EQUAL(8, height);
        CHECK_EQUAL(PositionPixel(0, 7), argb[0]);         // the top row first
        CHECK_EQUAL(PositionPixel(3, 0), argb[7 * 4 + 3]); // the bottom row last
        CHECK_EQUAL(3.0f, hotspot.x);
    }

    TEST_FIXTURE(CursorsFixture, HotspotLeftOfTheImage_GrowsItToTheLeft)
    {
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        Vector2f hotspot(-3, 2);
        Cursors::BuildCursorPixels(PositionImage(16, 16), hotspot, argb, width, height);
        CHECK_EQUAL(19, width);
        CHECK_EQUAL(16, height);
        CHECK_EQUAL(0.0f, hotspot.x);
        CHECK_EQUAL(2.0f, hotspot.y);
        CHECK_EQUAL(0u, argb[0]);
        CHECK_EQUAL(0u, argb[2]);
        CHECK_EQUAL(PositionPixel(0, 15), argb[3]);
        CHECK_EQUAL(PositionPixel(15, 0), argb[15 * 19 + 18]);
    }

    TEST_FIXTURE(CursorsFixture, HotspotBelowTheImage_GrowsItDownwards)
    {
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        Vector2f hotspot(4, 20);
        Cursors::BuildCursorPixels(PositionImage(16, 16), hotspot, argb, width, height);
        CHECK_EQUAL(16, width);
        CHECK_EQUAL(21, height);
        CHECK_EQUAL(20.0f, hotspot.y);
        CHECK_EQUAL(PositionPixel(0, 15), argb[0]);
        CHECK_EQUAL(PositionPixel(0, 0), argb[15 * 16]);
        for (int row = 16; row < 21; ++row)
            CHECK_EQUAL(0u, argb[row * 16 + 4]);
        // Through the platform the cursor gets the grown image.
        Cursors::SetCursor(AsTexture(arrow), Vector2f(4, 20), Cursors::kCursorModeHardware);
        const FakeShellPlatform::Cursor* cursor = platform.FindCursor(Cursors::GetHardwareCursor());
        CHECK(cursor != nullptr && cursor->width == 16 && cursor->height == 21 && cursor->hotspotY == 20);
    }

    TEST_FIXTURE(CursorsFixture, HotspotAboveAndRight_GrowsUpAndRight)
    {
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        Vector2f hotspot(18, -2);
        Cursors::BuildCursorPixels(PositionImage(16, 16), hotspot, argb, width, height);
        CHECK_EQUAL(19, width);
        CHECK_EQUAL(18, height);
        CHECK_EQUAL(18.0f, hotspot.x);
        CHECK_EQUAL(0.0f, hotspot.y);
        CHECK_EQUAL(0u, argb[0]); // new rows on top
        CHECK_EQUAL(PositionPixel(0, 15), argb[2 * 19]);
        CHECK_EQUAL(0u, argb[2 * 19 + 16]); // new columns on the right
    }

    TEST_FIXTURE(CursorsFixture, NoTexture_RestoresTheDefaultCursor)
    {
        Cursors::SetCursor(AsTexture(other), Vector2f(0, 0), Cursors::kCursorModeHardware);
        Cursors::SetCursor(nullptr, Vector2f(0, 0), Cursors::kCursorModeHardware);
        CHECK_EQUAL(kDefaultShellCursor, Cursors::GetHardwareCursor());
        CHECK_EQUAL(kDefaultShellCursor, WindowCursor());
        // With a default from the player settings, that one.
        Cursors::InitializeCursors(AsTexture(arrow), Vector2f(2, 2));
        const ShellCursorId settingsCursor = Cursors::GetHardwareCursor();
        CHECK(settingsCursor != kDefaultShellCursor);
        Cursors::SetCursor(AsTexture(other), Vector2f(0, 0), Cursors::kCursorModeHardware);
        Cursors::SetCursor(nullptr, Vector2f(0, 0), Cursors::kCursorModeHardware);
        CHECK_EQUAL(settingsCursor, Cursors::GetHardwareCursor());
        CHECK_EQUAL(2.0f, Cursors::GetCursorHotspot().x);
        Cursors::InitializeCursors(nullptr, Vector2f(0, 0));
        CHECK_EQUAL(kDefaultShellCursor, Cursors::GetHardwareCursor());
    }

    TEST_FIXTURE(CursorsFixture, SoftwareCursor_HidesTheDesktopCursorAndIsRebuiltWhenItsTextureIsGone)
    {
        Register(arrow);
        Cursors::SetCursor(AsTexture(arrow), Vector2f(3, 3), Cursors::kCursorModeSoftware);
        CHECK(Cursors::GetSoftwareCursor() == AsTexture(arrow));
        const ShellCursorId invisible = Cursors::GetHardwareCursor();
        const FakeShellPlatform::Cursor* cursor = platform.FindCursor(invisible);
        CHECK(cursor != nullptr && cursor->argb.size() == 1 && cursor->argb[0] == 0u);
        CHECK_EQUAL(0, arrow.extractions); // the engine draws it
        Cursors::SetCursor(AsTexture(arrow), Vector2f(3, 3), Cursors::kCursorModeSoftware);
        CHECK_EQUAL(1u, platform.GetCursorCount());

        // Each rebuild makes a desktop cursor and gives back the one of the
        // entry it replaces.
        arrow.alive = false;
        CHECK(Cursors::GetSoftwareCursor() == nullptr);
        Cursors::SetCursor(AsTexture(arrow), Vector2f(3, 3), Cursors::kCursorModeSoftware);
        CHECK(Cursors::GetHardwareCursor() != invisible);
        CHECK(platform.FindCursor(invisible) == nullptr);
        CHECK_EQUAL(1u, platform.GetCursorCount());
        // Any other mode takes what the cache holds.
        const ShellCursorId rebuilt = Cursors::GetHardwareCursor();
        Cursors::SetCursor(AsTexture(arrow), Vector2f(3, 3), 7);
        CHECK_EQUAL(rebuilt, Cursors::GetHardwareCursor());
        CHECK_EQUAL(1u, platform.GetCursorCount());
        // The hardware mode needs a desktop cursor of the texture itself.
        Cursors::SetCursor(AsTexture(arrow), Vector2f(3, 3), Cursors::kCursorModeHardware);
        CHECK(Cursors::GetHardwareCursor() != rebuilt);
        CHECK_EQUAL(1u, platform.GetCursorCount());
        CHECK_EQUAL(1, arrow.extractions);
        CHECK(Cursors::GetSoftwareCursor() == nullptr);
    }

    TEST_FIXTURE(CursorsFixture, ResetCursor_ShowsTheCurrentCursorAgain_CleanupForgetsIt)
    {
        Cursors::SetCursor(AsTexture(arrow), Vector2f(0, 0), Cursors::kCursorModeHardware);
        const ShellCursorId current = Cursors::GetHardwareCursor();
        platform.SetWindowCursor(window, kDefaultShellCursor);
        Cursors::ResetCursor();
        CHECK_EQUAL(current, WindowCursor());
        Cursors::CleanupCursors();
        CHECK_EQUAL(kDefaultShellCursor, Cursors::GetHardwareCursor());
        CHECK(Cursors::GetSoftwareCursor() == nullptr);
        CHECK_EQUAL(0u, platform.GetCursorCount());
    }

    TEST_FIXTURE(CursorsFixture, WithoutTextureAccess_TheArrowStays)
    {
        Cursors::SetCursorTextureAccess(Cursors::CursorTextureAccess());
        Cursors::SetCursor(AsTexture(arrow), Vector2f(0, 0), Cursors::kCursorModeHardware);
        CHECK_EQUAL(kDefaultShellCursor, Cursors::GetHardwareCursor());
        CHECK_EQUAL(0u, platform.GetCursorCount());
    }

    TEST_FIXTURE(CursorsFixture, Visibility_FollowsWishPermissionAndWhereThePointerIs)
    {
        const struct
        {
            bool show, allowHide, fullscreen, inside, visible;
        } cases[] = {
            {true, true, false, true, true},   {false, true, false, true, false},
            {false, true, false, false, true}, // windowed: visible outside the window
            {false, true, true, false, false}, // full screen: hidden everywhere
            {false, false, true, true, true},  // hiding not allowed
        };
        for (const auto& entry : cases)
        {
            Cursors::SystemCursorControl control;
            control.SetShowCursor(entry.show, entry.allowHide, entry.fullscreen, entry.inside);
            CHECK_EQUAL(entry.visible, control.IsCursorShown());
            CHECK_EQUAL(entry.visible, platform.FindWindow(window)->cursorVisible);
            platform.SetCursorVisible(window, true);
        }
    }

    TEST_FIXTURE(CursorsFixture, Visibility_TellsTheDesktopOnlyOfChanges)
    {
        Cursors::SystemCursorControl control;
        control.SetShowCursor(false, true, true, true);
        platform.SetCursorVisible(window, true); // someone else showed it
        control.SetShowCursor(false, true, true, true);
        CHECK(platform.FindWindow(window)->cursorVisible);
        control.SetShowCursor(true, true, true, true);
        CHECK(platform.FindWindow(window)->cursorVisible);
    }

    TEST_FIXTURE(CursorsFixture, Lock_HoldsThePointerAtTheCentre_OnlyAChangeOfModeWarps)
    {
        Cursors::SystemCursorControl control;
        control.SetLockCursor(1, false, true, true, false, true); // forbidden: as 0
        CHECK_EQUAL(0, control.GetLockMode());
        CHECK_EQUAL(0, platform.FindWindow(window)->warpCount);

        control.SetLockCursor(1, true, true, true, false, true);
        CHECK_EQUAL(1, control.GetLockMode());
        CHECK_EQUAL(100, control.GetLockX());
        CHECK_EQUAL(50, control.GetLockY());
        CHECK_EQUAL(1, platform.FindWindow(window)->warpCount);
        CHECK(platform.FindWindow(window)->pointerConfined);
        int x = 0, y = 0;
        platform.GetPointerPosition(x, y);
        CHECK(x == 100 && y == 50);

        control.SetLockCursor(1, true, true, true, false, true);
        CHECK_EQUAL(1, platform.FindWindow(window)->warpCount);
        platform.SetPointerPosition(7, 7);
        control.KeepLockedPointer();
        platform.GetPointerPosition(x, y);
        CHECK(x == 100 && y == 50);

        // Confined (2) is no lock here; freeing re-applies the visibility.
        control.SetLockCursor(2, true, false, true, true, true);
        CHECK_EQUAL(2, control.GetLockMode());
        CHECK(!platform.FindWindow(window)->pointerConfined);
        CHECK(!control.IsCursorShown());
        const int warps = platform.FindWindow(window)->warpCount;
        control.KeepLockedPointer();
        CHECK_EQUAL(warps, platform.FindWindow(window)->warpCount);
    }
}
