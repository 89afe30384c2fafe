#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The shell's platform interface: what the player's application code asks of
// the desktop (a clock, an absolute frame timer, an event pump, windows and
// displays), kept free of any windowing-system header. One back end sits
// behind it per process: Headless for batch mode, which opens no display and
// has no windows, and later windowing back ends. Everything here is called on
// the main thread only; a back end may keep descriptors or a display
// connection that no other thread touches.
//
// The frame timer is absolute: the caller arms it with a deadline on the
// back end's monotonic clock and the pump reports a kFrameTimer event once
// that deadline has passed. The back end never re-arms it by itself, so the
// schedule (next deadline = previous deadline + interval, skipping missed
// ones) stays with the caller and cannot drift by the time a frame took.

// A window the back end created; 0 is never a window.
typedef uint32_t ShellWindowId;
const ShellWindowId kInvalidShellWindow = 0;

enum ShellEventType
{
    kShellEventNone = 0,
    // The armed frame-timer deadline has passed. The timer is disarmed until
    // the caller arms it again.
    kShellEventFrameTimer,
    // The user or the system asked the process to end (SIGTERM, SIGINT, SIGHUP, a
    // window manager's close of the last window). `signalNumber` says which
    // signal, 0 when none.
    kShellEventTerminationRequested,
    // The application gained or lost the input focus of the desktop.
    kShellEventActivated,
    kShellEventDeactivated,
    // A window's client area changed size (`width`, `height` in pixels).
    kShellEventWindowResized,
    // The user asked to close `window`.
    kShellEventWindowCloseRequested,
    // Input routed to a window. `keyCode` is the engine's key code (the
    // mouse buttons included); `text` carries UTF-8 for kShellEventText.
    kShellEventKeyDown,
    kShellEventKeyUp,
    kShellEventMouseButtonDown,
    kShellEventMouseButtonUp,
    kShellEventMouseMoved,
    kShellEventScroll,
    kShellEventText,
    // The window manager put `window` into or out of full screen
    // (`fullscreen` says which), e.g. through its own key binding.
    kShellEventWindowFullscreenChanged,
    // `window` now lies mostly on display `displayIndex`.
    kShellEventWindowMovedToDisplay,
    // The pointer entered or left `window`'s client area.
    kShellEventMouseEntered,
    kShellEventMouseExited,
    // The input method's composition (pre-edit) text of `window` changed;
    // GetCompositionText gives it. Committed text arrives as kShellEventText.
    kShellEventCompositionChanged,
    // The set of displays or one of their modes changed (a monitor was
    // plugged, a mode was switched): cached display answers are stale.
    kShellEventDisplaysChanged,
};

// Modifier bits of input events.
enum ShellModifier
{
    kShellModifierShift = 1 << 0,
    kShellModifierControl = 1 << 1,
    kShellModifierAlt = 1 << 2,
    kShellModifierCommand = 1 << 3,  // the "super" key on Linux desktops
    kShellModifierCapsLock = 1 << 4, // caps lock is on
};

struct ShellEvent
{
    ShellEventType type = kShellEventNone;
    ShellWindowId window = kInvalidShellWindow; // kInvalidShellWindow: not tied to a window
    uint64_t timeNanoseconds = 0;               // on the back end's monotonic clock
    int signalNumber = 0;                       // kShellEventTerminationRequested
    int width = 0, height = 0;                  // kShellEventWindowResized
    int keyCode = 0;                            // key and mouse-button events
    int mouseButton = 0;                        // mouse-button events: 0 left, 1 right, 2 middle, ...
    uint32_t modifiers = 0;                     // ShellModifier bits
    float x = 0.0f, y = 0.0f;                   // pointer position in the window, pixels from the top left
    float deltaX = 0.0f, deltaY = 0.0f;         // mouse motion or scroll amounts
    char text[16] = {};                         // kShellEventText: one character, UTF-8, zero-terminated
    // Key events: the back end leaves `keyCode` 0 and reports the key as the
    // device saw it; the input layer turns that into the engine's key code.
    uint32_t scanCode = 0;   // Linux input event code of the physical key (KEY_A is 30)
    uint32_t keysym = 0;     // X keysym the keyboard layout gives the key without modifiers, 0 when none
    bool isRepeat = false;   // a key-down of a key held down (auto-repeat)
    bool fullscreen = false; // kShellEventWindowFullscreenChanged
    int displayIndex = 0;    // kShellEventWindowMovedToDisplay
};

