#include <string>
#include <vector>

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::vector<std::string> g_RenderEvents;

// A device that writes down what the player asks of it.
class RecordingGfxDevice : public GfxDevice
{
public:
    RecordingGfxDevice() : GfxDevice(kGfxRendererNull) {}

    PresentMode presentMode = kPresentAfterDraw;
    int invalidFrames = 0;    // IsValidState answers false this many times
    bool restorable = true;   // what HandleInvalidState answers
    bool syncJobs = false;

    PresentMode GetPresentMode() override { return presentMode; }
    bool IsValidState() override
    {
        if (invalidFrames == 0)
            return true;
        --invalidFrames;
        return false;
    }
    bool HandleInvalidState() override
    {
        g_RenderEvents.push_back("handle invalid");
        return restorable;
    }
    void BeginFrame() override
    {
        g_RenderEvents.push_back("begin frame");
        GfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        g_RenderEvents.push_back("end frame");
        GfxDevice::EndFrame();
    }
    void SetDisplayTarget(int displayIndex) override
    {
        g_RenderEvents.push_back("display " + std::to_string(displayIndex));
    }
    void SetSRGBWrite(bool enable) override
    {
        g_RenderEvents.push_back(enable ? "srgb on" : "srgb off");
        GfxDevice::SetSRGBWrite(enable);
    }
    bool ShouldJobsSyncAtEndOfFrame() override { return syncJobs; }
    void SwapDynamicVBOBuffers(uint32_t) override { g_RenderEvents.push_back("swap buffers"); }
    void PresentFrame(int pass) override { g_RenderEvents.push_back("present " + std::to_string(pass)); }
    void BeginProfileEvent(ProfilerInformation*) override { g_RenderEvents.push_back("begin event"); }
    void EndProfileEvent(ProfilerInformation*) override { g_RenderEvents.push_back("end event"); }
    void ResetFrameStats() override { g_RenderEvents.push_back("reset stats"); }
};

template<int Slot>
void RecordRenderSlot()
{
    g_RenderEvents.push_back("slot " + std::to_string(Slot));
}

template<int Slot>
void RecordRenderDisplaySlot(int displayIndex)
{
    g_RenderEvents.push_back("slot " + std::to_string(Slot) + " display " + std::to_string(displayIndex));
}

int TwoDisplays()
{
    return 2;
}
bool OnlyDisplayOneActive(int displayIndex)
{
    return displayIndex == 1;
}

// The recording device in place of any device, an empty slot table, the
// frame state at its start-up values; everything is put back afterwards.
struct PlayerRenderFixture
{
    RecordingGfxDevice device;
    GfxDevice* savedDevice = SetGfxDevice(&device);
    PlayerLoopCallbacks savedTable = gPlayerLoopCallbacks;
    bool savedHasFrame = HasFrameToPresent();
    bool savedFirstFrame = IsFirstFrame();
    bool savedRendering = NeedToPerformRendering();

    PlayerRenderFixture()
    {
        gPlayerLoopCallbacks = PlayerLoopCallbacks();
        g_RenderEvents.clear();
        SetHasFrameToPresent(false);
        SetIsFirstFrame(true);
        SetNeedToPerformRendering(true);
    }
    ~PlayerRenderFixture()
    {
        SetGfxDevice(savedDevice);
        gPlayerLoopCallbacks = savedTable;
        SetHasFrameToPresent(savedHasFrame);
        SetIsFirstFrame(savedFirstFrame);
        SetNeedToPerformRendering(savedRendering);
        SetPlayerDisplayFunctions(nullptr, nullptr);
    }

    void CallSlot(int slot) { gPlayerLoopCallbacks.slots[slot](); }
    int Presents() const
    {
        int count = 0;
        for (const std::string& event : g_RenderEvents)
            count += event.compare(0, 8, "present ") == 0;
        return count;
    }
};
} // namespace

