#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

class ScreenManagerLinuxStandalone;

// Asks the user whether to quit when the window's close button is used.
// There is no dialog toolkit in this player: the default answers "Quit" at
// once; tests (or a toolkit later) answer otherwise.
class PlayerQuitConfirmation
{
public:
    virtual ~PlayerQuitConfirmation() {}
    // True for "Quit", false for "Cancel". `question` is the sheet's title.
    virtual bool ConfirmQuit(const char* question) = 0;
};
// Installs the confirmation asked from now on (null: the default one);
// returns the one installed before (null when it was the default).
PlayerQuitConfirmation* SetPlayerQuitConfirmation(PlayerQuitConfirmation* confirmation);

// The title of the quit confirmation.
extern const char* const kPlayerQuitQuestion;
// The confirmation's return code of its default button ("Quit").
const int kPlayerQuitDefaultReturn = 1;

// The window's delegate: turns the player window's events (close button,
// focus, the window manager's full screen, resizing, moving to another
// display) into screen-manager requests, which the player loop's
// resolution step applies. Owned by the screen manager; main thread only.
class PlayerWindowDelegate
{
public:
    PlayerWindowDelegate(ScreenManagerLinuxStandalone& screen, ShellPlatform& platform);
    ~PlayerWindowDelegate();
    PlayerWindowDelegate(const PlayerWindowDelegate&) = delete;
    PlayerWindowDelegate& operator=(const PlayerWindowDelegate&) = delete;

    // The close button never closes the window: the input axes are reset
    // and the quit confirmation asked; "Quit" requests the quit as the
    // script call does. Always false.
    bool WindowShouldClose();
    // kPlayerQuitDefaultReturn: both quit-request flags of the input manager.
    void SheetDidEndShouldQuit(int returnCode);
    // The window became the focused one: nothing to hide here (a window
    // manager keeps its panels under a full-screen window by itself).
    void WindowDidBecomeMain();
    // The window manager's full screen: the window may take any size there;
    // entering requests full screen at the display's own mode (unless the
    // screen manager is in full screen already); leaving fixes the size
    // again unless the settings want a resizable window, and requests the
    // current size windowed.
    void WindowWillEnterFullScreen();
    void WindowDidEnterFullScreen();
    void WindowDidExitFullScreen();
    // The client area's new size, requested unless the window is in full
    // screen.
    void WindowDidResize();
    // The window lies on another display now: GL contexts and the screen
    // manager use that one.
    void WindowDidChangeScreen(int displayIndex);

    // True while the quit confirmation is asked.
    bool IsSheetShowing() const { return m_SheetShowing; }

    // Routes a window event of the screen manager's window to the above;
    // false for any other event (or another window).
    bool HandleEvent(const ShellEvent& event);

private:
    ScreenManagerLinuxStandalone& m_Screen;
    ShellPlatform& m_Platform;
    bool m_SheetShowing;
};

// The delegate of the player's window, null when there is no window. The
// application delegate routes window events through it.
PlayerWindowDelegate* GetPlayerWindowDelegate();

// True when the player settings exist and ask for a resizable window.
bool AllowResizeableWindow();

// Observes display changes: the cached refresh rate is stale afterwards.
class ScreenParameterNotificationHandler
{
public:
    static void HandleScreenParametersChange();
};
