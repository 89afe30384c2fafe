#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

// A back end held entirely in memory, for tests of the code above the
// shell: the test owns the clock, queues the events that a desktop would
// send, plugs in displays with their modes, and reads back what the code
// asked of windows, cursors, text input and the clipboard.
//
// Time stands still unless the test moves it, except that WaitForEvent
// with nothing queued jumps the clock to an armed frame-timer deadline and
// reports it (a test never sleeps). Queued events are delivered before a
// due timer. Nothing here touches the operating system.
class FakeShellPlatform : public ShellPlatform
{
public:
    struct Window
    {
        ShellWindowDesc desc;
        std::string title;
        int x = 0, y = 0;
        bool resizable = false;
        ShellCursorId cursor = kDefaultShellCursor;
        bool cursorVisible = true;
        bool pointerConfined = false;
        bool textInputEnabled = false;
        int textInputRect[4] = {0, 0, 0, 0};
        int warpCount = 0; // WarpPointer calls
    };
    struct Cursor
    {
        std::vector<uint32_t> argb;
        int width = 0, height = 0, hotspotX = 0, hotspotY = 0;
    };
    struct Display
    {
        ShellDisplayInfo info;
        std::vector<ShellDisplayMode> modes;
        int widthMillimetres = 0, heightMillimetres = 0;
    };

    FakeShellPlatform();
    ~FakeShellPlatform() override;

    const char* GetName() const override { return "fake"; }
    // True unless the test made it fail (SetInitializeFails).
    bool Initialize() override;
    void Shutdown() override;

    uint64_t GetMonotonicNanoseconds() const override { return m_Now; }
    void ArmFrameTimer(uint64_t deadlineNanoseconds) override;
    void DisarmFrameTimer() override { m_TimerArmed = false; }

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

    int GetDisplayCount() const override { return static_cast<int>(m_Displays.size()); }
    bool GetDisplayInfo(int index, ShellDisplayInfo& info) const override;
    bool GetDisplayModes(int index, std::vector<ShellDisplayMode>& modes) const override;
    bool GetDisplayPhysicalSize(int index, int& widthMillimetres, int& heightMillimetres) const override;

    ShellCursorId CreateCursor(const uint32_t* argb, int width, int height, int hotspotX, int hotspotY) override;
    void DestroyCursor(ShellCursorId cursor) override;
    bool SetWindowCursor(ShellWindowId window, ShellCursorId cursor) override;
    bool SetCursorVisible(ShellWindowId window, bool visible) override;
    // Moves the fake pointer to the window's position plus (x, y).
    bool WarpPointer(ShellWindowId window, int x, int y) override;
    bool ConfinePointer(ShellWindowId window, bool confine) override;
    bool GetPointerPosition(int& x, int& y) const override;

    uint32_t GetModifierState() const override { return m_Modifiers; }

    void SetTextInputEnabled(ShellWindowId window, bool enabled) override;
    void SetTextInputRect(ShellWindowId window, int x, int y, int width, int height) override;
    bool GetCompositionText(std::string& utf8) const override;

    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;

    // What the test drives.
    void SetInitializeFails(bool fails) { m_InitializeFails = fails; }
    void SetTime(uint64_t nanoseconds) { m_Now = nanoseconds; }
    void AdvanceTime(uint64_t nanoseconds) { m_Now += nanoseconds; }
    // Queues an event; its time is the clock's now when left 0.
    void QueueEvent(const ShellEvent& event);
    size_t GetQueuedEventCount() const { return m_Events.size(); }
    // Appends a display (the first one added is the primary one unless
    // another says so); the modes may be empty.
    void AddDisplay(const ShellDisplayInfo& info, const std::vector<ShellDisplayMode>& modes, int widthMillimetres = 0,
                    int heightMillimetres = 0);
    void RemoveAllDisplays() { m_Displays.clear(); }
    void SetPointerPosition(int x, int y) { m_PointerX = x, m_PointerY = y; }
    void SetModifierState(uint32_t modifiers) { m_Modifiers = modifiers; }
    // The composition shown by the input method; empty for none.
    void SetCompositionText(const std::string& utf8) { m_Composition = utf8; }
    // Another application took the clipboard (or `hasText` false: it holds no text).
    void SetForeignClipboard(const std::string& utf8, bool hasText = true);
    // Makes window creation fail, as a desktop refusing the window would.
    void SetWindowCreationFails(bool fails) { m_WindowCreationFails = fails; }

    // What the code asked for; null for an unknown window or cursor.
    const Window* FindWindow(ShellWindowId window) const;
    const Cursor* FindCursor(ShellCursorId cursor) const;
    size_t GetWindowCount() const { return m_Windows.size(); }
    size_t GetCursorCount() const { return m_Cursors.size(); }
    bool IsInitialized() const { return m_Initialized; }
    bool IsTimerArmed() const { return m_TimerArmed; }
    uint64_t GetTimerDeadline() const { return m_TimerDeadline; }

private:
    Window* FindMutableWindow(ShellWindowId window);

    uint64_t m_Now;
    uint64_t m_TimerDeadline;
    bool m_TimerArmed;
    bool m_Initialized;
    bool m_InitializeFails;
    bool m_WindowCreationFails;
    std::deque<ShellEvent> m_Events;
    std::map<ShellWindowId, Window> m_Windows;
    ShellWindowId m_NextWindow;
    std::map<ShellCursorId, Cursor> m_Cursors;
    ShellCursorId m_NextCursor;
    std::vector<Display> m_Displays;
    int m_PointerX, m_PointerY;
    uint32_t m_Modifiers;
    std::string m_Composition;
    std::string m_Clipboard;
    bool m_ClipboardHasText;
};
