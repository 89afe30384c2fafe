#pragma once

// The Xlib side of X11ShellPlatform, shared by its files (windows and
// events, displays, clipboard). Included by those files only.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <xkbcommon/xkbcommon.h>

#include <bitset>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Shell/X11ShellPlatform.h"

struct X11ShellWindow
{
    Window xid = 0;
    int width = 0, height = 0;                                   // client area as the player knows it
    int serverWidth = 0, serverHeight = 0;                       // as the server last reported it
    int requestedWidth = 0, requestedHeight = 0;                 // as we last asked for it
    int windowedWidth = 0, windowedHeight = 0;                   // out of full screen: what a fixed window keeps
    bool fullscreen = false;                                     // what the player asked for last (or the WM did)
    bool wmFullscreen = false;                                   // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
    bool fallbackFullscreen = false;                             // covering its display as an override-redirect window
    int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0; // before the fallback full screen
    bool resizable = false;
    bool borderless = false;
    bool cursorHidden = false;
    ShellCursorId cursor = kDefaultShellCursor;
    XIC inputContext = nullptr;
    bool textInput = false;
    int display = -1;       // the display that held most of it when last moved
    bool destroyed = false; // another client destroyed it (a close without asking)
};

struct X11ShellDisplay
{
    ShellDisplayInfo info;
    std::vector<ShellDisplayMode> modes;
    int widthMillimetres = 0, heightMillimetres = 0;
};

// A clipboard text going to another client in pieces (INCR).
struct X11OutgoingTransfer
{
    Window requestor = 0;
    Atom property = 0;
    std::string data;
    size_t offset = 0;
};

// One scroll valuator of an XInput2 device.
struct X11ScrollValuator
{
    int number = 0;
    bool vertical = true;
    double increment = 1.0;
    double last = 0.0;
    bool hasLast = false;
};

struct X11ShellPlatform::Impl
{
    explicit Impl(X11ShellPlatform& platform) : owner(platform) {}

    X11ShellPlatform& owner;
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Window helper = 0; // an unmapped window that owns the clipboard and receives transfers

    Atom wmProtocols = 0, wmDeleteWindow = 0, netWmState = 0, netWmStateFullscreen = 0, netWmName = 0, utf8String = 0,
         clipboard = 0, targets = 0, incr = 0, netSupportingWmCheck = 0, netSupported = 0, transferProperty = 0,
         motifWmHints = 0, atomAtom = 0;

    std::map<ShellWindowId, X11ShellWindow> windows;
    ShellWindowId nextWindow = 1;
    std::deque<ShellEvent> queue;
    // The pointer's modifier state as last asked of the server. Translating
    // each event of a batch asks for it; one round trip serves the batch,
    // and the answer is dropped when more events arrive or the batch has
    // been handed out.
    bool modifiersCached = false;
    uint32_t cachedModifiers = 0;

    // Displays (X11ShellDisplays.cpp).
    std::vector<X11ShellDisplay> displays;
    bool hasRandR = false;
    int randrEventBase = 0;
    void ReadDisplays();

    // XInput2.
    int xiOpcode = -1;
    std::map<int, std::vector<X11ScrollValuator>> scrollValuators; // by source device
    bool smoothScroll = false;
    void SetupXInput2();
    void ReadScrollValuators();
    void SelectXInput2(Window window);

    // Keyboard.
    xkb_context* xkbContext = nullptr;
    xkb_keymap* xkbKeymap = nullptr;
    xkb_state* xkbState = nullptr;
    int32_t xkbDevice = -1;
    int xkbEventBase = 0;
    bool detectableRepeat = false;
    bool nextPressRepeats = false; // a release just dropped as part of an auto-repeat
    std::bitset<256> keysDown;
    void SetupKeyboard();
    void ReloadKeymap();
    uint32_t LayoutKeysym(unsigned keycode) const;

    // Input method.
    XIM inputMethod = nullptr;
    XIMStyle inputStyle = 0;
    std::vector<uint32_t> composition; // code points
    void SetupInputMethod();
    void CloseInputContext(X11ShellWindow& window);

    // Cursors.
    std::map<ShellCursorId, Cursor> cursors;
    ShellCursorId nextCursor = 1;
    bool hasXFixes = false;
    Cursor emptyCursor = 0;
    void ApplyCursor(const X11ShellWindow& window);

    // Pointer and focus.
    float pointerX = 0.0f, pointerY = 0.0f;
    ShellWindowId pointerWindow = kInvalidShellWindow;
    ShellWindowId focusWindow = kInvalidShellWindow;
    ShellWindowId confinedWindow = kInvalidShellWindow;

    // Clipboard (X11ShellClipboard.cpp).
    std::string clipboardText;
    bool ownsClipboard = false;
    std::vector<X11OutgoingTransfer> outgoing;
    size_t TransferChunkBytes() const;
    void ServeSelectionRequest(const XSelectionRequestEvent& request);
    void ContinueOutgoing(const XPropertyEvent& event);
    bool FetchClipboard(std::string& utf8);

    // Events.
    void Drain();                       // every event Xlib holds or the socket has, translated into `queue`
    bool TakeQueued(ShellEvent& event); // Drain, then the oldest queued event, if any
    void Process(XEvent& event);        // one event
    void Push(ShellEvent event);
    void PushText(const char* utf8, size_t length, ShellWindowId window, uint32_t modifiers);
    X11ShellWindow* FindByXid(Window xid, ShellWindowId* id);
    X11ShellWindow* Find(ShellWindowId id);
    const X11ShellWindow* Find(ShellWindowId id) const;
    // As Find, but null for a window another client destroyed: requests on
    // it would only earn BadWindow errors until the player lets it go.
    X11ShellWindow* FindLive(ShellWindowId id);
    const X11ShellWindow* FindLive(ShellWindowId id) const;
    // Waits up to `milliseconds` for an event of `type` on `xid`, leaving
    // other events queued; true when it came (and is in `event`).
    bool WaitForWindowEvent(Window xid, int type, int milliseconds, XEvent& event);
    // Waits for the connection to have data, up to `milliseconds`.
    bool WaitForConnection(int milliseconds);

    // Window manager.
    bool HasEwmhFullscreen() const;
    void SendNetWmState(const X11ShellWindow& window, bool add, Atom state);
    bool ReadWmFullscreen(Window xid) const;
    void ApplyNormalHints(const X11ShellWindow& window);
    void SetFallbackFullscreen(X11ShellWindow& window, bool fullscreen);
    bool RootPosition(Window xid, int& x, int& y) const;
    int DisplayOfRect(int x, int y, int width, int height) const;
};

// The ShellModifier bits of an X event's modifier state.
uint32_t X11ModifiersFromState(unsigned state);
// UTF-8 helpers: the length of the whole, valid sequence at `text` (0 when
// there is none), a code point appended, a text decoded (invalid bytes
// skipped).
size_t X11Utf8SequenceLength(const unsigned char* text, size_t length);
void X11AppendUtf8(std::string& out, uint32_t codePoint);
std::vector<uint32_t> X11DecodeUtf8(const char* text, size_t length);
