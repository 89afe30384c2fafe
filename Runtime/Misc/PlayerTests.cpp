#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> g_PlayerStateEvents;
}

// Hears the player's script messages; cancels quitting when told to.
class PlayerStateTestListener : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(PlayerStateTestListener, Kavex::Component);

public:
    PlayerStateTestListener(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

    static void InitializeClass()
    {
        MessageHandler& handler = *MessageHandler::Get();
        const Kavex::Type* type = TypeOf<PlayerStateTestListener>();
        handler.RegisterMessageCallback(type, kPlayerPause, OnPause, TypeOf<bool>());
        handler.RegisterMessageCallback(type, kPlayerFocus, OnFocus, TypeOf<bool>());
        handler.RegisterMessageCallback(type, kPlayerQuit, OnQuit, nullptr);
    }
    static void OnPause(void*, int, MessageData& data)
    {
        g_PlayerStateEvents.push_back(data.GetData<bool>() ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
    }
    static void OnFocus(void*, int, MessageData& data)
    {
        g_PlayerStateEvents.push_back(data.GetData<bool>() ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)");
    }
    static void OnQuit(void* receiver, int, MessageData&)
    {
        g_PlayerStateEvents.push_back("OnApplicationQuit");
        if (static_cast<PlayerStateTestListener*>(receiver)->cancelQuit)
            if (InputManager* input = GetInputManagerPtr())
                input->CancelQuit();
    }

    bool cancelQuit = false;

protected:
    ~PlayerStateTestListener() override {}
};
KAVEX_IMPLEMENT_REGISTER_CLASS(PlayerStateTestListener, 997301, kTypeNoFlags);

namespace
{
class RecordingAudio : public IAudio
{
public:
    void PauseVideoTextures() override {}
    void SetApplicationPause(bool paused) override
    {
        g_PlayerStateEvents.push_back(paused ? "audio paused" : "audio resumed");
    }
    void StopVideoTextures() override { g_PlayerStateEvents.push_back("audio stopped video"); }
};

void RecordPausedCallback(bool paused)
{
    g_PlayerStateEvents.push_back(paused ? "callback(true)" : "callback(false)");
}

// A set-up player: build settings, an input manager, a recording audio
// module, a listening game object and the pause callback. The pause and
// frame-rate state, the context slots and the module are put back.
struct PlayerStateFixture : ObjectTestFixture
{
    Object* previousBuildSettings = GetManagerFromContext(ManagerContext::kBuildSettings);
    Object* previousPlayerSettings = GetManagerFromContext(ManagerContext::kPlayerSettings);
    Object* previousQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
    Object* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
    Object* previousTime = GetManagerFromContext(ManagerContext::kTimeManager);
    IAudio* previousAudio = GetIAudio();
    PlayerPause previousPause = GetPlayerPause();
    int previousTarget = GetTargetFrameRate();
    RecordingAudio audio;
    InputManager* input = Make<InputManager>();
    GameObject* listening = nullptr;

    PlayerStateFixture()
    {
        SetManagerPtrInContext(ManagerContext::kBuildSettings, Make<BuildSettings>());
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, Make<PlayerSettings>());
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetIAudio(&audio);
        SetPlayerPauseDirect(kPlayerRunning);
        listening = &CreateGameObject("listening", "Transform", "PlayerStateTestListener", nullptr);
        GlobalCallbacks::Get().playerPaused.Register(RecordPausedCallback);
        g_PlayerStateEvents.clear();
    }
    ~PlayerStateFixture()
    {
        GlobalCallbacks::Get().playerPaused.Unregister(RecordPausedCallback);
        DestroyObjectHighLevel(listening);
        SetPlayerPauseDirect(previousPause);
        SetTargetFrameRate(previousTarget);
        SetIAudio(previousAudio);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, previousBuildSettings);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, previousPlayerSettings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, previousQuality);
        SetManagerPtrInContext(ManagerContext::kInputManager, previousInput);
        SetManagerPtrInContext(ManagerContext::kTimeManager, previousTime);
    }

    PlayerStateTestListener& Listener() { return listening->GetComponent<PlayerStateTestListener>(); }
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        events.swap(g_PlayerStateEvents);
        return events;
    }
};
} // namespace

