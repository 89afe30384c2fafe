#include "PlatformDependent/Linux/PlayerWindowDelegate.h"

#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/ScreenManagerLinuxStandalone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerSettings.h"

const char* const kPlayerQuitQuestion = "Do you really want to quit?";

namespace
{
class DefaultPlayerQuitConfirmation : public PlayerQuitConfirmation
{
public:
    bool ConfirmQuit(const char*) override { return true; }
};

DefaultPlayerQuitConfirmation s_DefaultQuitConfirmation;
PlayerQuitConfirmation* s_QuitConfirmation = nullptr;
PlayerWindowDelegate* s_PlayerWindowDelegate = nullptr;
} // namespace

PlayerQuitConfirmation* SetPlayerQuitConfirmation(PlayerQuitConfirmation* confirmation)
{
    PlayerQuitConfirmation* previous = s_QuitConfirmation;
    s_QuitConfirmation = confirmation;
    return previous;
}

PlayerWindowDelegate* GetPlayerWindowDelegate()
{
    return s_PlayerWindowDelegate;
}

bool AllowResizeableWindow()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->resizableWindow;
}

void ScreenParameterNotificationHandler::HandleScreenParametersChange()
{
    ::HandleScreenParametersChange();
}

PlayerWindowDelegate::PlayerWindowDelegate(ScreenManagerLinuxStandalone& screen, ShellPlatform& platform)
    : m_Screen(screen), m_Platform(platform), m_SheetShowing(false)
{
    s_PlayerWindowDelegate = this;
}

PlayerWindowDelegate::~PlayerWindowDelegate()
{
    if (s_PlayerWindowDelegate == this)
        s_PlayerWindowDelegate = nullptr;
}

bool PlayerWindowDelegate::WindowShouldClose()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
    PlayerQuitConfirmation& confirmation = s_QuitConfirmation != nullptr
                                               ? *s_QuitConfirmation
                                               : static_cast<PlayerQuitConfirmation&>(s_DefaultQuitConfirmation);
    m_SheetShowing = true;
    const bool quit = confirmation.ConfirmQuit(kPlayerQuitQuestion);
    m_SheetShowing = false;
    SheetDidEndShouldQuit(quit ? kPlayerQuitDefaultReturn : 0);
    return false;
}

void PlayerWindowDelegate::SheetDidEndShouldQuit(int returnCode)
{
    if (returnCode != kPlayerQuitDefaultReturn)
        return;
    // As the script's quit: the application delegate quits at the end of
    // the frame.
    if (InputManager* input = GetInputManagerPtr())
        input->RequestQuit();
    else
        printf_console("Quit requested without an input manager to carry it\n");
}

void PlayerWindowDelegate::WindowDidBecomeMain() {}

void PlayerWindowDelegate::WindowWillEnterFullScreen()
{
    m_Platform.SetWindowResizable(m_Screen.GetWindow(), true);
}

void PlayerWindowDelegate::WindowDidEnterFullScreen()
{
    if (m_Screen.IsFullScreen())
        return;
    const Resolution display = m_Screen.GetDisplayResolution(m_Screen.GetDisplayID());
    m_Screen.RequestResolution(display.width, display.height, true, 0);
}

void PlayerWindowDelegate::WindowDidExitFullScreen()
{
    if (!AllowResizeableWindow())
        m_Platform.SetWindowResizable(m_Screen.GetWindow(), false);
    if (IsGfxDevice())
        m_Screen.RequestResolution(m_Screen.GetWidth(), m_Screen.GetHeight(), false, 0);
}

void PlayerWindowDelegate::WindowDidResize()
{
    int width = 0, height = 0;
    m_Platform.GetWindowSize(m_Screen.GetWindow(), width, height);
    if (m_Platform.IsWindowFullscreen(m_Screen.GetWindow()))
        return;
    m_Screen.RequestResolution(width, height, m_Screen.IsFullScreen(), 0);
}

void PlayerWindowDelegate::WindowDidChangeScreen(int displayIndex)
{
    if (displayIndex < 0)
        return;
    SetDisplayID(static_cast<uint32_t>(displayIndex));
    m_Screen.SetDisplayID(static_cast<uint32_t>(displayIndex));
}

bool PlayerWindowDelegate::HandleEvent(const ShellEvent& event)
{
    if (event.type == kShellEventDisplaysChanged)
    {
        ScreenParameterNotificationHandler::HandleScreenParametersChange();
        return true;
    }
    if (event.window == kInvalidShellWindow || event.window != m_Screen.GetWindow())
        return false;
    switch (event.type)
    {
        case kShellEventWindowCloseRequested:
            WindowShouldClose();
            return true;
        case kShellEventWindowResized:
            WindowDidResize();
            return true;
        case kShellEventWindowFullscreenChanged:
            if (event.fullscreen)
            {
                WindowWillEnterFullScreen();
                WindowDidEnterFullScreen();
            }
            else
                WindowDidExitFullScreen();
            return true;
        case kShellEventWindowMovedToDisplay:
            WindowDidChangeScreen(event.displayIndex);
            return true;
        case kShellEventActivated:
            WindowDidBecomeMain();
            return false; // the application delegate has its part of it
        default:
            return false;
    }
}
