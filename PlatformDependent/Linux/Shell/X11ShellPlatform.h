#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"

// The back end of the windowed player: a desktop through Xlib (the server
// the DISPLAY variable names), with
//   - windows: WM_DELETE_WINDOW as the close request, the title in
//     _NET_WM_NAME (UTF-8), resizability through WM_NORMAL_HINTS (a fixed
//     window has its minimum and maximum at its size), full screen through
//     the EWMH _NET_WM_STATE_FULLSCREEN when a window manager supports it,
//     else an override-redirect window covering its display;
//   - displays from XRandR monitors (modes with their refresh rates, the
//     physical size); RRScreenChangeNotify gives kShellEventDisplaysChanged;
//     without XRandR the screen is the one display;
//   - keys with the X keycode less 8 as the Linux input code, the layout's
//     keysym from xkbcommon-x11, auto-repeat told apart from presses;
//   - pointer positions from core or XInput2 motion; with XInput2, raw
//     device motion comes as kShellEventMouseMoved too (the deltas the
//     device reported, the position left at the last known one) and scroll
//     wheels scroll smoothly (deltas in wheel clicks, positive up and left,
//     as the core wheel buttons 4 to 7 give them without XInput2);
//   - Xcursor images, cursors hidden through XFixes (an empty cursor when it
//     is missing), pointer warps and a confining pointer grab;
//   - text through XIM (an input method's composition as
//     kShellEventCompositionChanged; committed text, and typed text when no
//     input method runs, one UTF-8 character per kShellEventText);
//   - the CLIPBOARD selection as UTF8_STRING, served and fetched, with
//     TARGETS and INCR transfers both ways; a fetch waits a bounded time
//     for the owner and refuses texts over kX11ClipboardMaximumBytes.
// The pump polls the X connection beside the frame timer and the signals
// (ShellTimerSignalSource). Everything runs on the main thread; the X
// connection is this object's alone.
class X11ShellPlatform : public ShellPlatform
{
public:
    X11ShellPlatform();
    ~X11ShellPlatform() override;

    const char* GetName() const override { return "x11"; }
    // False (logged) when no X server can be reached (DISPLAY unset or dead).
    bool Initialize() override;
    void Shutdown() override;

    uint64_t GetMonotonicNanoseconds() const override;
    void ArmFrameTimer(uint64_t deadlineNanoseconds) override;
    void DisarmFrameTimer() override;
    bool WaitForEvent(ShellEvent& event) override;
    bool PollEvent(ShellEvent& event) override;

    ShellWindowId CreateShellWindow(const ShellWindowDesc& desc) override;
    void DestroyShellWindow(ShellWindowId window) override;
    bool GetWindowSize(ShellWindowId window, int& width, int& height) const override;
    bool SetWindowSize(ShellWindowId window, int width, int height) override;
    bool SetWindowFullscreen(ShellWindowId window, bool fullscreen) override;
    bool IsWindowFullscreen(ShellWindowId window) const override;
    bool SetWindowTitle(ShellWindowId window, const char* title) override;
    bool SetWindowResizable(ShellWindowId window, bool resizable) override;
    bool GetWindowPosition(ShellWindowId window, int& x, int& y) const override;
    bool SetWindowPosition(ShellWindowId window, int x, int y) override;
    int GetWindowDisplay(ShellWindowId window) const override;
    void* GetNativeDisplay() const override;
    uint64_t GetNativeWindow(ShellWindowId window) const override;

    int GetDisplayCount() const override;
    bool GetDisplayInfo(int index, ShellDisplayInfo& info) const override;
    bool GetDisplayModes(int index, std::vector<ShellDisplayMode>& modes) const override;
    bool GetDisplayPhysicalSize(int index, int& widthMillimetres, int& heightMillimetres) const override;

    ShellCursorId CreateCursor(const uint32_t* argb, int width, int height, int hotspotX, int hotspotY) override;
    void DestroyCursor(ShellCursorId cursor) override;
    bool SetWindowCursor(ShellWindowId window, ShellCursorId cursor) override;
    bool SetCursorVisible(ShellWindowId window, bool visible) override;
    bool WarpPointer(ShellWindowId window, int x, int y) override;
    bool ConfinePointer(ShellWindowId window, bool confine) override;
    bool GetPointerPosition(int& x, int& y) const override;
    uint32_t GetModifierState() const override;

    void SetTextInputEnabled(ShellWindowId window, bool enabled) override;
    void SetTextInputRect(ShellWindowId window, int x, int y, int width, int height) override;
    bool GetCompositionText(std::string& utf8) const override;

    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;

    // Whether a window manager with EWMH full screen runs (checked anew on
    // each call), and whether XInput2 motion is in use. For tests and logs.
    bool HasEwmhFullscreen() const;
    bool UsesXInput2() const;
    // How long a clipboard fetch waits for the owner's next answer.
    static const int kX11ClipboardWaitMilliseconds = 1000;
    // The largest clipboard text taken from another client.
    static const size_t kX11ClipboardMaximumBytes = 64u << 20;

    // Everything that speaks Xlib (X11ShellPlatformImpl.h).
    struct Impl;

private:
    Impl* m_Impl; // null until Initialize succeeded
    ShellTimerSignalSource m_Source;
};