struct ShellWindowDesc
{
    int width = 0, height = 0; // client area in pixels, both above 0
    bool fullscreen = false;
    bool borderless = false;
    const char* title = ""; // UTF-8, copied by the back end
};

struct ShellDisplayInfo
{
    int x = 0, y = 0;          // top left on the virtual desktop, pixels
    int width = 0, height = 0; // current mode, pixels
    float refreshRate = 0.0f;  // Hz, 0 when unknown
    bool primary = false;
};

// One mode a display can be switched to.
struct ShellDisplayMode
{
    int width = 0, height = 0; // pixels
    float refreshRate = 0.0f;  // Hz, 0 when unknown
    int bitsPerPixel = 24;     // colour depth of the mode's framebuffer
};

// A cursor image the back end holds; 0 is the desktop's default arrow.
typedef uint32_t ShellCursorId;
const ShellCursorId kDefaultShellCursor = 0;

class ShellPlatform
{
public:
    virtual ~ShellPlatform() {}

    // A short lower-case name for logs ("headless").
    virtual const char* GetName() const = 0;

    // Acquires what the back end needs (descriptors, a display connection).
    // False, with one logged reason, when it cannot run here; the object may
    // then only be destroyed. Called once, before anything below.
    virtual bool Initialize() = 0;
    // Releases it all; windows still open are destroyed. Safe to call twice
    // and after a failed Initialize.
    virtual void Shutdown() = 0;

    // Clock: nanoseconds of a monotonic clock from an unspecified origin,
    // the clock that frame-timer deadlines are on.
    virtual uint64_t GetMonotonicNanoseconds() const = 0;

    // Frame timer: one absolute deadline on the clock above. Arming replaces
    // the deadline in effect; a deadline already past fires at the next
    // pump. Disarming drops it.
    virtual void ArmFrameTimer(uint64_t deadlineNanoseconds) = 0;
    virtual void DisarmFrameTimer() = 0;

    // Event pump. WaitForEvent blocks until an event is there (timer,
    // termination, window or input) and fills `event`; false only when
    // nothing can ever arrive (no timer armed and no source of events) or
    // the wait itself failed. PollEvent never blocks: false when no event is
    // queued. Events come in the order they happened.
    virtual bool WaitForEvent(ShellEvent& event) = 0;
    virtual bool PollEvent(ShellEvent& event) = 0;

    // Windows. CreateShellWindow gives kInvalidShellWindow when the back end
    // has no windows or the request is invalid. Sizes are client areas in
    // pixels; GetWindowSize is false for an unknown window.
    virtual ShellWindowId CreateShellWindow(const ShellWindowDesc& desc) = 0;
    virtual void DestroyShellWindow(ShellWindowId window) = 0;
    virtual bool GetWindowSize(ShellWindowId window, int& width, int& height) const = 0;
    virtual bool SetWindowSize(ShellWindowId window, int width, int height) = 0;

    // Displays, primary first; 0 when the back end has none (Headless).
    virtual int GetDisplayCount() const = 0;
    // False when `index` is not below GetDisplayCount().
    virtual bool GetDisplayInfo(int index, ShellDisplayInfo& info) const = 0;

    // What follows has defaults for a back end without windows: every
    // request fails (false, 0 or nothing) and leaves its outputs alone
    // unless it says otherwise.

