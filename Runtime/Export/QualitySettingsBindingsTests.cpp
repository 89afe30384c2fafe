#include "Runtime/Export/QualitySettingsBindings.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
// A fresh default quality manager (six levels, "Ultra" current) in the
// context's slot for one test; the player's manager, the stored level
// preference, the device's queued frames and the screen come back after.
struct QualityBindingsFixture : ObjectTestFixture
{
    QualityBindingsFixture()
        : m_PreviousQuality(GetManagerFromContext(ManagerContext::kQualitySettings)),
          m_HadPreference(PlayerPrefs::HasKey(QualitySettings::kQualityPreferenceKey)),
          m_Preference(PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, 0)),
          m_QueuedFrames(GetGfxDevice().GetMaxBufferedFrames()), m_Width(GetScreenManager().GetWidth()),
          m_Height(GetScreenManager().GetHeight()), quality(*Make<QualitySettings>())
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
        InitScreenManager();
    }
    ~QualityBindingsFixture()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        if (m_HadPreference)
            PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, m_Preference);
        else
            PlayerPrefs::DeleteKey(QualitySettings::kQualityPreferenceKey);
        GetGfxDevice().SetMaxBufferedFrames(m_QueuedFrames);
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(m_Width, m_Height, false, 0);
    }

    Object* m_PreviousQuality;
    bool m_HadPreference;
    int m_Preference;
    int m_QueuedFrames;
    int m_Width, m_Height;
    QualitySettings& quality;
};

std::string ScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(QualitySettingsBindings)
{
    // The C# table: names and the demo's line, every setter's clamping
    // through the script, level switches bringing each level's own values,
    // and the queued frames, which belong to no level.
    TEST_FIXTURE(QualityBindingsFixture, QualityTable_ReadsAndChangesTheCurrentLevel)
    {
        CHECK_EQUAL("", ScriptText(TestScripts::CallStatic("QualitySettingsCalls", "Run", nullptr, 0)));
        CHECK_EQUAL(5, quality.GetCurrentIndex());
        CHECK_EQUAL(5, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
        CHECK_EQUAL(-1, GetGfxDevice().GetMaxBufferedFrames());
        // The setters reached the manager's level, not a copy.
        CHECK_EQUAL(-2, quality.GetCurrent().pixelLightCount);
        CHECK_EQUAL(2, quality.GetQualityForIndex(3).pixelLightCount);
    }

    // What the demo logs at start-up.
    TEST_FIXTURE(QualityBindingsFixture, Demo_NamesTheCurrentLevelAndTheCount)
    {
        CHECK_EQUAL("quality Ultra of 6",
                    ScriptText(TestScripts::CallStatic("QualitySettingsCalls", "Current", nullptr, 0)));
        quality.SetCurrent("Medium", false);
        CHECK_EQUAL("quality Medium of 6",
                    ScriptText(TestScripts::CallStatic("QualitySettingsCalls", "Current", nullptr, 0)));
    }

    // The expensive-changes flag is a script bool (byte 2 is true): a switch
    // that changes anti-aliasing rebuilds the back buffer only with it, and
    // every switch remembers the level.
    TEST_FIXTURE(QualityBindingsFixture, SetQualityLevel_ExpensiveFlagRebuildsTheScreen_AndTheLevelIsRemembered)
    {
        struct Case
        {
            int from, to;
            unsigned char expensive;
            int expected;
            bool rebuilds;
        };
        const Case cases[] = {
            {5, 0, 2, 0, true}, {5, 0, 0, 0, false}, {5, 4, 1, 4, false}, {3, 100, 1, 5, true}, {2, -5, 1, 0, true},
        };
        for (const Case& test : cases)
        {
            quality.SetCurrentIndex(test.from, false);
            if (GetScreenManager().HasPendingResolution())
                GetScreenManager().SetRequestedResolution();
            int index = test.to;
            unsigned char expensive = test.expensive;
            void* arguments[] = {&index, &expensive};
            TestScripts::CallStatic("QualitySettingsCalls", "SetQualityLevel", arguments, 2);
            CHECK_EQUAL(test.expected, quality.GetCurrentIndex());
            CHECK_EQUAL(test.expected, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
            CHECK_EQUAL(test.rebuilds, GetScreenManager().HasPendingResolution());
        }
    }

    TEST_FIXTURE(QualityBindingsFixture, ColorSpaces_AreBothThePlayerSettings)
    {
        Object* previousSettings = GetManagerFromContext(ManagerContext::kPlayerSettings);
        PlayerSettings* settings = Make<PlayerSettings>();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        settings->SetColorSpace(kLinearColorSpace);
        MonoObject* linear = TestScripts::CallStatic("QualitySettingsCalls", "ColorSpaces", nullptr, 0);
        settings->SetColorSpace(kGammaColorSpace);
        MonoObject* gamma = TestScripts::CallStatic("QualitySettingsCalls", "ColorSpaces", nullptr, 0);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, previousSettings);
        CHECK(linear != nullptr && *static_cast<int*>(mono_object_unbox(linear)) == 11);
        CHECK(gamma != nullptr && *static_cast<int*>(mono_object_unbox(gamma)) == 0);
    }

    // Every call shape is refused on a worker, and nothing changed.
    TEST_FIXTURE(QualityBindingsFixture, WorkerThread_IsRefusedEveryCallShape)
    {
        const char* const members[] = {"get_names", "set_shadowCascades", "INTERNAL_get_shadowCascade4Split",
                                       "SetQualityLevel", "get_maxQueuedFrames"};
        for (const char* member : members)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         (std::string(member) + " can only be called from the main thread.").c_str());
        const std::string outcome =
            ScriptText(TestScripts::CallStatic("QualitySettingsCalls", "WorkerCalls", nullptr, 0));
        // Each call raised, in order, with its own member's message.
        size_t at = 0;
        for (const char* member : members)
        {
            const std::string raised =
                std::string("KavexEngine.KavexException|") + member + " can only be called from the main thread.";
            const size_t found = outcome.find(raised, at);
            CHECK(found != std::string::npos);
            at = found == std::string::npos ? at : found + raised.size();
        }
        CHECK_EQUAL(5u, static_cast<size_t>(std::count(outcome.begin(), outcome.end(), '|')));
        CHECK_EQUAL(5, quality.GetCurrentIndex());
        CHECK_EQUAL(4, quality.GetCurrent().shadowCascades);
    }

    TEST(Export_RegistersTheQualityRowsAfterTheScreenRows)
    {
        ExportGraphicsBindings();
        CHECK(FindScriptingInternalCall<int()>("KavexEngine.QualitySettings::GetQualityLevel") ==
              &QualitySettings_CUSTOM_GetQualityLevel);
        CHECK(FindScriptingInternalCall<float()>("KavexEngine.QualitySettings::get_resolutionScalingFixedDPIFactor") ==
              &QualitySettings_Get_Custom_PropResolutionScalingFixedDPIFactor);
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.QualitySettings::SetQualityLevel"));
        CHECK_EQUAL(
            1, GetScriptingInternalCallParameterCount("KavexEngine.QualitySettings::INTERNAL_set_shadowCascade4Split"));
        CHECK_EQUAL(0, GetScriptingInternalCallParameterCount("KavexEngine.QualitySettings::get_names"));
    }
}