UNIT_TEST_SUITE(PlayerRender)
{
    TEST_FIXTURE(PlayerRenderFixture, PlayerRender_DrawsTheDisplayThenMarksAFrameToPresent)
    {
        gPlayerLoopCallbacks.SetDisplayStep(119, RecordRenderDisplaySlot<119>);
        gPlayerLoopCallbacks.SetDisplayStep(120, RecordRenderDisplaySlot<120>);
        PlayerRender(false);
        // The canvas overlays are drawn in the display's colour space, the
        // immediate-mode GUI with sRGB writes off and the state put back.
        const std::vector<std::string> expected = {"begin frame", "display 0",          "slot 119 display 0",
                                                   "srgb off",    "slot 120 display 0", "srgb off"};
        CHECK(expected == g_RenderEvents);
        CHECK(HasFrameToPresent());
        CHECK(device.IsInsideFrame());
    }

    TEST_FIXTURE(PlayerRenderFixture, PlayerRender_PresentImmediately_EndsTheFrameAndPresents)
    {
        device.syncJobs = true;
        PlayerRender(true);
        const std::vector<std::string> expected = {"begin frame", "display 0", "srgb off",  "srgb off",
                                                   "swap buffers", "end frame", "present -1"};
        CHECK(expected == g_RenderEvents);
        CHECK(!HasFrameToPresent());
        CHECK(!device.IsInsideFrame());
    }

    TEST_FIXTURE(PlayerRenderFixture, PlayerRender_DrawsOnlyActiveDisplays)
    {
        SetPlayerDisplayFunctions(TwoDisplays, OnlyDisplayOneActive);
        gPlayerLoopCallbacks.SetDisplayStep(119, RecordRenderDisplaySlot<119>);
        PlayerRender(false);
        const std::vector<std::string> expected = {"begin frame", "display 1", "slot 119 display 1", "srgb off",
                                                   "srgb off"};
        CHECK(expected == g_RenderEvents);
    }

    TEST_FIXTURE(PlayerRenderFixture, PlayerRender_LostDevice)
    {
        // Restored after two tries: the frame renders.
        device.invalidFrames = 2;
        PlayerRender(false);
        CHECK_EQUAL(std::string("handle invalid"), g_RenderEvents[0]);
        CHECK_EQUAL(std::string("handle invalid"), g_RenderEvents[1]);
        CHECK_EQUAL(std::string("begin frame"), g_RenderEvents[2]);
        CHECK(HasFrameToPresent());

        // Not restorable: skipped with the message, nothing drawn or marked.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "Skipped rendering frame because GfxDevice");
        g_RenderEvents.clear();
        SetHasFrameToPresent(false);
        device.invalidFrames = 1;
        device.restorable = false;
        PlayerRender(true);
        const std::vector<std::string> expected = {"handle invalid"};
        CHECK(expected == g_RenderEvents);
        CHECK(!HasFrameToPresent());
    }

    TEST_FIXTURE(PlayerRenderFixture, PresentAfterDraw_FollowsTheModeAndTheFirstFrame)
    {
        struct Case
        {
            GfxDevice::PresentMode mode;
            bool firstFrame;
            int presents;
        };
        const Case cases[] = {
            {GfxDevice::kPresentAfterDraw, false, 1},
            {GfxDevice::kPresentAfterDraw, true, 1},
            {GfxDevice::kPresentBeforeUpdate, true, 1},
            {GfxDevice::kPresentBeforeUpdate, false, 0},
            {static_cast<GfxDevice::PresentMode>(7), true, 0},
        };
        for (const Case& c : cases)
        {
            g_RenderEvents.clear();
            SetIsFirstFrame(c.firstFrame);
            PresentAfterDraw(c.mode);
            CHECK_EQUAL(c.presents, Presents());
            CHECK(!IsFirstFrame());
        }
    }

    TEST_FIXTURE(PlayerRenderFixture, PresentModes_FramesArePresentedOnceEachAtTheirPlace)
    {
        // Three frames through the player's rendering and present steps, in
        // each mode: the first frame is presented right after drawing; later
        // ones at draw time (mode 1) or by the next frame's early step
        // (mode 0).
        const bool batch = IsBatchmode();
        SetIsBatchmode(false);
        InitPlayerLoopCallbacks();
        for (GfxDevice::PresentMode mode : {GfxDevice::kPresentAfterDraw, GfxDevice::kPresentBeforeUpdate})
        {
            device.presentMode = mode;
            SetIsFirstFrame(true);
            SetHasFrameToPresent(false);
            std::vector<std::string> presentedAt;
            for (int frame = 0; frame < 3; ++frame)
            {
                for (int slot : {17, 94, 98})
                {
                    const int before = Presents();
                    CallSlot(slot);
                    if (Presents() != before)
                        presentedAt.push_back(std::to_string(frame) + ":" + std::to_string(slot));
                }
            }
            const std::vector<std::string> afterDraw = {"0:98", "1:98", "2:98"};
            const std::vector<std::string> beforeUpdate = {"0:98", "2:17"};
            // In mode 0 frame 1's image is presented by frame 2's early step;
            // frame 2's waits for a frame 3.
            CHECK(presentedAt == (mode == GfxDevice::kPresentAfterDraw ? afterDraw : beforeUpdate));
            CHECK(!device.IsInsideFrame());
            g_RenderEvents.clear();
        }
        SetIsBatchmode(batch);
    }

    TEST_FIXTURE(PlayerRenderFixture, RenderingSteps_DoNothingWithoutRenderingOrInBatchMode)
    {
        const bool batch = IsBatchmode();
        InitPlayerLoopCallbacks();
        for (int variant = 0; variant < 2; ++variant)
        {
            SetIsBatchmode(variant == 0);
            SetNeedToPerformRendering(variant == 0);
            device.presentMode = GfxDevice::kPresentBeforeUpdate;
            SetHasFrameToPresent(variant == 0);
            for (int slot : {94, 98})
                CallSlot(slot);
            if (variant == 0)
                CallSlot(17); // batch mode presents nothing before the update either
        }
        CHECK(g_RenderEvents.empty());
        SetIsBatchmode(batch);
    }

    TEST_FIXTURE(PlayerRenderFixture, FrameEvents_CallTheirSlotsInOrder)
    {
        for (int slot = 100; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
            gPlayerLoopCallbacks.slots[slot] = nullptr;
        gPlayerLoopCallbacks.slots[100] = RecordRenderSlot<100>;
        gPlayerLoopCallbacks.slots[115] = RecordRenderSlot<115>;
        gPlayerLoopCallbacks.slots[116] = RecordRenderSlot<116>;
        gPlayerLoopCallbacks.slots[117] = RecordRenderSlot<117>;
        gPlayerLoopCallbacks.slots[118] = RecordRenderSlot<118>;
        gPlayerLoopCallbacks.slots[121] = RecordRenderSlot<121>;
        gPlayerLoopCallbacks.slots[122] = RecordRenderSlot<122>;
        gPlayerLoopCallbacks.slots[123] = RecordRenderSlot<123>;
        gPlayerLoopCallbacks.slots[124] = RecordRenderSlot<124>;
        gPlayerLoopCallbacks.slots[125] = RecordRenderSlot<125>;

        PlayerSendFrameStarted();
        PlayerUpdateCanvases();
        PlayerEmitCanvasGeometry();
        PlayerSendFrameComplete(true);
        PlayerSendFrameComplete(false);
        PlayerSendFramePostPresent(false);
        PlayerSendFramePostPresent(true);
        PlayerCleanupCachedData();
        const std::vector<std::string> expected = {
            "slot 121", "slot 123",    "slot 124",  "slot 115",    "slot 116",  "slot 118", "slot 117",
            "begin event", "slot 122", "end event", "begin event", "end event", "slot 100", "slot 125"};
        CHECK(expected == g_RenderEvents);
    }
}
