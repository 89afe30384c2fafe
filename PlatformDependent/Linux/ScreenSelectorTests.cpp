#include "PlatformDependent/Linux/ScreenSelector.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <ftw.h>
#include <functional>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "PlatformDependent/Linux/KeyConfig.h"
#include "PlatformDependent/Linux/ScreenSelectorDialog.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
const int kKeyLetterJ = 'j';
const int kKeyLetterK = 'k';
const int kLeftMouseKey = 323;

// A dialog the test drives as a user would: the configuration dialog runs
// `user` as its modal loop, and each pass of the capture dialog runs the
// next of `captureSteps` (a key press, an axis moved).
class ScriptedScreenSelectorDialog : public ScreenSelectorDialog
{
public:
    bool canLoad = true;
    bool canLoadKeyConfig = true;
    bool optionKeyHeld = false;
    int windowDisplay = 2;
    std::vector<Resolution> resolutions;
    bool hasCurrentResolution = false;
    Resolution currentResolution;
    std::function<void(ScreenSelector&)> user;
    std::deque<std::function<void()>> captureSteps;

    int loads = 0;
    int releases = 0;
    core::string title;
    std::vector<int> exitCodes;
    std::vector<int> displayIDs;
    std::vector<core::string> keyLabels;
    int capturePasses = 0;
    int sessionsEnded = 0;

    bool LoadScreenSelector(ScreenSelector&) override
    {
        ++loads;
        return canLoad;
    }
    void SetTitle(const core::string& text) override { title = text; }
    void RunModal(ScreenSelector& selector) override
    {
        if (user)
            user(selector);
    }
    void ReleaseWindow() override { ++releases; }
    bool GetWindowDisplayID(int& displayID) override
    {
        displayID = windowDisplay;
        return true;
    }
    bool LoadKeyConfig(KeyConfig&) override { return canLoadKeyConfig; }
    void ShowKeyConfig(KeyConfig& config) override { keyLabels.push_back(config.GetKeyLabel()); }
    void RunCaptureSessionOnce() override
    {
        ++capturePasses;
        if (!captureSteps.empty())
        {
            std::function<void()> step = captureSteps.front();
            captureSteps.pop_front();
            step();
        }
    }
    void EndCaptureSession() override { ++sessionsEnded; }
    std::vector<Resolution> GetResolutions() override { return resolutions; }
    bool GetCurrentResolution(Resolution& resolution) override
    {
        resolution = currentResolution;
        return hasCurrentResolution;
    }
    bool IsOptionKeyHeld() override { return optionKeyHeld; }
    void SetDisplayID(int displayID) override { displayIDs.push_back(displayID); }
    core::string GetJoystickAxisName(int joystick, int axis) override { return Format("J%dA%d", joystick, axis); }
    void ExitProcess(int exitCode) override { exitCodes.push_back(exitCode); }
};

int RemoveScreenSelectorTestEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

std::vector<std::string>& ScreenSelectorConsole()
{
    static std::vector<std::string> lines;
    return lines;
}

bool CaptureScreenSelectorConsole(LogType, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    char line[512];
    vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    ScreenSelectorConsole().push_back(line);
    return true;
}

Resolution MakeResolution(int width, int height)
{
    Resolution resolution;
    resolution.width = width;
    resolution.height = height;
    resolution.refreshRate = 60;
    return resolution;
}

InputAxis MakeKeyAxis(const char* name, int positive, int negative, int altPositive, int altNegative)
{
    InputAxis axis{core::string(name)};
    axis.type = InputAxis::kKeyOrMouseButton;
    axis.positiveButton = positive;
    axis.negativeButton = negative;
    axis.altPositiveButton = altPositive;
    axis.altNegativeButton = altNegative;
    return axis;
}

InputAxis MakeTypedAxis(const char* name, int type, int joystick, int axisNumber)
{
    InputAxis axis{core::string(name)};
    axis.type = type;
    axis.joyNum = joystick;
    axis.axis = axisNumber;
    return axis;
}

