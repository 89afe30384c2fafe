#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/ScreenManager.h"

class InputAxis;
class ScreenSelectorDialog;

// The screen selector: the configuration dialog the player may show before
// graphics start, in which the user picks the resolution, windowed mode,
// quality level and display and re-binds the input manager's axes. Its
// choices go to the player preferences below, which the standalone
// resolution switch and the input manager read afterwards. The dialog
// itself is the platform's (ScreenSelectorDialog); this class is its model
// and its actions. Main thread.
//
//   "Screenmanager Resolution Width" / "... Height"   int, the chosen size
//   "Screenmanager Is Fullscreen mode"                int, 1 unless windowed
//   "KavexGraphicsQuality"                            int, the quality level
//   "Screenmanager Press alt to display"              int 0/1, show only with Alt held
//   "__Input Key Pos" + axis name (also "Neg", "Alt Pos", "Alt Neg")   key names
//   "__Input Joystick Number " + axis name, "__Input Joystick Axis " + axis name   decimal
extern const char* const kScreenSelectorPressAltKey;
extern const char* const kInputKeyPosPrefix;
extern const char* const kInputKeyNegPrefix;
extern const char* const kInputKeyAltPosPrefix;
extern const char* const kInputKeyAltNegPrefix;
extern const char* const kInputJoystickNumberPrefix;
extern const char* const kInputJoystickAxisPrefix;

// Registers the dialog's defaults, loads the stored input bindings and
// shows the dialog when the player settings and the user ask for it (see
// the definition); always 1. Never called in batch mode.
int DisplayScreenSelectorIfNecessary();
// Applies the stored bindings to the input manager's axes: joystick numbers
// and axes that are numbers, keys that are key names; anything else leaves
// the axis as it was.
void LoadUserConfiguredInput();

class ScreenSelector
{
public:
    enum TableTag
    {
        kResolutionTable = 0,
        kInputTable = 1
    };
    // The input table's columns: the axis's name, its primary binding and
    // its alternative binding (the two editable ones).
    enum InputColumn
    {
        kNameColumn,
        kPrimaryColumn,
        kAlternativeColumn
    };
    // Return and Enter, as the first character of a key event.
    enum
    {
        kReturnCharacter = 13,
        kEnterCharacter = 3
    };

    struct QualityCell
    {
        core::string title;
        int tag; // the level's index
    };

    explicit ScreenSelector(ScreenSelectorDialog& dialog);

    // Fills the dialog from the screen manager, the preferences and the
    // quality settings (after the dialog was loaded).
    void AwakeFromNib();

    // --- The buttons and the window ------------------------------------------
    // Saves and stops the modal loop: start-up continues.
    void Play();
    // Writes the choices to the preferences and makes the dialog's display
    // the player's. With no resolution row selected the stored size stays,
    // and with no quality cell selected the stored level.
    void Save();
    // Save, then end the process with exit code 1.
    void SaveAndQuit();
    // End the process with exit code 1.
    void Quit();
    // The window closes: without Play the process ends with exit code 1.
    void WindowWillClose();
    // The dialog moved to another display: its modes replace the list and
    // the row closest to the size chosen before is selected.
    void WindowDidChangeScreen();
    // A key in the input table: Return or Enter press Play; false for any
    // other key, which goes to the table itself.
    bool InputTableKeyDown(int character);

    // --- The tables ----------------------------------------------------------
    int NumberOfRows(int tableTag) const;
    // A cell's text; "null" for a table or axis kind without one.
    core::string ObjectValue(int tableTag, InputColumn column, int row) const;
    // Never edits in place (false); an editable input column captures a new
    // binding for the row's axis instead and stores it.
    bool ShouldEditTableColumn(int tableTag, InputColumn column, int row);
    // The axis of an input row and whether the row is its negative one;
    // null past the last row.
    InputAxis* GetRowAxis(int row, bool& isNegative) const;

    // --- The controls' state (what the user changes) ----------------------------
    const std::vector<Resolution>& GetResolutionList() const { return m_ResolutionList; }
    // -1 for none; a row out of range clears the selection.
    void SelectResolutionRow(int row);
    int GetSelectedResolutionRow() const { return m_SelectedResolutionRow; }
    void SetWindowed(bool windowed) { m_Windowed = windowed; }
    bool IsWindowed() const { return m_Windowed; }
    void SetOptionKey(bool on) { m_OptionKey = on; }
    bool GetOptionKey() const { return m_OptionKey; }
    const std::vector<QualityCell>& GetQualityCells() const { return m_QualityCells; }
    // With more than six levels the cells size themselves.
    bool QualityCellsSizeAutomatically() const { return m_QualityCellsSizeAutomatically; }
    // -1 selects none; a tag of no cell selects none.
    void SelectQualityCell(int tag);
    int GetSelectedQualityTag() const { return m_SelectedQualityTag; }
    bool WasPlayPressed() const { return m_PlayPressed; }
    bool IsModalStopped() const { return m_ModalStopped; }

private:
    void SetDisplayIDFromScreen();
    void FillResolutionList();
    void SelectClosestResolution(int width, int height);

    ScreenSelectorDialog& m_Dialog;
    bool m_OptionKey;
    std::vector<Resolution> m_ResolutionList;
    int m_SelectedResolutionRow;
    bool m_Windowed;
    std::vector<QualityCell> m_QualityCells;
    bool m_QualityCellsSizeAutomatically;
    int m_SelectedQualityTag;
    bool m_PlayPressed;
    bool m_ModalStopped;
};