    // More of the window. Full screen is the window manager's (a window
    // covering its display without decoration); false when the window is
    // unknown or the desktop cannot do it. Positions are the client area's
    // top left on the virtual desktop, pixels.
    virtual bool SetWindowFullscreen(ShellWindowId, bool) { return false; }
    virtual bool IsWindowFullscreen(ShellWindowId) const { return false; }
    virtual bool SetWindowTitle(ShellWindowId, const char*) { return false; }
    virtual bool SetWindowResizable(ShellWindowId, bool) { return false; }
    virtual bool GetWindowPosition(ShellWindowId, int&, int&) const { return false; }
    virtual bool SetWindowPosition(ShellWindowId, int, int) { return false; }
    // The index of the display that holds most of the window; -1 when unknown.
    virtual int GetWindowDisplay(ShellWindowId) const { return -1; }

    // The native handles the GL layer draws through: the X display
    // connection (an X11 `Display*`) and a window's X id. Null and 0 on back
    // ends without them.
    virtual void* GetNativeDisplay() const { return nullptr; }
    virtual uint64_t GetNativeWindow(ShellWindowId) const { return 0; }

    // More of the displays. `modes` is cleared first, then filled in the
    // back end's order (not sorted, duplicates kept).
    virtual bool GetDisplayModes(int index, std::vector<ShellDisplayMode>& modes) const
    {
        (void)index;
        modes.clear();
        return false;
    }
    // The display's physical size in millimetres (0 when the monitor does
    // not say); false for an unknown display.
    virtual bool GetDisplayPhysicalSize(int, int&, int&) const { return false; }

    // Cursors. `argb` is width x height pixels, rows from the top, each
    // 0xAARRGGBB, not premultiplied; the hot spot lies inside the image.
    // 0 when the cursor cannot be made.
    virtual ShellCursorId CreateCursor(const uint32_t* argb, int width, int height, int hotspotX, int hotspotY)
    {
        (void)argb, (void)width, (void)height, (void)hotspotX, (void)hotspotY;
        return kDefaultShellCursor;
    }
    virtual void DestroyCursor(ShellCursorId) {}
    // The cursor shown over the window; kDefaultShellCursor for the arrow.
    virtual bool SetWindowCursor(ShellWindowId, ShellCursorId) { return false; }
    // Hides or shows the pointer over the window.
    virtual bool SetCursorVisible(ShellWindowId, bool) { return false; }
    // Moves the pointer to window pixels (from the client area's top left).
    virtual bool WarpPointer(ShellWindowId, int, int) { return false; }
    // Keeps the pointer inside the window's client area, or frees it.
    virtual bool ConfinePointer(ShellWindowId, bool) { return false; }
    // The pointer's position on the virtual desktop, pixels.
    virtual bool GetPointerPosition(int&, int&) const { return false; }

    // The ShellModifier bits held now.
    virtual uint32_t GetModifierState() const { return 0; }

    // Text input through the desktop's input method: while enabled, key
    // presses may compose text (kShellEventCompositionChanged) before they
    // commit it (kShellEventText). The rectangle, in window pixels, is where
    // the composition is drawn, so the input method can place its window.
    virtual void SetTextInputEnabled(ShellWindowId, bool) {}
    virtual void SetTextInputRect(ShellWindowId, int, int, int, int) {}
    // The composition in progress, UTF-8; false (and `utf8` cleared) when none.
    virtual bool GetCompositionText(std::string& utf8) const
    {
        utf8.clear();
        return false;
    }

    // The desktop's clipboard, as UTF-8 text. Get may wait a short while
    // for the owner of the clipboard to answer; false (and `utf8` cleared)
    // when the clipboard holds no text or the owner did not answer.
    virtual bool SetClipboardText(const std::string&) { return false; }
    virtual bool GetClipboardText(std::string& utf8)
    {
        utf8.clear();
        return false;
    }
};

// Any number is a value of the type; the factory refuses unknown ones.
enum ShellBackendKind : int
{
    kShellBackendHeadless = 0,
    // A desktop through Xlib (the DISPLAY variable's server).
    kShellBackendX11 = 1,
};

// A new, not yet initialised back end of that kind (null for an unknown
// kind); give it back to DestroyShellPlatform, which shuts it down first.
ShellPlatform* CreateShellPlatform(ShellBackendKind kind);
void DestroyShellPlatform(ShellPlatform* platform);
