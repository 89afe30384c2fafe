#include "PlatformDependent/Linux/ScreenSelector.h"

#include <algorithm>

#include "PlatformDependent/Linux/KeyConfig.h"
#include "PlatformDependent/Linux/ScreenSelectorDialog.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"

const char* const kScreenSelectorPressAltKey = "Screenmanager Press alt to display";
const char* const kInputKeyPosPrefix = "__Input Key Pos";
const char* const kInputKeyNegPrefix = "__Input Key Neg";
const char* const kInputKeyAltPosPrefix = "__Input Key Alt Pos";
const char* const kInputKeyAltNegPrefix = "__Input Key Alt Neg";
const char* const kInputJoystickNumberPrefix = "__Input Joystick Number ";
const char* const kInputJoystickAxisPrefix = "__Input Joystick Axis ";

namespace
{
ProfilerInformation gDisplayScreenSelectorMarker("DisplayScreenSelectorIfNecessary", kProfilerLoading);

enum DisplayResolutionDialog
{
    kResolutionDialogDisabled = 0,
    kResolutionDialogEnabled = 1,
    kResolutionDialogHiddenByDefault = 2
};

const char kShowScreenSelectorOption[] = "show-screen-selector";

// The most quality levels the dialog lays out at their own size.
const int kQualityCellsAtNaturalSize = 6;

bool IsListedInputAxis(const InputAxis& axis)
{
    return axis.type == InputAxis::kKeyOrMouseButton || axis.type == InputAxis::kJoystickAxis;
}

// The axis's four buttons with their preference prefixes, in the order
// the bindings are stored.
struct AxisKeyBinding
{
    const char* prefix;
    int32_t InputAxis::*button;
};
const AxisKeyBinding kAxisKeyBindings[] = {
    {kInputKeyPosPrefix, &InputAxis::positiveButton},
    {kInputKeyNegPrefix, &InputAxis::negativeButton},
    {kInputKeyAltPosPrefix, &InputAxis::altPositiveButton},
    {kInputKeyAltNegPrefix, &InputAxis::altNegativeButton},
};

void StoreAxisKeys(const InputAxis& axis)
{
    for (const AxisKeyBinding& binding : kAxisKeyBindings)
        PlayerPrefs::SetString(binding.prefix + axis.m_Name, KeyToString(axis.*binding.button));
}
} // namespace

// --- Start-up -------------------------------------------------------------------

void LoadUserConfiguredInput()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    for (InputAxis& axis : input->EditAxes())
    {
        if (axis.type == InputAxis::kJoystickAxis)
        {
            const core::string joystick = PlayerPrefs::GetString(kInputJoystickNumberPrefix + axis.m_Name, "");
            if (IsStringNumber(joystick))
                axis.joyNum = StringToInt(joystick.c_str());
            const core::string joystickAxis = PlayerPrefs::GetString(kInputJoystickAxisPrefix + axis.m_Name, "");
            if (IsStringNumber(joystickAxis))
                axis.axis = StringToInt(joystickAxis.c_str());
        }
        else if (axis.type == InputAxis::kKeyOrMouseButton)
        {
            for (const AxisKeyBinding& binding : kAxisKeyBindings)
            {
                const core::string name = PlayerPrefs::GetString(binding.prefix + axis.m_Name, "");
                const int key = name.empty() ? 0 : StringToKey(name);
                if (key != 0)
                    axis.*binding.button = key;
            }
        }
    }
}

int DisplayScreenSelectorIfNecessary()
{
    profiler_begin_object(&gDisplayScreenSelectorMarker, 0);
    const PlayerSettings& settings = GetPlayerSettings();
    const core::string title = settings.productName + " Configuration";
    const int mode = settings.displayResolutionDialog;
    if (mode == kResolutionDialogDisabled)
    {
        profiler_end(&gDisplayScreenSelectorMarker);
        return 1;
    }

    ScreenSelectorDialog& dialog = GetScreenSelectorDialog();
    int width = settings.defaultScreenWidth;
    int height = settings.defaultScreenHeight;
    Resolution current;
    if (settings.defaultIsNativeResolution && settings.defaultIsFullScreen && dialog.GetCurrentResolution(current))
    {
        width = current.width;
        height = current.height;
    }
    PlayerPrefs::RegisterDefaultInt(kScreenResolutionWidthKey, width);
    PlayerPrefs::RegisterDefaultInt(kScreenResolutionHeightKey, height);
    PlayerPrefs::RegisterDefaultInt(kScreenFullscreenModeKey, settings.defaultIsFullScreen ? 1 : 0);
    const QualitySettings* quality = GetQualitySettingsPtr();
    PlayerPrefs::RegisterDefaultInt(QualitySettings::kQualityPreferenceKey,
                                    quality != nullptr ? quality->GetCurrentIndex() : 0);
    PlayerPrefs::RegisterDefaultInt(kScreenSelectorPressAltKey, mode != kResolutionDialogEnabled ? 1 : 0);

    LoadUserConfiguredInput();

    const bool show = dialog.IsOptionKeyHeld() || PlayerPrefs::GetInt(kScreenSelectorPressAltKey, 0) == 0 ||
                      (mode == kResolutionDialogHiddenByDefault && HasARGV(kShowScreenSelectorOption));
    if (show)
    {
        ScreenSelector selector(dialog);
        if (!dialog.LoadScreenSelector(selector))
            printf_console("Couldn't load Screen selector nib!\n");
        else
        {
            selector.AwakeFromNib();
            dialog.SetTitle(title);
            dialog.RunModal(selector);
            dialog.ReleaseWindow();
        }
    }
    profiler_end(&gDisplayScreenSelectorMarker);
    return 1;
}