// The player's preferences in a folder of their own, an input manager,
// player settings and quality settings of the test's own in their context
// slots, the command line, the console and the dialog: all set up for one
// test and put back after it.
class ScreenSelectorFixture : public ObjectTestFixture
{
public:
    ScreenSelectorFixture()
        : m_PreviousInput(GetManagerFromContext(ManagerContext::kInputManager)),
          m_PreviousSettings(GetManagerFromContext(ManagerContext::kPlayerSettings)),
          m_PreviousQuality(GetManagerFromContext(ManagerContext::kQualitySettings)), settings(*Make<PlayerSettings>()),
          quality(*Make<QualitySettings>()), input(*Make<InputManager>()), m_SavedArgc(GetArgc()),
          m_SavedArgv(GetArgv()), m_SavedBatchmode(IsBatchmode())
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, &input);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, &settings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
        char pattern[] = "/tmp/kavex-screen-selector-XXXXXX";
        m_Root = mkdtemp(pattern);
        ResetPrefs();

        settings.productName = "Sample";
        settings.displayResolutionDialog = 1;
        settings.defaultScreenWidth = 1024;
        settings.defaultScreenHeight = 768;
        settings.defaultIsFullScreen = true;
        settings.defaultIsNativeResolution = false;

        std::vector<QualitySettings::QualitySetting> levels(3);
        levels[0].name = "Low";
        levels[1].name = "Medium";
        levels[2].name = "High";
        quality.SetQualitySettings(levels);
        // Choosing the level remembers it; the tests start from no stored
        // preferences.
        quality.SetCurrentIndex(1, false);
        ResetPrefs();

        input.EditAxes() = {MakeKeyAxis("Horizontal", 'd', 'a', kKeyLetterK, 'q'), MakeKeyAxis("Fire", 'f', 0, 'g', 0),
                            MakeTypedAxis("Mouse X", InputAxis::kMouseMovement, 0, 0),
                            MakeTypedAxis("Steer", InputAxis::kJoystickAxis, 1, 3)};
        input.ResetInputAxes();
        input.InputEndFrame();

        dialog.resolutions = {MakeResolution(640, 480), MakeResolution(1024, 768), MakeResolution(1920, 1080)};
        m_PreviousDialog = SetScreenSelectorDialog(&dialog);
        SetArguments({});
        ScreenSelectorConsole().clear();
        m_PreviousLogHandler = GetLogEntryHandler();
        SetLogEntryHandler(&CaptureScreenSelectorConsole);
    }

    ~ScreenSelectorFixture()
    {
        SetLogEntryHandler(m_PreviousLogHandler);
        SetScreenSelectorDialog(m_PreviousDialog);
        SetupArgv(m_SavedArgc, m_SavedArgv);
        SetIsBatchmode(m_SavedBatchmode);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_PreviousInput);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PreviousSettings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        // Leaves a store of its own behind, as the preferences tests do, so
        // no later test reads or writes the user's real preferences.
        PlayerPrefs::ResetStore(core::string((m_Root + "/unused/prefs").c_str()));
        nftw(m_Root.c_str(), RemoveScreenSelectorTestEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // A fresh store: no value and no registered default.
    void ResetPrefs() { PlayerPrefs::ResetStore(core::string((m_Root + "/prefs").c_str())); }

    // The command line, after the program's name.
    void SetArguments(std::vector<std::string> arguments)
    {
        m_Arguments = std::move(arguments);
        m_ArgumentPointers.assign(1, "KavexPlayer");
        for (const std::string& argument : m_Arguments)
            m_ArgumentPointers.push_back(argument.c_str());
        SetupArgv(static_cast<int>(m_ArgumentPointers.size()), m_ArgumentPointers.data());
        SetIsBatchmode(m_SavedBatchmode);
    }

    // Presses and releases a key within one capture pass, as a user does.
    std::function<void()> Press(int key)
    {
        return [this, key]() { input.SetKeyState(key, true); };
    }
    std::function<void()> Release(int key)
    {
        return [this, key]() { input.SetKeyState(key, false); };
    }

    static int ConsoleLines(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : ScreenSelectorConsole())
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    const InputAxis& Axis(int index) const { return input.GetAxes()[index]; }

private:
    Object* m_PreviousInput;
    Object* m_PreviousSettings;
    Object* m_PreviousQuality;

public:
    PlayerSettings& settings;
    QualitySettings& quality;
    InputManager& input;
    ScriptedScreenSelectorDialog dialog;

private:
    std::string m_Root;
    int m_SavedArgc;
    const char** m_SavedArgv;
    bool m_SavedBatchmode;
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_ArgumentPointers;
    ScreenSelectorDialog* m_PreviousDialog = nullptr;
    LogEntryHandler m_PreviousLogHandler = nullptr;
};
} // namespace

