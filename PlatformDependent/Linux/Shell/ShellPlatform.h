#pragma once

#include <cstdint>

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
    // The user or the system asked the process to end (SIGTERM, SIGINT, a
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
};

// Modifier bits of input events.
enum ShellModifier
{
    kShellModifierShift = 1 << 0,
    kShellModifierControl = 1 << 1,
    kShellModifierAlt = 1 << 2,
    kShellModifierCommand = 1 << 3, // the "super" key on Linux desktops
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
};

enum ShellBackendKind
{
    kShellBackendHeadless = 0,
};

// A new, not yet initialised back end of that kind (null for an unknown
// kind); give it back to DestroyShellPlatform, which shuts it down first.
ShellPlatform* CreateShellPlatform(ShellBackendKind kind);
void DestroyShellPlatform(ShellPlatform* platform);
