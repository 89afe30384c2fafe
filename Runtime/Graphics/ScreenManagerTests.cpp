#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Counts the resolutions it is asked to apply, so a test sees what the base
// hands its back end.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        ++applied;
        return ScreenManager::SetResolutionImmediate(width, height, fullscreen, refreshRate);
    }
    int applied = 0;
};

ScreenManager* MakeRecordingScreenManager()
{
    return new RecordingScreenManager();
}

// Keeps the process's screen manager, factory and batch flag across a test.
struct ScreenManagerSlotFixture
{
    ScreenManagerSlotFixture() : batchMode(IsBatchmode()), factory(SetScreenManagerFactory(nullptr))
    {
        hadManager = GetScreenManagerPtr() != nullptr;
    }
    ~ScreenManagerSlotFixture()
    {
        SetScreenManagerFactory(factory);
        SetIsBatchmode(batchMode);
        if (hadManager)
            InitScreenManager();
        else
            ReleaseScreenManager();
    }
    bool batchMode;
    ScreenManagerFactory factory;
    bool hadManager;
};
} // namespace

UNIT_TEST_SUITE(ScreenManager)
{
    TEST(FindClosestResolution_SmallestSumOfDifferencesFirstOnTies)
    {
        const std::vector<Resolution> modes = {{800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}, {1280, 720, 75}};
        struct Case
        {
            int width, height, expected;
        };
        const Case cases[] = {
            {800, 600, 0},   {1024, 768, 1}, {1280, 720, 2}, // exact; the 60 Hz mode of two equal sizes
            {900, 650, 0},                                   // 150 from the first, 242 from the second
            {1152, 744, 1},                                  // 152 from 1024x768, 152 from 1280x720: the first
            {4000, 4000, 2}, {0, 0, 0},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, ScreenManager::FindClosestResolution(modes, c.width, c.height));
        CHECK_EQUAL(-1, ScreenManager::FindClosestResolution(std::vector<Resolution>(), 800, 600));
    }

    TEST(SetRequestedResolution_FillsUnrequestedValuesFromTheCurrentStateOnce)
    {
        RecordingScreenManager screen;
        CHECK(!screen.HasPendingResolution());
        CHECK(!screen.SetRequestedResolution());
        CHECK_EQUAL(0, screen.applied);

        CHECK(screen.SetResolutionImmediate(1024, 768, false, 60));
        screen.RequestResolution(-1, 600, true, -1);
        CHECK(screen.SetRequestedResolution());
        CHECK_EQUAL(2, screen.applied);
        CHECK(screen.GetCurrentResolution() == (Resolution{1024, 600, 60}));
        CHECK(screen.IsFullScreen());

        // The request is spent.
        CHECK(!screen.HasPendingResolution());
        CHECK(!screen.SetRequestedResolution());
        CHECK_EQUAL(2, screen.applied);
    }

    TEST(SetIsFullScreenImmediate_AppliesOnlyAChange)
    {
        RecordingScreenManager screen;
        screen.SetResolutionImmediate(800, 600, false, 50);
        screen.SetIsFullScreenImmediate(false);
        CHECK_EQUAL(1, screen.applied);
        screen.SetIsFullScreenImmediate(true);
        CHECK_EQUAL(2, screen.applied);
        CHECK(screen.IsFullScreen());
        CHECK(screen.GetCurrentResolution() == (Resolution{800, 600, 50}));
    }

    TEST(Cursor_LockHidesWithoutTouchingTheWishAndPermissionsRelease)
    {
        ScreenManager screen;
        CHECK(screen.GetShowCursor());
        CHECK(screen.GetAllowCursorHide());
        CHECK(screen.GetAllowCursorLock());
        CHECK(!screen.GetCursorInsideWindow());

        screen.SetLockCursor(kCursorLocked);
        CHECK(!screen.IsCursorVisible());
        screen.SetCursorInsideWindow(true);
        CHECK(!screen.IsCursorVisible());
        CHECK(screen.GetShowCursor());

        // Forbidding locks frees the cursor, and the wish shows it again.
        screen.SetAllowCursorLock(false);
        CHECK_EQUAL(kCursorLockNone, screen.GetLockCursor());
        CHECK(screen.IsCursorVisible());

        screen.SetShowCursor(false);
        CHECK(!screen.IsCursorVisible());
        screen.SetAllowCursorHide(false);
        CHECK(screen.GetShowCursor());
        CHECK(screen.IsCursorVisible());
    }

    TEST_FIXTURE(ScreenManagerSlotFixture, InitScreenManager_UsesTheFactoryOnlyOutsideBatchMode)
    {
        SetScreenManagerFactory(MakeRecordingScreenManager);
        SetIsBatchmode(false);
        InitScreenManager();
        CHECK(dynamic_cast<RecordingScreenManager*>(GetScreenManagerPtr()) != nullptr);

        SetIsBatchmode(true);
        InitScreenManager();
        CHECK(dynamic_cast<ScreenManagerHeadless*>(GetScreenManagerPtr()) != nullptr);
        CHECK(GetScreenManager().GetIsFocused());

        ReleaseScreenManager();
        CHECK(GetScreenManagerPtr() == nullptr);
    }

    TEST(ReapplyRequestedResolution_RequestsAgainWithTheCurrentStateForTheGaps)
    {
        RecordingScreenManager screen;
        screen.SetResolutionImmediate(800, 600, true, 75);
        // Nothing requested: the current state, requested as a whole.
        screen.ReapplyRequestedResolution();
        CHECK(screen.HasPendingResolution());
        CHECK(screen.SetRequestedResolution());
        CHECK_EQUAL(800, screen.GetWidth());
        CHECK(screen.IsFullScreen());
        CHECK_EQUAL(75, screen.GetCurrentResolution().refreshRate);
        // A request for another size keeps its values.
        screen.RequestResolution(1024, 768, false, 60);
        screen.ReapplyRequestedResolution();
        CHECK(screen.SetRequestedResolution());
        CHECK_EQUAL(1024, screen.GetWidth());
        CHECK(!screen.IsFullScreen());
        CHECK_EQUAL(60, screen.GetCurrentResolution().refreshRate);
        // The base's one resolution is the current one.
        std::vector<Resolution> list;
        screen.GetResolutions(list);
        CHECK_EQUAL(1u, list.size());
        CHECK(list[0] == screen.GetCurrentResolution());
    }
}
