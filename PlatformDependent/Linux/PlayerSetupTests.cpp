#include "PlatformDependent/Linux/PlayerSetup.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kWidthKey = "Screenmanager Resolution Width";
const char* const kHeightKey = "Screenmanager Resolution Height";
const char* const kFullscreenKey = "Screenmanager Is Fullscreen mode";
const char* const kQualityKey = "KavexGraphicsQuality";

// A preferences store of the test's own, a command line of the test's
// choosing and the runner's screen manager kept aside; everything comes
// back afterwards.
class PlayerSetupFixture : public TestFixtureWithFileSystemSupport
{
public:
    PlayerSetupFixture() : m_Argc(GetArgc()), m_Argv(GetArgv()), m_BatchMode(IsBatchmode())
    {
        PlayerPrefs::ResetStore(AppendPathName(GetTemporaryRoot(), "prefs"));
        m_HadScreen = GetScreenManagerPtr() != nullptr;
    }
    ~PlayerSetupFixture() override
    {
        PlayerPrefs::ResetStore();
        SetupArgv(m_Argc, m_Argv);
        SetIsBatchmode(m_BatchMode);
        if (m_HadScreen)
            InitScreenManager();
        else
            ReleaseScreenManager();
    }

    void UseCommandLine(std::vector<const char*> arguments)
    {
        m_Arguments = arguments;
        m_Arguments.insert(m_Arguments.begin(), "KavexPlayer");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

private:
    int m_Argc;
    const char** m_Argv;
    bool m_BatchMode;
    bool m_HadScreen;
    std::vector<const char*> m_Arguments;
};
} // namespace

UNIT_TEST_SUITE(PlayerSetup)
{
    TEST_FIXTURE(PlayerSetupFixture, ScreenOptions_AreStoredOnlyFromTheirBounds)
    {
        struct Case
        {
            std::vector<const char*> arguments;
            const char* key;
            int stored; // -1: the old value (7) stays
        };
        const Case cases[] = {
            {{"-screen-width", "299"}, kWidthKey, -1},
            {{"-screen-width", "300"}, kWidthKey, 300},
            {{"-screen-height", "199"}, kHeightKey, -1},
            {{"-screen-height", "200"}, kHeightKey, 200},
            {{"-screen-quality", "0"}, kQualityKey, -1},
            {{"-screen-quality", "-3"}, kQualityKey, -1},
            {{"-screen-quality", "1"}, kQualityKey, 1},
            {{"-screen-fullscreen", "0"}, kFullscreenKey, 0},
            {{"-screen-fullscreen", "5"}, kFullscreenKey, 5},
            // Without a value nothing is stored.
            {{"-screen-width"}, kWidthKey, -1},
            {{"-screen-fullscreen"}, kFullscreenKey, -1},
        };
        for (const Case& c : cases)
        {
            PlayerPrefs::SetInt(c.key, 7);
            UseCommandLine(c.arguments);
            StoreScreenOptionsInPlayerPreferences();
            CHECK_EQUAL(core::string(c.arguments[0]) + " " + std::to_string(c.stored == -1 ? 7 : c.stored).c_str(),
                        core::string(c.arguments[0]) + " " + std::to_string(PlayerPrefs::GetInt(c.key)).c_str());
        }
    }

    TEST_FIXTURE(PlayerSetupFixture, StandaloneResolution_NativeOnlyInFullScreenWithoutAStoredSize)
    {
        // Settings of the test's own in slot 0, as the loaded ones would be.
        Object* previous = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
        PlayerSettings* made = Object::Produce<PlayerSettings>(0, kMemBaseObject, kObjectCreationDefault);
        made->Reset();
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, made);
        PlayerSettings& settings = *made;
        settings.defaultScreenWidth = 1024;
        settings.defaultScreenHeight = 768;
        settings.defaultIsNativeResolution = true;

        struct Case
        {
            const char* description;
            int storedWidth, storedHeight, storedFullscreen; // -1: not stored
            bool defaultFullscreen;
            int width, height;
            bool fullscreen;
        };
        // The headless screen's own size is 640x480 before anything is set.
        const Case cases[] = {
            {"window: defaults", -1, -1, -1, false, 1024, 768, false},
            {"window: stored size", 800, 600, 0, true, 800, 600, false},
            {"full screen: nothing stored", -1, -1, -1, true, 640, 480, true},
            {"full screen: stored size", 800, 600, 1, false, 800, 600, true},
            {"full screen: only the width", 800, -1, 1, false, 640, 480, true},
        };
        for (const Case& c : cases)
        {
            PlayerPrefs::DeleteAll();
            if (c.storedWidth != -1)
                PlayerPrefs::SetInt(kWidthKey, c.storedWidth);
            if (c.storedHeight != -1)
                PlayerPrefs::SetInt(kHeightKey, c.storedHeight);
            if (c.storedFullscreen != -1)
                PlayerPrefs::SetInt(kFullscreenKey, c.storedFullscreen);
            settings.defaultIsFullScreen = c.defaultFullscreen;
            InitScreenManager();

            CHECK(SwitchToStandaloneDefaultSettings());
            const Resolution current = GetScreenManager().GetCurrentResolution();
            CHECK_EQUAL(Format("%s: %dx%d %d", c.description, c.width, c.height, c.fullscreen),
                        Format("%s: %dx%d %d", c.description, current.width, current.height,
                               GetScreenManager().IsFullScreen()));
            CHECK(GetScreenManager().GetShowCursor());
        }
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, previous);
        DestroySingleObject(made);
    }

    TEST(GetMonoPaths_FollowTheScriptingRuntimeVersion)
    {
        const int saved = ScriptingManager::GetScriptingRuntimeVersion();
        struct Case
        {
            int version;
            const char* runtime;
            const char* library;
        };
        const Case cases[] = {
            {ScriptingManager::kLegacyScriptingRuntime, "/Mono",
             "/Frameworks/Mono/MonoEmbedRuntime/linux/libmono.0.so"},
            {ScriptingManager::kLatestScriptingRuntime, "/MonoBleedingEdge",
             "/Frameworks/MonoBleedingEdge/MonoEmbedRuntime/linux/libmonobdwgc-2.0.so"},
        };
        const core::string contents = GetFileSystem().GetApplicationFolder();
        for (const Case& c : cases)
        {
            ScriptingManager::SetScriptingRuntimeVersion(c.version);
            core::string library, runtime;
            GetMonoPaths(library, runtime);
            CHECK_EQUAL(contents + c.runtime, runtime);
            CHECK_EQUAL(contents + c.library, library);
        }
        ScriptingManager::SetScriptingRuntimeVersion(saved);
    }
}