// --- The dialog ----------------------------------------------------------------

ScreenSelector::ScreenSelector(ScreenSelectorDialog& dialog)
    : m_Dialog(dialog), m_OptionKey(false), m_SelectedResolutionRow(-1), m_Windowed(false),
      m_QualityCellsSizeAutomatically(false), m_SelectedQualityTag(-1), m_PlayPressed(false), m_ModalStopped(false)
{
}

void ScreenSelector::FillResolutionList()
{
    m_ResolutionList = m_Dialog.GetResolutions();
    if (m_SelectedResolutionRow >= static_cast<int>(m_ResolutionList.size()))
        m_SelectedResolutionRow = -1;
}

void ScreenSelector::SelectClosestResolution(int width, int height)
{
    SelectResolutionRow(ScreenManager::FindClosestResolution(m_ResolutionList, width, height));
}

void ScreenSelector::AwakeFromNib()
{
    FillResolutionList();
    m_PlayPressed = false;
    SelectClosestResolution(PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0),
                            PlayerPrefs::GetInt(kScreenResolutionHeightKey, 0));

    m_Windowed = PlayerPrefs::GetInt(kScreenFullscreenModeKey, 0) == 0;
    m_OptionKey = PlayerPrefs::GetInt(kScreenSelectorPressAltKey, 0) != 0;

    m_QualityCells.clear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int levels = quality != nullptr ? quality->GetQualitySettingsCount() : 0;
    for (int i = 0; i < levels; ++i)
        m_QualityCells.push_back({quality->GetQualityForIndex(i).name, i});
    m_QualityCellsSizeAutomatically = levels > kQualityCellsAtNaturalSize;
    // Kept inside 0 to the number of levels: a stored level past the last
    // one selects no cell.
    const int stored = PlayerPrefs::GetInt(QualitySettings::kQualityPreferenceKey, 0);
    SelectQualityCell(std::min(std::max(stored, 0), levels));
}

void ScreenSelector::SelectResolutionRow(int row)
{
    m_SelectedResolutionRow = row >= 0 && row < static_cast<int>(m_ResolutionList.size()) ? row : -1;
}

void ScreenSelector::SelectQualityCell(int tag)
{
    m_SelectedQualityTag = -1;
    for (const QualityCell& cell : m_QualityCells)
        if (cell.tag == tag)
            m_SelectedQualityTag = tag;
}

void ScreenSelector::SetDisplayIDFromScreen()
{
    int displayID = 0;
    if (m_Dialog.GetWindowDisplayID(displayID))
        m_Dialog.SetDisplayID(displayID);
}

void ScreenSelector::Play()
{
    m_PlayPressed = true;
    Save();
    m_ModalStopped = true;
}

void ScreenSelector::Save()
{
    // Without a selected row the user chose no size: the stored one stays.
    if (m_SelectedResolutionRow >= 0)
    {
        const Resolution& chosen = m_ResolutionList[m_SelectedResolutionRow];
        PlayerPrefs::SetInt(kScreenResolutionWidthKey, chosen.width);
        PlayerPrefs::SetInt(kScreenResolutionHeightKey, chosen.height);
    }
    PlayerPrefs::SetInt(kScreenFullscreenModeKey, m_Windowed ? 0 : 1);
    if (m_SelectedQualityTag >= 0)
        PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, m_SelectedQualityTag);
    PlayerPrefs::SetInt(kScreenSelectorPressAltKey, m_OptionKey ? 1 : 0);
    SetDisplayIDFromScreen();
    PlayerPrefs::Sync();
}

void ScreenSelector::SaveAndQuit()
{
    Save();
    m_Dialog.ExitProcess(1);
}

