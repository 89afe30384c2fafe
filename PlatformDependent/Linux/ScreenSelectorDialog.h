#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/ScreenManager.h"

class ScreenSelector;
class KeyConfig;

// What the configuration dialog (the screen selector) and its capture
// dialog (KeyConfig) need of the platform: the windows themselves and
// the few services around them. There is no dialog toolkit in this player,
// so the default answers that neither dialog can be loaded ("not
// supported"): the player then goes on with the stored values. A toolkit,
// or a test, derives from it and overrides what it provides; everything
// runs on the main thread.
class ScreenSelectorDialog
{
public:
    virtual ~ScreenSelectorDialog() {}

    // --- The configuration dialog ---------------------------------------------

    // Makes the dialog for `selector` ("ScreenSelector.nib" on the desktop
    // the dialog was designed for); false when it cannot. On success the
    // caller continues with the selector's AwakeFromNib.
    virtual bool LoadScreenSelector(ScreenSelector& selector);
    virtual void SetTitle(const core::string& title);
    // Runs the dialog modally: the user's actions reach the selector's
    // operations (Play, Save, SaveAndQuit, Quit, WindowWillClose, ...)
    // until Play stops the modal loop (ScreenSelector::IsModalStopped).
    virtual void RunModal(ScreenSelector& selector);
    // Releases the dialog's window after the modal loop.
    virtual void ReleaseWindow();
    // The display the dialog's window is on; false when that is unknown.
    virtual bool GetWindowDisplayID(int& displayID);

    // --- The capture dialog ---------------------------------------------------

    // Makes the capture window for `config` ("KeyConfig.nib"); false when
    // it cannot (the capture still waits for the input).
    virtual bool LoadKeyConfig(KeyConfig& config);
    // The capture window's label changed; bring the window to the front as
    // the key window.
    virtual void ShowKeyConfig(KeyConfig& config);
    // Modal handling of the capture window: begin, handle its pending events
    // once, end; then the window is closed.
    virtual void BeginCaptureSession();
    virtual void RunCaptureSessionOnce();
    virtual void EndCaptureSession();
    virtual void CloseKeyConfig();

    // --- Services around the dialogs ------------------------------------------

    // The modes the player may switch to, for the resolution list: the
    // screen manager's list, or nothing before it exists.
    virtual std::vector<Resolution> GetResolutions();
    // The screen manager's current resolution, when there is one yet.
    virtual bool GetCurrentResolution(Resolution& resolution);
    // Whether an Option (Alt) key is held at this moment.
    virtual bool IsOptionKeyHeld();
    // Makes `displayID` the player's display: the GL contexts' display and
    // the screen manager's, and remembered (GetScreenSelectorDisplayID).
    virtual void SetDisplayID(int displayID);
    // Reads the legacy input into the input manager once (mouse state and
    // position, keyboard, joysticks), as a frame does.
    virtual void ReadLegacyInput();
    // A key's name as a player reads it, and a joystick axis's name: the
    // device list's element names where it has the device, otherwise the
    // names without devices ("Left Mouse", the key name, "joystick 2 axis
    // 5", "joystick axis 3" for any joystick).
    virtual core::string GetNiceKeyname(int key);
    virtual core::string GetJoystickAxisName(int joystick, int axis);
    // Ends the process (the dialog's quit buttons): exit(code) by default.
    virtual void ExitProcess(int exitCode);
};

// The dialog in use; the default one until another is installed.
ScreenSelectorDialog& GetScreenSelectorDialog();
// Installs `dialog` (null: the default) and returns the one it replaces
// (null for the default). The caller keeps ownership.
ScreenSelectorDialog* SetScreenSelectorDialog(ScreenSelectorDialog* dialog);
// The display the default dialog was last told to use; -1 before.
int GetScreenSelectorDisplayID();
