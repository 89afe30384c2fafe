#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<int> g_PlayerLoopCalls;
int g_FixedStepsDue = 0;

template<int Slot>
void RecordPlayerLoopSlot()
{
    g_PlayerLoopCalls.push_back(Slot);
}

template<int... Slots>
constexpr PlayerLoopCallbacks MakeRecordingTable(std::integer_sequence<int, Slots...>)
{
    PlayerLoopCallbacks table;
    const PlayerLoopCallbacks::StepFunction steps[] = {RecordPlayerLoopSlot<Slots>...};
    for (int i = 0; i < PlayerLoopCallbacks::kSlotCount; ++i)
        table.slots[i] = steps[i];
    return table;
}
const PlayerLoopCallbacks kRecordingTable =
    MakeRecordingTable(std::make_integer_sequence<int, PlayerLoopCallbacks::kSlotCount>());

bool CountDownFixedSteps()
{
    if (g_FixedStepsDue == 0)
        return false;
    --g_FixedStepsDue;
    return true;
}

// An empty slot table and a fixed-step count of the test's choosing; the
// table, the frame state and the step query are put back afterwards.
struct PlayerLoopFixture
{
    PlayerLoopCallbacks saved = gPlayerLoopCallbacks;
    PlayerLoopFixedStepQuery savedQuery = SetPlayerLoopFixedStepQuery(CountDownFixedSteps);
    bool savedPlaying = IsWorldPlayingThisFrame();

    PlayerLoopFixture()
    {
        gPlayerLoopCallbacks = PlayerLoopCallbacks();
        g_PlayerLoopCalls.clear();
        g_FixedStepsDue = 0;
    }
    ~PlayerLoopFixture()
    {
        gPlayerLoopCallbacks = saved;
        SetPlayerLoopFixedStepQuery(savedQuery);
        SetWorldPlayingThisFrame(savedPlaying);
        SetInsidePlayerLoop(false);
    }

    void FillEverySlot() { gPlayerLoopCallbacks = kRecordingTable; }
    size_t IndexOf(int slot) const
    {
        for (size_t i = 0; i < g_PlayerLoopCalls.size(); ++i)
            if (g_PlayerLoopCalls[i] == slot)
                return i;
        return g_PlayerLoopCalls.size();
    }
    int CountOf(int slot) const
    {
        int count = 0;
        for (int call : g_PlayerLoopCalls)
            count += call == slot;
        return count;
    }
};

const int kFixedUpdateSlots[] = {37, 50, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};

void EnterPlayerLoopAgain()
{
    g_PlayerLoopCalls.push_back(-1);
    PlayerLoop();
    g_PlayerLoopCalls.push_back(-2);
}

void FillSlot90FromSlot89()
{
    g_PlayerLoopCalls.push_back(89);
    gPlayerLoopCallbacks.slots[90] = RecordPlayerLoopSlot<90>;
}
} // namespace