void ScreenSelector::Quit()
{
    m_Dialog.ExitProcess(1);
}

void ScreenSelector::WindowWillClose()
{
    if (!m_PlayPressed)
        m_Dialog.ExitProcess(1);
}

void ScreenSelector::WindowDidChangeScreen()
{
    // Without a selected row, the stored size is the one to stay close to.
    int width = PlayerPrefs::GetInt(kScreenResolutionWidthKey, 0);
    int height = PlayerPrefs::GetInt(kScreenResolutionHeightKey, 0);
    if (m_SelectedResolutionRow >= 0)
    {
        width = m_ResolutionList[m_SelectedResolutionRow].width;
        height = m_ResolutionList[m_SelectedResolutionRow].height;
    }
    SetDisplayIDFromScreen();
    FillResolutionList();
    SelectClosestResolution(width, height);
}

bool ScreenSelector::InputTableKeyDown(int character)
{
    if (character != kReturnCharacter && character != kEnterCharacter)
        return false;
    Play();
    return true;
}

InputAxis* ScreenSelector::GetRowAxis(int row, bool& isNegative) const
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || row < 0)
        return nullptr;
    int current = 0;
    for (InputAxis& axis : input->EditAxes())
    {
        if (!IsListedInputAxis(axis))
            continue;
        if (current == row)
        {
            isNegative = false;
            return &axis;
        }
        ++current;
        if (axis.negativeButton != 0)
        {
            if (current == row)
            {
                isNegative = true;
                return &axis;
            }
            ++current;
        }
    }
    return nullptr;
}

int ScreenSelector::NumberOfRows(int tableTag) const
{
    if (tableTag == kResolutionTable)
        return static_cast<int>(m_ResolutionList.size());
    if (tableTag != kInputTable)
        return 0;
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return 0;
    int rows = 0;
    for (const InputAxis& axis : input->GetAxes())
        if (IsListedInputAxis(axis))
            rows += axis.negativeButton != 0 ? 2 : 1;
    return rows;
}

core::string ScreenSelector::ObjectValue(int tableTag, InputColumn column, int row) const
{
    if (tableTag == kResolutionTable)
    {
        if (row < 0 || row >= static_cast<int>(m_ResolutionList.size()))
            return "null";
        return IntToString(m_ResolutionList[row].width) + " x " + IntToString(m_ResolutionList[row].height);
    }
    bool isNegative = false;
    const InputAxis* axis = tableTag == kInputTable ? GetRowAxis(row, isNegative) : nullptr;
    if (axis == nullptr)
        return "null";
    if (column == kNameColumn)
        return axis->GetDescriptiveName(isNegative);
    if (axis->type == InputAxis::kKeyOrMouseButton)
    {
        int key;
        if (column == kPrimaryColumn)
            key = isNegative ? axis->negativeButton : axis->positiveButton;
        else
            key = isNegative ? axis->altNegativeButton : axis->altPositiveButton;
        return m_Dialog.GetNiceKeyname(key);
    }
    if (axis->type == InputAxis::kJoystickAxis)
        return column == kPrimaryColumn ? m_Dialog.GetJoystickAxisName(axis->joyNum, axis->axis) : core::string();
    return "null";
}

bool ScreenSelector::ShouldEditTableColumn(int tableTag, InputColumn column, int row)
{
    if (tableTag != kInputTable || column == kNameColumn)
        return false;
    bool isNegative = false;
    InputAxis* axis = GetRowAxis(row, isNegative);
    if (axis == nullptr)
        return false;
    if (axis->type == InputAxis::kJoystickAxis)
    {
        int joystickNumber = 0;
        int axisNumber = 0;
        const core::string name = axis->m_Name;
        if (GetConfigureJoyAxis(name, joystickNumber, axisNumber))
        {
            // The capture ran input frames: find the axis again.
            axis = GetRowAxis(row, isNegative);
            if (axis == nullptr)
                return false;
            axis->joyNum = joystickNumber;
            axis->axis = axisNumber;
            PlayerPrefs::SetString(kInputJoystickNumberPrefix + name, IntToString(joystickNumber));
            PlayerPrefs::SetString(kInputJoystickAxisPrefix + name, IntToString(axisNumber));
        }
    }
    else if (axis->type == InputAxis::kKeyOrMouseButton)
    {
        const int key = GetConfigureButton(axis->GetDescriptiveName(isNegative));
        axis = GetRowAxis(row, isNegative);
        if (axis == nullptr)
            return false;
        if (column == kPrimaryColumn)
            (isNegative ? axis->negativeButton : axis->positiveButton) = key;
        else
            (isNegative ? axis->altNegativeButton : axis->altPositiveButton) = key;
        StoreAxisKeys(*axis);
    }
    return false;
}