UNIT_TEST_SUITE(ScreenSelector)
{
    // --- When the dialog is shown --------------------------------------------------

    TEST_FIXTURE(ScreenSelectorFixture, Display_IsShownWhenSettingsAndUserAskForIt_TableOfCases)
    {
        struct Case
        {
            int mode;
            bool optionHeld;
            int storedPressAlt; // -1: nothing stored
            bool commandLine;   // "-show-screen-selector"
            bool shown;
        };
        const Case cases[] = {
            {0, true, 0, true, false},   // off: never, whatever the user does
            {1, false, -1, false, true}, // on: every start until the box is ticked
            {1, false, 1, false, false},  {1, true, 1, false, true},
            {2, false, -1, false, false}, // only on request
            {2, true, -1, false, true},   {2, false, -1, true, true},
            {2, false, 0, false, true}, // the user saved the box off
        };
        for (const Case& test : cases)
        {
            ResetPrefs();
            if (test.storedPressAlt >= 0)
                PlayerPrefs::SetInt(kScreenSelectorPressAltKey, test.storedPressAlt);
            settings.displayResolutionDialog = test.mode;
            dialog.optionKeyHeld = test.optionHeld;
            SetArguments(test.commandLine ? std::vector<std::string>{"-show-screen-selector"}
                                          : std::vector<std::string>{});
            dialog.loads = 0;
            CHECK_EQUAL(1, DisplayScreenSelectorIfNecessary());
            CHECK_EQUAL(test.shown ? 1 : 0, dialog.loads);
        }
    }

    TEST_FIXTURE(ScreenSelectorFixture, Display_Off_RegistersNothing_AndAppliesNoStoredBinding)
    {
        settings.displayResolutionDialog = 0;
        PlayerPrefs::SetString(core::string(kInputKeyPosPrefix) + "Fire", "x");
        DisplayScreenSelectorIfNecessary();
        CHECK(!PlayerPrefs::HasKey(kScreenResolutionWidthKey));
        CHECK(!PlayerPrefs::HasKey(kScreenSelectorPressAltKey));
        CHECK_EQUAL('f', Axis(1).positiveButton);
    }

    TEST_FIXTURE(ScreenSelectorFixture, Display_RegistersDefaults_FromTheSettings)
    {
        struct Case
        {
            bool native;
            bool fullScreen;
            bool hasCurrent;
            int width;
            int height;
        };
        const Case cases[] = {
            {false, true, true, 1024, 768},
            {true, false, true, 1024, 768},
            {true, true, true, 2560, 1440}, // native full screen: the current resolution
            {true, true, false, 1024, 768}, // no screen manager yet: the settings
        };
        for (const Case& test : cases)
        {
            ResetPrefs();
            settings.defaultIsNativeResolution = test.native;
            settings.defaultIsFullScreen = test.fullScreen;
            settings.displayResolutionDialog = 2;
            dialog.hasCurrentResolution = test.hasCurrent;
            dialog.currentResolution = MakeResolution(2560, 1440);
            DisplayScreenSelectorIfNecessary();
            CHECK_EQUAL(test.width, PlayerPrefs::GetInt(kScreenResolutionWidthKey, -1));
            CHECK_EQUAL(test.height, PlayerPrefs::GetInt(kScreenResolutionHeightKey, -1));
            CHECK_EQUAL(test.fullScreen ? 1 : 0, PlayerPrefs::GetInt(kScreenFullscreenModeKey, -1));
            CHECK_EQUAL(1, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
            CHECK_EQUAL(1, PlayerPrefs::GetInt(kScreenSelectorPressAltKey, -1));
        }
    }

    TEST_FIXTURE(ScreenSelectorFixture, Display_WithoutADialog_LogsAndGoesOnWithTheStoredValues)
    {
        SetScreenSelectorDialog(nullptr);
        PlayerPrefs::SetInt(kScreenResolutionWidthKey, 800);
        CHECK_EQUAL(1, DisplayScreenSelectorIfNecessary());
        CHECK_EQUAL(1, ConsoleLines("Couldn't load Screen selector nib!"));
        CHECK_EQUAL(800, PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0));
    }

    TEST_FIXTURE(ScreenSelectorFixture, Display_RunsTheDialogModally_WithTheProductsTitle)
    {
        dialog.user = [](ScreenSelector& selector)
        {
            selector.SelectResolutionRow(2);
            selector.SetWindowed(true);
            selector.Play();
        };
        DisplayScreenSelectorIfNecessary();
        CHECK_EQUAL("Sample Configuration", dialog.title);
        CHECK_EQUAL(1, dialog.releases);
        CHECK_EQUAL(1920, PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0));
        CHECK_EQUAL(0, PlayerPrefs::GetInt(kScreenFullscreenModeKey, -1));
        CHECK(dialog.exitCodes.empty());
    }

    // --- Filling the dialog ----------------------------------------------------------

    TEST_FIXTURE(ScreenSelectorFixture, AwakeFromNib_SelectsTheClosestRow_AndTheStoredChoices)
    {
        struct Case
        {
            int storedWidth; // -1: nothing stored
            int storedHeight;
            int storedFullScreen;
            int storedQuality;
            int row;
            bool windowed;
            int qualityTag;
        };
        const Case cases[] = {
            {1000, 700, 1, 2, 1, false, 2},
            {-1, -1, 0, -5, 0, true, 0},     // nothing stored: 0 x 0 is closest to the first row
            {1900, 1200, 0, 3, 2, true, -1}, // a level past the last one selects no cell
        };
        for (const Case& test : cases)
        {
            PlayerPrefs::DeleteAll();
            if (test.storedWidth >= 0)
            {
                PlayerPrefs::SetInt(kScreenResolutionWidthKey, test.storedWidth);
                PlayerPrefs::SetInt(kScreenResolutionHeightKey, test.storedHeight);
            }
            PlayerPrefs::SetInt(kScreenFullscreenModeKey, test.storedFullScreen);
            PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, test.storedQuality);
            ScreenSelector selector(dialog);
            selector.AwakeFromNib();
            CHECK_EQUAL(test.row, selector.GetSelectedResolutionRow());
            CHECK_EQUAL(test.windowed, selector.IsWindowed());
            CHECK_EQUAL(test.qualityTag, selector.GetSelectedQualityTag());
            CHECK_EQUAL(3u, selector.GetQualityCells().size());
            CHECK_EQUAL("Medium", selector.GetQualityCells()[1].title);
            CHECK(!selector.QualityCellsSizeAutomatically());
        }
        std::vector<QualitySettings::QualitySetting> seven(7);
        quality.SetQualitySettings(seven);
        ScreenSelector selector(dialog);
        selector.AwakeFromNib();
        CHECK(selector.QualityCellsSizeAutomatically());
    }

    TEST_FIXTURE(ScreenSelectorFixture, ResolutionTable_ShowsWidthTimesHeight)
    {
        ScreenSelector selector(dialog);
        selector.AwakeFromNib();
        CHECK_EQUAL(3, selector.NumberOfRows(ScreenSelector::kResolutionTable));
        CHECK_EQUAL("1024 x 768",
                    selector.ObjectValue(ScreenSelector::kResolutionTable, ScreenSelector::kNameColumn, 1));
        CHECK_EQUAL(0, selector.NumberOfRows(7));
        CHECK_EQUAL("null", selector.ObjectValue(7, ScreenSelector::kNameColumn, 0));
    }

    // --- Saving ---------------------------------------------------------------------

    TEST_FIXTURE(ScreenSelectorFixture, Save_WritesTheChoices_AndTheWindowsDisplay)
    {
        ScreenSelector selector(dialog);
        selector.AwakeFromNib();
        selector.SelectResolutionRow(0);
        selector.SetWindowed(false);
        selector.SelectQualityCell(2);
        selector.SetOptionKey(true);
        dialog.windowDisplay = 5;
        selector.Save();
        CHECK_EQUAL(640, PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0));
        CHECK_EQUAL(480, PlayerPrefs::GetInt(kScreenResolutionHeightKey, 0));
        CHECK_EQUAL(1, PlayerPrefs::GetInt(kScreenFullscreenModeKey, -1));
        CHECK_EQUAL(2, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, -1));
        CHECK_EQUAL(1, PlayerPrefs::GetInt(kScreenSelectorPressAltKey, -1));
        CHECK(dialog.displayIDs == std::vector<int>{5});
    }

    // With the row selection cleared the stored size stays: nothing was
    // chosen, and reading a row that is not there would be no size at all.
    TEST_FIXTURE(ScreenSelectorFixture, Save_WithNoRowSelected_KeepsTheStoredValues)
    {
        PlayerPrefs::SetInt(kScreenResolutionWidthKey, 1234);
        PlayerPrefs::SetInt(kScreenResolutionHeightKey, 567);
        PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, 9);
        ScreenSelector selector(dialog);
        selector.AwakeFromNib();
        selector.SelectResolutionRow(-1);
        selector.SetWindowed(true);
        selector.Save();
        CHECK_EQUAL(1234, PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0));
        CHECK_EQUAL(567, PlayerPrefs::GetInt(kScreenResolutionHeightKey, 0));
        CHECK_EQUAL(9, PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, 0));
        CHECK_EQUAL(0, PlayerPrefs::GetInt(kScreenFullscreenModeKey, -1));
    }

    TEST_FIXTURE(ScreenSelectorFixture, Buttons_PlayContinues_QuitAndCloseEndTheProcess)
    {
        enum Action
        {
            kPlay,
            kSaveAndQuit,
            kQuit,
            kCloseWindow,
            kPlayThenClose,
            kReturnInInputTable,
            kOtherKeyInInputTable
        };
        struct Case
        {
            Action action;
            bool saved;
            bool exitsWithOne;
            bool modalStopped;
        };
        const Case cases[] = {
            {kPlay, true, false, true},
            {kSaveAndQuit, true, true, false},
            {kQuit, false, true, false},
            {kCloseWindow, false, true, false},
            {kPlayThenClose, true, false, true},
            {kReturnInInputTable, true, false, true},
            {kOtherKeyInInputTable, false, false, false},
        };
        for (const Case& test : cases)
        {
            PlayerPrefs::DeleteAll();
            dialog.exitCodes.clear();
            ScreenSelector selector(dialog);
            selector.AwakeFromNib();
            selector.SelectResolutionRow(2);
            switch (test.action)
            {
                case kPlay:
                    selector.Play();
                    break;
                case kSaveAndQuit:
                    selector.SaveAndQuit();
                    break;
                case kQuit:
                    selector.Quit();
                    break;
                case kCloseWindow:
                    selector.WindowWillClose();
                    break;
                case kPlayThenClose:
                    selector.Play();
                    selector.WindowWillClose();
                    break;
                case kReturnInInputTable:
                    CHECK(selector.InputTableKeyDown(ScreenSelector::kReturnCharacter));
                    break;
                case kOtherKeyInInputTable:
                    CHECK(!selector.InputTableKeyDown('x'));
                    break;
            }
            CHECK_EQUAL(test.saved, PlayerPrefs::HasKey(kScreenResolutionWidthKey));
            CHECK(dialog.exitCodes == (test.exitsWithOne ? std::vector<int>{1} : std::vector<int>{}));
            CHECK_EQUAL(test.modalStopped, selector.IsModalStopped());
        }
        ScreenSelector enter(dialog);
        CHECK(enter.InputTableKeyDown(ScreenSelector::kEnterCharacter));
        CHECK(enter.WasPlayPressed());
    }

    TEST_FIXTURE(ScreenSelectorFixture, WindowDidChangeScreen_TakesTheNewDisplaysModes_AndKeepsCloseToTheChoice)
    {
        ScreenSelector selector(dialog);
        selector.AwakeFromNib();
        selector.SelectResolutionRow(2);
        dialog.windowDisplay = 7;
        dialog.resolutions = {MakeResolution(800, 600), MakeResolution(1920, 1200), MakeResolution(3840, 2160)};
        selector.WindowDidChangeScreen();
        CHECK_EQUAL(1, selector.GetSelectedResolutionRow());
        CHECK(dialog.displayIDs == std::vector<int>{7});
        // Without a selection the stored size is the one to stay close to.
        PlayerPrefs::SetInt(kScreenResolutionWidthKey, 700);
        PlayerPrefs::SetInt(kScreenResolutionHeightKey, 500);
        selector.SelectResolutionRow(-1);
        selector.WindowDidChangeScreen();
        CHECK_EQUAL(0, selector.GetSelectedResolutionRow());
    }

    // --- The input table ----------------------------------------------------------------

    TEST_FIXTURE(ScreenSelectorFixture, InputTable_RowsAndCells)
    {
        ScreenSelector selector(dialog);
        // Horizontal (+ and -), Fire, Steer; the mouse axis gives no row.
        CHECK_EQUAL(4, selector.NumberOfRows(ScreenSelector::kInputTable));
        struct Case
        {
            int row;
            const char* name;
            const char* primary;
            const char* alternative;
        };
        const Case cases[] = {
            {0, "Horizontal (+)", "d", "k"},
            {1, "Horizontal (-)", "a", "q"},
            {2, "Fire", "f", "g"},
            {3, "Steer", "J1A3", ""},
        };
        for (const Case& test : cases)
        {
            CHECK_EQUAL(test.name,
                        selector.ObjectValue(ScreenSelector::kInputTable, ScreenSelector::kNameColumn, test.row));
            CHECK_EQUAL(test.primary,
                        selector.ObjectValue(ScreenSelector::kInputTable, ScreenSelector::kPrimaryColumn, test.row));
            CHECK_EQUAL(test.alternative, selector.ObjectValue(ScreenSelector::kInputTable,
                                                               ScreenSelector::kAlternativeColumn, test.row));
        }
        bool negative = false;
        CHECK(selector.GetRowAxis(4, negative) == nullptr);

        // The names without a device list.
        ScreenSelectorDialog plain;
        CHECK_EQUAL("Left Mouse", plain.GetNiceKeyname(kLeftMouseKey));
        CHECK_EQUAL("joystick button 1", plain.GetNiceKeyname(331));
        CHECK_EQUAL("joystick axis 3", plain.GetJoystickAxisName(0, 3));
        CHECK_EQUAL("joystick 2 axis 5", plain.GetJoystickAxisName(2, 5));
        CHECK_EQUAL("null", selector.ObjectValue(ScreenSelector::kInputTable, ScreenSelector::kNameColumn, 4));
    }

    TEST_FIXTURE(ScreenSelectorFixture, EditBinding_CapturesAKey_AndStoresAllFourKeysOfTheAxis)
    {
        struct Case
        {
            int row;
            ScreenSelector::InputColumn column;
            int32_t InputAxis::*changed;
            const char* label;
        };
        const Case cases[] = {
            {1, ScreenSelector::kPrimaryColumn, &InputAxis::negativeButton,
             "Press the button or key for \"Horizontal (-)\""},
            {1, ScreenSelector::kAlternativeColumn, &InputAxis::altNegativeButton,
             "Press the button or key for \"Horizontal (-)\""},
            {0, ScreenSelector::kAlternativeColumn, &InputAxis::altPositiveButton,
             "Press the button or key for \"Horizontal (+)\""},
        };
        for (const Case& test : cases)
        {
            PlayerPrefs::DeleteAll();
            dialog.keyLabels.clear();
            input.EditAxes()[0] = MakeKeyAxis("Horizontal", 'd', 'a', kKeyLetterK, 'q');
            // The key that opened the capture is still down; it is not the answer.
            input.SetKeyState(kKeyReturn, true);
            dialog.captureSteps = {[]() {}, Press(kKeyLetterJ)};
            ScreenSelector selector(dialog);
            CHECK(!selector.ShouldEditTableColumn(ScreenSelector::kInputTable, test.column, test.row));
            CHECK(dialog.keyLabels == std::vector<core::string>{test.label});
            CHECK_EQUAL(kKeyLetterJ, Axis(0).*test.changed);
            const InputAxis& axis = Axis(0);
            CHECK_EQUAL(KeyToString(axis.positiveButton), PlayerPrefs::GetString("__Input Key PosHorizontal", "?"));
            CHECK_EQUAL(KeyToString(axis.negativeButton), PlayerPrefs::GetString("__Input Key NegHorizontal", "?"));
            CHECK_EQUAL(KeyToString(axis.altPositiveButton),
                        PlayerPrefs::GetString("__Input Key Alt PosHorizontal", "?"));
            CHECK_EQUAL(KeyToString(axis.altNegativeButton),
                        PlayerPrefs::GetString("__Input Key Alt NegHorizontal", "?"));
            Release(kKeyLetterJ)();
            Release(kKeyReturn)();
        }
    }

    TEST_FIXTURE(ScreenSelectorFixture, EditBinding_NameColumnAndOtherTables_CaptureNothing)
    {
        ScreenSelector selector(dialog);
        CHECK(!selector.ShouldEditTableColumn(ScreenSelector::kInputTable, ScreenSelector::kNameColumn, 0));
        CHECK(!selector.ShouldEditTableColumn(ScreenSelector::kResolutionTable, ScreenSelector::kPrimaryColumn, 0));
        CHECK(dialog.keyLabels.empty());
    }

    TEST_FIXTURE(ScreenSelectorFixture, EditJoystickAxis_TakesTheFirstAxisThatMovedEnough_OnAJoystickFromOneOn)
    {
        dialog.captureSteps = {
            [this]() { input.SetJoystickPosition(0, 0, 1.0f); },  // the merged row: never chosen
            [this]() { input.SetJoystickPosition(1, 2, 0.25f); }, // below the threshold
            [this]() { input.SetJoystickPosition(2, 5, -0.5f); },
        };
        ScreenSelector selector(dialog);
        selector.ShouldEditTableColumn(ScreenSelector::kInputTable, ScreenSelector::kPrimaryColumn, 3);
        CHECK(dialog.keyLabels == std::vector<core::string>{"Move the Joystick Axis for \"Steer\" or press escape."});
        CHECK_EQUAL(2, Axis(3).joyNum);
        CHECK_EQUAL(5, Axis(3).axis);
        CHECK_EQUAL("2", PlayerPrefs::GetString("__Input Joystick Number Steer", ""));
        CHECK_EQUAL("5", PlayerPrefs::GetString("__Input Joystick Axis Steer", ""));
        CHECK_EQUAL(1, dialog.sessionsEnded);
    }

    TEST_FIXTURE(ScreenSelectorFixture, EditJoystickAxis_EscapeOrALeftClick_CancelsWithoutAChange)
    {
        for (int cancelKey : {static_cast<int>(kKeyEscape), kLeftMouseKey})
        {
            PlayerPrefs::DeleteAll();
            dialog.captureSteps = {[this]() { input.SetJoystickPosition(1, 0, 0.2f); }, Press(cancelKey)};
            ScreenSelector selector(dialog);
            selector.ShouldEditTableColumn(ScreenSelector::kInputTable, ScreenSelector::kPrimaryColumn, 3);
            CHECK_EQUAL(1, Axis(3).joyNum);
            CHECK_EQUAL(3, Axis(3).axis);
            CHECK(!PlayerPrefs::HasKey("__Input Joystick Number Steer"));
            Release(cancelKey)();
            input.InputEndFrame();
        }
    }

    TEST_FIXTURE(ScreenSelectorFixture, Capture_WithoutItsWindow_SaysSo_AndStillWaitsForTheKey)
    {
        dialog.canLoadKeyConfig = false;
        dialog.captureSteps = {Press('z')};
        CHECK_EQUAL('z', GetConfigureButton("Jump"));
        CHECK_EQUAL(1, ConsoleLines("Can't show input window"));
        Release('z')();
    }

    // --- Stored bindings at start-up ----------------------------------------------------

    TEST_FIXTURE(ScreenSelectorFixture, LoadUserConfiguredInput_AppliesKeyNamesAndNumbers_IgnoresTheRest)
    {
        PlayerPrefs::SetString("__Input Key PosFire", "x");
        PlayerPrefs::SetString("__Input Key NegFire", "no such key");
        PlayerPrefs::SetString("__Input Key Alt PosFire", "");
        PlayerPrefs::SetString("__Input Key Alt NegHorizontal", "space");
        PlayerPrefs::SetString("__Input Joystick Number Steer", "4");
        PlayerPrefs::SetString("__Input Joystick Axis Steer", "x2");
        PlayerPrefs::SetString("__Input Key PosMouse X", "m");
        LoadUserConfiguredInput();
        CHECK_EQUAL('x', Axis(1).positiveButton);
        CHECK_EQUAL(0, Axis(1).negativeButton);
        CHECK_EQUAL('g', Axis(1).altPositiveButton);
        CHECK_EQUAL(kKeySpace, Axis(0).altNegativeButton);
        CHECK_EQUAL(4, Axis(3).joyNum);
        CHECK_EQUAL(3, Axis(3).axis);
        CHECK_EQUAL(0, Axis(2).positiveButton);
    }
}