UNIT_TEST_SUITE(PlayerLoop)
{
    TEST(SlotNames_AreTheFixedNamesAndNullForUnnamedSlots)
    {
        struct Case
        {
            int slot;
            const char* name;
        };
        const Case cases[] = {
            {0, "Initialization.PlayerUpdateTime"},
            {4, "Initialization.VREarlyUpdate"},
            {6, nullptr},
            {7, nullptr},
            {13, "EarlyUpdate.ExecuteMainThreadJobs"},
            {35, "EarlyUpdate.NewInputBeginFrame"},
            {44, "FixedUpdate.PhysicsFixedUpdate"},
            {49, "FixedUpdate.NewInputBeginFixedUpdate"},
            {50, "FixedUpdate.NewInputEndFixedUpdate"},
            {53, "PreUpdate.CheckTexFieldInput"},
            {59, "PreUpdate.NewInputUpdate"},
            {88, nullptr},
            {98, "PostLateUpdate.PresentAfterDraw"},
            {110, nullptr},
            {114, nullptr},
            {117, "UIEvents.CanvasmanagerEmitOnScreenGeometry"},
            {118, "UIEvents.CanvasManagerEmitOffScreenGeometry"},
            {123, "FrameEvents.NewInputSystemBeforeRenderSendEvents"},
            {125, "CleanUpTextRenderingGarbageCollect"},
            {-1, nullptr},
            {126, nullptr},
        };
        for (const Case& c : cases)
        {
            const char* name = GetPlayerLoopSlotName(c.slot);
            if (c.name == nullptr)
                CHECK_EQUAL((const char*)nullptr, name);
            else
                CHECK_EQUAL(std::string(c.name), std::string(name != nullptr ? name : "(null)"));
        }
    }

    TEST(SlotNames_NamedSlotsAreUniqueAndCarryTheirPhase)
    {
        const char* const phases[] = {"Initialization.", "EarlyUpdate.", "FixedUpdate.",   "PreUpdate.",
                                      "Update.",         "PreLateUpdate.", "PostLateUpdate.", "UIEvents.",
                                      "FrameEvents."};
        int named = 0;
        for (int slot = 0; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
        {
            const char* name = GetPlayerLoopSlotName(slot);
            if (name == nullptr)
                continue;
            ++named;
            for (int other = slot + 1; other < PlayerLoopCallbacks::kSlotCount; ++other)
                if (const char* otherName = GetPlayerLoopSlotName(other))
                    CHECK(strcmp(name, otherName) != 0);
            bool phased = slot == kPlayerLoopCleanUpTextRenderingGarbageCollect;
            for (const char* phase : phases)
                phased = phased || strncmp(name, phase, strlen(phase)) == 0;
            CHECK(phased);
        }
        // 126 slots less 12 reserved and the two profiler-frame steps.
        CHECK_EQUAL(112, named);
    }

    TEST_FIXTURE(PlayerLoopFixture, EverySlotFilled_OneFixedStep_CallsTheFixedOrder)
    {
        FillEverySlot();
        g_FixedStepsDue = 1;
        PlayerLoop();
        const std::vector<int> expected = {
            0,   1,   3,   2,   4,   5,   6,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
            21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  50,  38,  39,
            40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  51,  52,  53,  54,  59,  55,  56,  57,  58,  60,
            61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  79,  80,  112, 75,  76,  77,
            81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  78,  91,  92,  93,  113, 94,  95,  96,  97,  98,
            99,  111, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
        CHECK(expected == g_PlayerLoopCalls);
        // Never called by the loop itself.
        for (int slot : {7, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125})
            CHECK_EQUAL(0, CountOf(slot));
    }

    TEST_FIXTURE(PlayerLoopFixture, FixedUpdateSlots_RunOncePerDueFixedStep)
    {
        FillEverySlot();
        for (int due : {0, 1, 3})
        {
            g_PlayerLoopCalls.clear();
            g_FixedStepsDue = due;
            PlayerLoop();
            for (int slot : kFixedUpdateSlots)
                CHECK_EQUAL(due, CountOf(slot));
            CHECK_EQUAL(1, CountOf(36));
            CHECK_EQUAL(1, CountOf(51));
            CHECK_EQUAL(0, g_FixedStepsDue);
            // Each fixed step is the 14 slots in their order, back to back,
            // between the last early step and the first pre-update step.
            const size_t first = IndexOf(36) + 1;
            CHECK_EQUAL(first + due * 14, IndexOf(51));
            for (int step = 0; step < due; ++step)
                for (int i = 0; i < 14; ++i)
                    CHECK_EQUAL(kFixedUpdateSlots[i], g_PlayerLoopCalls[first + step * 14 + i]);
        }
    }

    TEST_FIXTURE(PlayerLoopFixture, EmptyTable_RunsNothingButAsksForFixedStepsUntilNone)
    {
        g_FixedStepsDue = 5;
        PlayerLoop();
        CHECK(g_PlayerLoopCalls.empty());
        CHECK_EQUAL(0, g_FixedStepsDue);
        CHECK(!IsInsidePlayerLoop());
    }

    TEST_FIXTURE(PlayerLoopFixture, EmptySlots_AreSkippedAndTheRestKeepTheirOrder)
    {
        gPlayerLoopCallbacks.slots[2] = RecordPlayerLoopSlot<2>;
        gPlayerLoopCallbacks.slots[3] = RecordPlayerLoopSlot<3>;
        gPlayerLoopCallbacks.slots[78] = RecordPlayerLoopSlot<78>;
        gPlayerLoopCallbacks.slots[90] = RecordPlayerLoopSlot<90>;
        gPlayerLoopCallbacks.slots[121] = RecordPlayerLoopSlot<121>;
        PlayerLoop();
        const std::vector<int> expected = {3, 2, 90, 78};
        CHECK(expected == g_PlayerLoopCalls);
    }

    TEST_FIXTURE(PlayerLoopFixture, SlotFilledByAnEarlierStep_RunsInTheSameFrame)
    {
        gPlayerLoopCallbacks.slots[89] = FillSlot90FromSlot89;
        PlayerLoop();
        const std::vector<int> expected = {89, 90};
        CHECK(expected == g_PlayerLoopCalls);
    }

    TEST_FIXTURE(PlayerLoopFixture, RecursiveCall_IsRefusedWithOneErrorAndTheOuterFrameGoesOn)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "called recursively");
        gPlayerLoopCallbacks.slots[60] = EnterPlayerLoopAgain;
        gPlayerLoopCallbacks.slots[73] = RecordPlayerLoopSlot<73>;
        PlayerLoop();
        // The nested call ran no slot: the outer frame went on to 73.
        const std::vector<int> expected = {-1, -2, 73};
        CHECK(expected == g_PlayerLoopCalls);
        CHECK(!IsInsidePlayerLoop());
    }

    TEST_FIXTURE(PlayerLoopFixture, WorldPlayingState_IsSampledAtTheStartOfEachFrame)
    {
        const bool previous = IsWorldPlaying();
        SetIsWorldPlaying(true);
        PlayerLoop();
        CHECK(IsWorldPlayingThisFrame());
        SetIsWorldPlaying(false);
        PlayerLoop();
        CHECK(!IsWorldPlayingThisFrame());
        SetIsWorldPlaying(previous);
    }

    TEST_FIXTURE(PlayerLoopFixture, InitPlayerLoopCallbacks_FillsExactlyThePlayersOwnSlots)
    {
        InitPlayerLoopCallbacks();
        const int own[] = {0,  1,  5,  6,  8,  13, 14, 16, 17, 18, 19, 21, 22, 23, 26, 29, 37,
                           40, 47, 48, 53, 55, 60, 62, 68, 69, 73, 74, 76, 80, 83, 84, 85, 93,
                           94, 95, 96, 98, 99, 101, 102, 103, 104, 105, 107, 108, 110, 111, 124};
        CHECK_EQUAL(49, (int)(sizeof(own) / sizeof(own[0])));
        bool isOwn[PlayerLoopCallbacks::kSlotCount] = {};
        for (int slot : own)
            isOwn[slot] = true;
        for (int slot = 0; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
            CHECK_EQUAL(isOwn[slot], gPlayerLoopCallbacks.slots[slot] != nullptr);
        // Each step is a function of its own.
        for (int a : own)
            for (int b : own)
                if (a < b)
                    CHECK(gPlayerLoopCallbacks.slots[a] != gPlayerLoopCallbacks.slots[b]);
    }

    TEST_FIXTURE(PlayerLoopFixture, PlayersOwnSteps_RunAFrameWithoutWorldOrManagers)
    {
        // A frame of the player's own steps, the way batch mode runs them
        // before any game is loaded: nothing may assume a manager exists.
        InitPlayerLoopCallbacks();
        g_FixedStepsDue = 2;
        PlayerLoop();
        PlayerLoop();
        CHECK(!IsInsidePlayerLoop());
    }

    TEST(FramePacing_FollowsVSyncTargetAndDevice)
    {
        struct Case
        {
            PlayerFramePacingInputs inputs;
            bool wait;
            float rate;
            TimeManager::VSyncBehavior behavior;
        };
        const Case cases[] = {
            // No vSync, no target: frames are only capped at 1000.
            {{0, -1, 60, 4, false, false}, true, 1000.0f, TimeManager::kVSyncNone},
            {{0, 0, 60, 4, false, false}, true, 1000.0f, TimeManager::kVSyncNone},
            {{0, 5000, 60, 4, false, false}, true, 1000.0f, TimeManager::kVSyncNone},
            {{0, 30, 60, 4, false, false}, true, 30.0f, TimeManager::kVSyncNone},
            // The device applies a vSync count up to its maximum itself.
            {{2, -1, 60, 4, false, false}, false, 30.0f, TimeManager::kVSyncNone},
            {{4, 30, 60, 4, false, false}, false, 15.0f, TimeManager::kVSyncNone},
            // Beyond it the player paces, with the vSync behaviour.
            {{2, -1, 60, 1, false, false}, true, 30.0f, TimeManager::kVSyncEnabled},
            // A headset that keeps vSync waits for its rate; a refresh rate
            // reported as 0 counts as 60.
            {{2, -1, 0, 4, true, false}, true, 30.0f, TimeManager::kVSyncVR},
            {{0, -1, 60, 4, true, false}, true, -1.0f, TimeManager::kVSyncVR},
            // One that turns vSync off paces itself.
            {{0, 30, 60, 4, true, true}, false, 30.0f, TimeManager::kVSyncNone},
        };
        for (const Case& c : cases)
        {
            const PlayerFramePacing pacing = DecidePlayerFramePacing(c.inputs);
            CHECK_EQUAL(c.wait, pacing.wait);
            if (c.wait)
            {
                CHECK_EQUAL(c.rate, pacing.rate);
                CHECK_EQUAL((int)c.behavior, (int)pacing.behavior);
            }
        }
    }
}