UNIT_TEST_SUITE(PlayerState)
{
    TEST_FIXTURE(PlayerStateFixture, SetPlayerPause_TellsMediaCallbacksAndScriptsByState)
    {
        typedef std::vector<std::string> Events;
        struct Case
        {
            PlayerPause from;
            PlayerPause to;
            bool notify;
            Events events;
        };
        const Case cases[] = {
            {kPlayerRunning, kPlayerPaused, true, {"audio paused", "callback(true)", "OnApplicationPause(true)"}},
            {kPlayerPaused, kPlayerRunning, true, {"audio resumed", "callback(false)", "OnApplicationPause(false)"}},
            // Without notify only the media hear it.
            {kPlayerRunning, kPlayerPaused, false, {"audio paused"}},
            // The soft pause pauses media but sends no message.
            {kPlayerRunning, kPlayerPausedSoft, true, {"audio paused"}},
            {kPlayerPausedSoft,
             kPlayerRunning,
             true,
             {"audio resumed", "callback(false)", "OnApplicationPause(false)"}},
            // Unchanged states and a soft pause while paused change nothing.
            {kPlayerPaused, kPlayerPaused, true, {}},
            {kPlayerPaused, kPlayerPausedSoft, true, {}},
            {kPlayerRunning, kPlayerRunning, true, {}},
        };
        for (const Case& c : cases)
        {
            SetPlayerPauseDirect(c.from);
            g_PlayerStateEvents.clear();
            SetPlayerPause(c.to, c.notify);
            CHECK(c.events == TakeEvents());
            const PlayerPause expected = (c.from == kPlayerPaused && c.to == kPlayerPausedSoft) ? c.from : c.to;
            CHECK_EQUAL((int)expected, (int)GetPlayerPause());
        }
    }

    TEST_FIXTURE(PlayerStateFixture, SetPlayerPause_BeforeTheGameIsLoaded_DoesNothing)
    {
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        SetPlayerPause(kPlayerPaused, true);
        SetPlayerFocus(true);
        CHECK(TakeEvents().empty());
        CHECK_EQUAL((int)kPlayerRunning, (int)GetPlayerPause());
    }

    TEST_FIXTURE(PlayerStateFixture, SetPlayerFocus_StoresAndAnnouncesIt)
    {
        SetPlayerFocus(true);
        CHECK(IsPlayerFocused());
        SetPlayerFocus(false);
        CHECK(!IsPlayerFocused());
        const std::vector<std::string> expected = {"OnApplicationFocus(true)", "OnApplicationFocus(false)"};
        CHECK(expected == TakeEvents());
    }

    TEST_FIXTURE(PlayerStateFixture, NotifyPlayerQuit_ScriptsMayCancelUnlessForced)
    {
        Listener().cancelQuit = true;
        CHECK(!NotifyPlayerQuit(false));
        CHECK(!input->GetQuitRequested() && !input->GetShouldQuit());
        CHECK(TakeEvents() == std::vector<std::string>({"OnApplicationQuit"}));

        CHECK(NotifyPlayerQuit(true));
        CHECK(TakeEvents() == std::vector<std::string>({"OnApplicationQuit", "audio stopped video"}));

        Listener().cancelQuit = false;
        CHECK(NotifyPlayerQuit(false));
        CHECK(input->GetQuitRequested() && input->GetShouldQuit());
        CHECK(TakeEvents() == std::vector<std::string>({"OnApplicationQuit", "audio stopped video"}));
    }

    TEST_FIXTURE(PlayerStateFixture, NotifyPlayerQuit_WithNothingLoaded_GoesAheadSilently)
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        Listener().cancelQuit = true;
        CHECK(NotifyPlayerQuit(false));
        CHECK(TakeEvents().empty());
    }

    TEST_FIXTURE(PlayerStateFixture, RunInBackground_TurningItOnResumesOnce)
    {
        SetPlayerSettingsRunInBackground(false);
        SetPlayerPauseDirect(kPlayerPaused);
        g_PlayerStateEvents.clear();
        SetPlayerSettingsRunInBackground(true);
        CHECK(GetPlayerSettingsRunInBackground() && GetPlayerShouldRunInBackground());
        CHECK_EQUAL((int)kPlayerRunning, (int)GetPlayerPause());
        CHECK_EQUAL(3u, TakeEvents().size());

        // The same value again does nothing, even while paused.
        SetPlayerPauseDirect(kPlayerPaused);
        SetPlayerSettingsRunInBackground(true);
        CHECK_EQUAL((int)kPlayerPaused, (int)GetPlayerPause());
        CHECK(TakeEvents().empty());

        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        CHECK(!GetPlayerShouldRunInBackground() && !GetPlayerSettingsRunInBackground());
        SetPlayerSettingsRunInBackground(false);
    }

    TEST_FIXTURE(PlayerStateFixture, TargetFrameRate_IsStoredUnclampedAndActualRateIsClamped)
    {
        for (int target : {-1, 0, 30, 5000})
        {
            SetTargetFrameRate(target);
            CHECK_EQUAL(target, GetTargetFrameRate());
        }
        SetTargetFrameRateDirect(45);
        CHECK_EQUAL(45, GetTargetFrameRate());
        // Without quality settings there is no vSync count: the target rules.
        CHECK_EQUAL(45.0f, GetActualTargetFrameRate());
        SetTargetFrameRate(5000);
        CHECK_EQUAL(1000.0f, GetActualTargetFrameRate());

        // With a vSync count the refresh rate rules; no screen says 0 Hz,
        // which counts as 60.
        QualitySettings* quality = Make<QualitySettings>();
        QualitySettings::QualitySetting level;
        level.vSyncCount = 2;
        quality->SetQualitySettings({level});
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        CHECK_EQUAL(2, GetPlayerVSyncCount());
        CHECK_EQUAL(30.0f, GetActualTargetFrameRate());
        level.vSyncCount = 0;
        quality->SetQualitySettings({level});
        SetTargetFrameRate(0);
        CHECK_EQUAL(-1.0f, GetActualTargetFrameRate());
    }

    TEST(ComputeTargetFrameRate_VSyncTargetAndLimits)
    {
        struct Case
        {
            int vSyncCount;
            int target;
            int refreshRate;
            float rate;
        };
        const Case cases[] = {
            {0, -1, 60, -1.0f},     {0, 0, 60, -1.0f},      {0, 30, 60, 30.0f},   {0, 1000, 60, 1000.0f},
            {0, 1001, 60, 1000.0f}, {0, 5000, 60, 1000.0f}, {1, 30, 75, 75.0f},   {2, 30, 60, 30.0f},
            {2, -1, 0, 30.0f},      {3, -1, -5, 20.0f},     {4, 500, 144, 36.0f}, {-1, 25, 60, 25.0f},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.rate, ComputeTargetFrameRate(c.vSyncCount, c.target, c.refreshRate));
    }

    TEST(GetFrameStats_SumsTheLastRecordedFrameOfEachList)
    {
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        // A frame with no samples at all reads zero everywhere.
        KavexProfiler::RecordPreviousFrame(2);
        FrameStats stats = GetFrameStats();
        CHECK_EQUAL(0u, stats.fixedUpdateCount);
        CHECK_EQUAL(0u, stats.fixedBehaviourUpdateTime + stats.physicsTime + stats.behaviourUpdateTime +
                            stats.skinningTime + stats.animationTime + stats.renderTime);

        // The lists' markers are the profiler's samplers of those names.
        ProfilerInformation* fixedUpdate = profiler.GetSamplerManager().CreateSampler(
            core::string("FixedBehaviourUpdate"), kProfilerPlayerLoop, ProfilerInformation::kNone);
        ProfilerInformation* physics = profiler.GetSamplerManager().CreateSampler(
            core::string("Physics2D.Simulate"), kProfilerPhysics, ProfilerInformation::kNone);
        CHECK(fixedUpdate->IsEnabled() && physics->IsEnabled());
        for (int i = 0; i < 3; ++i)
        {
            profiler_begin_object(fixedUpdate, 0);
            profiler_end(fixedUpdate);
        }
        profiler_begin_object(physics, 0);
        profiler_end(physics);
        // Figures are those of the last recorded frame, not the open one.
        CHECK_EQUAL(0u, GetFrameStats().fixedUpdateCount);
        KavexProfiler::RecordPreviousFrame(2);
        stats = GetFrameStats();
        CHECK_EQUAL(3u, stats.fixedUpdateCount);
        CHECK_EQUAL(0u, stats.behaviourUpdateTime + stats.skinningTime + stats.animationTime + stats.renderTime);
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(0u, GetFrameStats().fixedUpdateCount);
    }

    TEST(GetFrameStats_CountsTheBehaviourManagersUpdates)
    {
        // The managers sample markers of their own; the frame statistics
        // find them by name.
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        GetFrameStats();
        KavexProfiler::RecordPreviousFrame(2);
        GetFixedBehaviourManager().Update();
        GetFixedBehaviourManager().Update();
        GetBehaviourManager().Update();
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(2u, GetFrameStats().fixedUpdateCount);
        ProfilerInformation* update = profiler.GetSamplerManager().CreateSampler(
            core::string("BehaviourUpdate"), kProfilerPlayerLoop, ProfilerInformation::kNone);
        CHECK_EQUAL(1u, profiler.GetOrCreateRecorder(update)->GetSampleBlockCount());
    }

    TEST(GetFrameStats_AfterProfilerCleanup_AttachesNewRecorders)
    {
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        GetFrameStats();
        profiler.Cleanup();
        // The recorders the statistics had are freed: zero, not their
        // figures, until a frame is recorded with the new ones.
        CHECK_EQUAL(0u, GetFrameStats().fixedUpdateCount);
        ProfilerInformation* fixedUpdate = profiler.GetSamplerManager().CreateSampler(
            core::string("FixedBehaviourUpdate"), kProfilerPlayerLoop, ProfilerInformation::kNone);
        CHECK(fixedUpdate->IsEnabled());
        profiler_begin_object(fixedUpdate, 0);
        profiler_end(fixedUpdate);
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(1u, GetFrameStats().fixedUpdateCount);
    }
}
