#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/Shell/X11ShellPlatform.h"
#include "PlatformDependent/Linux/Shell/X11TestServer.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// These tests need an X server: the ctest entry NativeTests.X11Shell
// starts its own Xvfb and sets KAVEX_REQUIRE_X11 (X11TestServer.h).
namespace
{
// Waits end as soon as what they wait for came; a loaded machine may need
// the long bound.
const int kX11TestPumpMilliseconds = 5000;

// An initialised back end plus a plain Xlib connection of its own, which
// looks at the server as another client would.
struct X11Fixture
{
    X11Fixture()
    {
        available = X11TestServerRequired("X11ShellPlatform", UnitTest::CurrentTest::Details()->testName);
        if (!available)
            return;
        initialized = platform.Initialize();
        observer = XOpenDisplay(nullptr);
    }
    ~X11Fixture()
    {
        if (observer != nullptr)
            XCloseDisplay(observer);
        platform.Shutdown();
    }
    // False where the tests do not run; where they do, a back end or an
    // observer that could not connect fails the test.
    bool Ready() const
    {
        if (!available)
            return false;
        CHECK(initialized);
        CHECK(observer != nullptr);
        return initialized && observer != nullptr;
    }

    // Pumps until an event of `type` for `window` came (true) or the time ran
    // out; every event seen is kept in `seen`.
    bool PumpUntil(ShellEventType type, ShellWindowId window, ShellEvent* found = nullptr)
    {
        const uint64_t deadline = platform.GetMonotonicNanoseconds() + kX11TestPumpMilliseconds * 1000000ull;
        while (platform.GetMonotonicNanoseconds() < deadline)
        {
            ShellEvent event;
            // A short timer keeps the wait bounded.
            platform.ArmFrameTimer(platform.GetMonotonicNanoseconds() + 10000000ull);
            if (!platform.WaitForEvent(event))
                return false;
            if (event.type == kShellEventFrameTimer)
                continue;
            seen.push_back(event);
            if (event.type == type && (window == kInvalidShellWindow || event.window == window))
            {
                if (found != nullptr)
                    *found = event;
                return true;
            }
        }
        return false;
    }
    // Pumps for a while, keeping what came.
    void PumpFor(int milliseconds)
    {
        const uint64_t deadline = platform.GetMonotonicNanoseconds() + static_cast<uint64_t>(milliseconds) * 1000000ull;
        while (platform.GetMonotonicNanoseconds() < deadline)
        {
            ShellEvent event;
            platform.ArmFrameTimer(platform.GetMonotonicNanoseconds() + 5000000ull);
            if (!platform.WaitForEvent(event))
                return;
            if (event.type != kShellEventFrameTimer)
                seen.push_back(event);
        }
        platform.DisarmFrameTimer();
    }
    bool ServerSize(ShellWindowId window, int& width, int& height)
    {
        XWindowAttributes attributes;
        XSync(observer, False);
        if (!XGetWindowAttributes(observer, static_cast<Window>(platform.GetNativeWindow(window)), &attributes))
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }
    bool HasProperty(Window window, const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(observer, window, XInternAtom(observer, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        if (data != nullptr)
            XFree(data);
        return type != None;
    }
    // Whether the window's size hints pin it to one size.
    bool FixedSize(Window window)
    {
        XSizeHints hints = {};
        long supplied = 0;
        if (!XGetWMNormalHints(observer, window, &hints, &supplied))
            return false;
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
               hints.min_height == hints.max_height;
    }
    // Under a window manager, pumps until it has taken the window over (it
    // sets WM_STATE then): requests from outside before that race with the
    // manager's own placing. At once without a manager; what the pump saw
    // is forgotten.
    void WaitUntilManaged(ShellWindowId window)
    {
        if (!HasProperty(DefaultRootWindow(observer), "_NET_SUPPORTING_WM_CHECK"))
            return;
        const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
        const uint64_t deadline = platform.GetMonotonicNanoseconds() + kX11TestPumpMilliseconds * 1000000ull;
        while (!HasProperty(xid, "WM_STATE") && platform.GetMonotonicNanoseconds() < deadline)
            PumpFor(10);
        CHECK(HasProperty(xid, "WM_STATE"));
        seen.clear();
    }
    // Pumps until the server holds the window at the given size (true) or
    // the time ran out: a window manager applies a size as late as the
    // machine lets it run.
    bool PumpUntilServerSize(ShellWindowId window, int width, int height)
    {
        const uint64_t deadline = platform.GetMonotonicNanoseconds() + kX11TestPumpMilliseconds * 1000000ull;
        int serverWidth = 0, serverHeight = 0;
        while (!ServerSize(window, serverWidth, serverHeight) || serverWidth != width || serverHeight != height)
        {
            if (platform.GetMonotonicNanoseconds() >= deadline)
                return false;
            PumpFor(10);
        }
        return true;
    }
    ShellWindowId MakeWindow(int width, int height, const char* title)
    {
        ShellWindowDesc desc;
        desc.width = width;
        desc.height = height;
        desc.title = title;
        return platform.CreateShellWindow(desc);
    }

    X11ShellPlatform platform;
    Display* observer = nullptr;
    bool available = false;
    bool initialized = false;
    std::vector<ShellEvent> seen;
};

// A second back end on a thread of its own, pumping its events (and so
// serving its clipboard) until told to stop.
class X11ClipboardPeer
{
public:
    explicit X11ClipboardPeer(const std::string& text) : m_Text(text)
    {
        m_Thread = std::thread([this] { Run(); });
        while (Kavex::atomic_load_explicit(&m_State, Kavex::memory_order_acquire) == 0)
            std::this_thread::yield();
    }
    ~X11ClipboardPeer()
    {
        Kavex::atomic_store_explicit(&m_Stop, 1, Kavex::memory_order_release);
        m_Thread.join();
    }
    bool Owns() const { return Kavex::atomic_load_explicit(&m_State, Kavex::memory_order_acquire) == 1; }

private:
    void Run()
    {
        X11ShellPlatform peer;
        const bool ready = peer.Initialize() && peer.SetClipboardText(m_Text);
        Kavex::atomic_store_explicit(&m_State, ready ? 1 : 2, Kavex::memory_order_release);
        while (ready && Kavex::atomic_load_explicit(&m_Stop, Kavex::memory_order_acquire) == 0)
        {
            ShellEvent event;
            peer.ArmFrameTimer(peer.GetMonotonicNanoseconds() + 2000000ull);
            peer.WaitForEvent(event);
        }
        peer.Shutdown();
    }

    std::string m_Text;
    std::thread m_Thread;
    volatile int m_State = 0; // 0 starting, 1 owns the clipboard, 2 failed
    volatile int m_Stop = 0;
};

std::string X11TestLargeText()
{
    // Over the 256 KiB piece size several times, so that it goes in INCR
    // pieces; UTF-8 of two bytes a character, so a cut would show.
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "\xc3\xa9" + std::to_string(i) + ";";
    return text;
}
} // namespace

UNIT_TEST_SUITE(X11ShellPlatform)
{
    TEST_FIXTURE(X11Fixture, Window_CreatedAtItsSize_ResizedOnTheServer_TitleInNetWmName)
    {
        if (!available)
            return;
        CHECK(initialized);
        if (!Ready())
            return;
        const ShellWindowId window = MakeWindow(320, 240, "Kavex X11 \xc3\xa9 test");
        CHECK(window != kInvalidShellWindow);
        WaitUntilManaged(window);
        int width = 0, height = 0;
        CHECK(platform.GetWindowSize(window, width, height));
        CHECK_EQUAL(320, width);
        CHECK_EQUAL(240, height);
        CHECK(ServerSize(window, width, height));
        CHECK_EQUAL(320, width);
        CHECK_EQUAL(240, height);

        // The UTF-8 title as the window manager reads it.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(observer, static_cast<Window>(platform.GetNativeWindow(window)),
                           XInternAtom(observer, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(observer, "UTF8_STRING", False), &type, &format, &count, &after, &data);
        CHECK(data != nullptr);
        if (data != nullptr)
        {
            CHECK_EQUAL(std::string("Kavex X11 \xc3\xa9 test"), std::string(reinterpret_cast<char*>(data), count));
            XFree(data);
        }

        CHECK(platform.SetWindowSize(window, 400, 300));
        PumpFor(200);
        PumpUntilServerSize(window, 400, 300);
        CHECK(ServerSize(window, width, height));
        CHECK_EQUAL(400, width);
        CHECK_EQUAL(300, height);
        // Our own resize is no news to the code that asked for it.
        for (const ShellEvent& event : seen)
            CHECK(event.type != kShellEventWindowResized);

        // A resize from outside (another client, a window manager) is; a
        // window manager lets it through only for a resizable window.
        CHECK(platform.SetWindowResizable(window, true));
        // The window manager must see the new size hints before the request:
        // they go out on the back end's connection, the request on ours.
        const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
        for (int i = 0; i < 500 && FixedSize(xid); ++i)
            PumpFor(10);
        CHECK(!FixedSize(xid));
        XResizeWindow(observer, static_cast<Window>(platform.GetNativeWindow(window)), 500, 350);
        XFlush(observer);
        ShellEvent resized;
        CHECK(PumpUntil(kShellEventWindowResized, window, &resized));
        CHECK_EQUAL(500, resized.width);
        CHECK_EQUAL(350, resized.height);
        CHECK(platform.GetWindowSize(window, width, height));
        CHECK_EQUAL(500, width);

        platform.DestroyShellWindow(window);
        CHECK(!platform.GetWindowSize(window, width, height));
        CHECK(platform.CreateShellWindow(ShellWindowDesc()) == kInvalidShellWindow); // no size: refused
    }

    TEST_FIXTURE(X11Fixture, DeleteWindowMessage_BecomesACloseRequest)
    {
        if (!Ready())
            return;
        const ShellWindowId window = MakeWindow(200, 100, "close me");
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = static_cast<Window>(platform.GetNativeWindow(window));
        message.xclient.message_type = XInternAtom(observer, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(observer, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(observer, message.xclient.window, False, NoEventMask, &message);
        XFlush(observer);
        CHECK(PumpUntil(kShellEventWindowCloseRequested, window));
        // The request only asks: the window is still there.
        int width = 0, height = 0;
        CHECK(platform.GetWindowSize(window, width, height));
    }

    TEST_FIXTURE(X11Fixture, WindowDestroyedByAnotherClient_FailsQuietly_BecomesACloseRequest)
    {
        if (!Ready())
            return;
        Display* const display = static_cast<Display*>(platform.GetNativeDisplay());
        Testing::ConsoleCapture console;
        // Gone on the server before the back end has read of it, as with
        // xdotool windowclose between two frames: what the player asks of it
        // until then fails, and is no X error of the player's. The player
        // either hears of it first (a close request) or lets the window go
        // before it does, while the errors are still on their way.
        Window released = 0;
        for (const bool hearsFirst : {true, false})
        {
            const ShellWindowId window = MakeWindow(200, 100, "destroyed from outside");
            WaitUntilManaged(window);
            const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
            XDestroyWindow(observer, xid);
            XSync(observer, False);
            CHECK(platform.SetWindowTitle(window, "gone"));
            if (hearsFirst)
            {
                int x = 0, y = 0;
                CHECK(!platform.GetWindowPosition(window, x, y));
                CHECK_EQUAL(-1, platform.GetWindowDisplay(window));
                CHECK(PumpUntil(kShellEventWindowCloseRequested, window));
                CHECK(!platform.GetWindowPosition(window, x, y));
            }
            platform.DestroyShellWindow(window);
            XSync(display, False); // whatever was still on its way has come
            CHECK_EQUAL(std::string::npos, console.Text().find("X error"));
            released = xid;
        }

        // A window the back end let go is no excuse: a request on it is a
        // fault of the caller's, and reported.
        XMapWindow(display, released);
        XSync(display, False);
        CHECK(console.Text().find("X error 3") != std::string::npos);
    }

    TEST_FIXTURE(X11Fixture, Keys_CarryTheLinuxCodeTheLayoutKeysymAndText_RepeatsToldApart)
    {
        if (!Ready())
            return;
        const ShellWindowId window = MakeWindow(200, 100, "keys");
        const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
        const KeyCode keycode = XKeysymToKeycode(observer, XK_a);
        CHECK(keycode != 0);
        XEvent key = {};
        key.xkey.type = KeyPress;
        key.xkey.window = xid;
        key.xkey.root = DefaultRootWindow(observer);
        key.xkey.keycode = keycode;
        key.xkey.same_screen = True;
        // Pressed twice without a release in between: the second is a repeat.
        XSendEvent(observer, xid, False, KeyPressMask, &key);
        XSendEvent(observer, xid, False, KeyPressMask, &key);
        key.xkey.type = KeyRelease;
        XSendEvent(observer, xid, False, KeyReleaseMask, &key);
        XFlush(observer);
        CHECK(PumpUntil(kShellEventKeyUp, window));
        std::vector<ShellEvent> keys, texts;
        for (const ShellEvent& event : seen)
        {
            if (event.type == kShellEventKeyDown || event.type == kShellEventKeyUp)
                keys.push_back(event);
            if (event.type == kShellEventText)
                texts.push_back(event);
        }
        CHECK_EQUAL(3u, keys.size());
        if (keys.size() == 3)
        {
            CHECK_EQUAL(static_cast<uint32_t>(keycode - 8), keys[0].scanCode);
            CHECK_EQUAL(static_cast<uint32_t>(XK_a), keys[0].keysym);
            CHECK_EQUAL(0, keys[0].keyCode); // the input layer's job
            CHECK(!keys[0].isRepeat);
            CHECK(keys[1].isRepeat);
            CHECK_EQUAL(kShellEventKeyUp, keys[2].type);
        }
        CHECK_EQUAL(2u, texts.size());
        if (!texts.empty())
            CHECK_EQUAL(std::string("a"), std::string(texts[0].text));
    }

    TEST_FIXTURE(X11Fixture, Displays_PrimaryFirst_WithModesAndPhysicalSize)
    {
        if (!Ready())
            return;
        CHECK(platform.GetDisplayCount() >= 1);
        ShellDisplayInfo primary;
        CHECK(platform.GetDisplayInfo(0, primary));
        CHECK(primary.primary);
        CHECK(primary.width > 0 && primary.height > 0);
        const int screen = DefaultScreen(observer);
        if (platform.GetDisplayCount() == 1)
        {
            CHECK_EQUAL(DisplayWidth(observer, screen), primary.width);
            CHECK_EQUAL(DisplayHeight(observer, screen), primary.height);
        }
        std::vector<ShellDisplayMode> modes;
        CHECK(platform.GetDisplayModes(0, modes));
        bool currentListed = false;
        for (const ShellDisplayMode& mode : modes)
            currentListed |= mode.width == primary.width && mode.height == primary.height;
        CHECK(currentListed);
        int widthMm = 0, heightMm = 0;
        CHECK(platform.GetDisplayPhysicalSize(0, widthMm, heightMm));
        CHECK(widthMm > 0);
        ShellDisplayInfo none;
        CHECK(!platform.GetDisplayInfo(platform.GetDisplayCount(), none));
        CHECK(!platform.GetDisplayModes(-1, modes));
        CHECK(modes.empty());
    }

    TEST_FIXTURE(X11Fixture, Clipboard_RoundTripsBetweenTwoConnections_SmallAndInPieces)
    {
        if (!Ready())
            return;
        const std::string texts[] = {"kavex clipboard \xe2\x82\xac", X11TestLargeText()};
        for (const std::string& text : texts)
        {
            // Another client owns it: we fetch.
            {
                X11ClipboardPeer peer(text);
                CHECK(peer.Owns());
                std::string fetched;
                CHECK(platform.GetClipboardText(fetched));
                CHECK_EQUAL(text.size(), fetched.size());
                CHECK(text == fetched);
            }
            // We own it: another client fetches, in pieces for the long one.
            CHECK(platform.SetClipboardText(text));
            std::string fetched;
            bool got = false;
            volatile int done = 0;
            std::thread reader(
                [&]
                {
                    X11ShellPlatform other;
                    if (other.Initialize())
                        got = other.GetClipboardText(fetched);
                    other.Shutdown();
                    Kavex::atomic_store_explicit(&done, 1, Kavex::memory_order_release);
                });
            // Serve while the reader waits.
            const uint64_t deadline = platform.GetMonotonicNanoseconds() + 5000000000ull;
            while (Kavex::atomic_load_explicit(&done, Kavex::memory_order_acquire) == 0 &&
                   platform.GetMonotonicNanoseconds() < deadline)
                PumpFor(20);
            reader.join();
            CHECK(got);
            CHECK_EQUAL(text.size(), fetched.size());
            CHECK(text == fetched);
            // Our own text comes back without a round trip.
            std::string own;
            CHECK(platform.GetClipboardText(own));
            CHECK(own == text);
        }
    }

    TEST_FIXTURE(X11Fixture, Fullscreen_CoversTheDisplay_ThroughTheWindowManagerOrAlone)
    {
        if (!Ready())
            return;
        // NativeTests.X11Shell runs this without a window manager (the
        // override-redirect fallback), NativeTests.X11ShellOpenbox under
        // openbox (EWMH full screen).
        const bool ewmh = platform.HasEwmhFullscreen();
        printf_console("X11ShellPlatform full screen through %s\n", ewmh ? "the window manager" : "the fallback");
        const ShellWindowId window = MakeWindow(320, 200, "full");
        WaitUntilManaged(window);
        ShellDisplayInfo display;
        CHECK(platform.GetDisplayInfo(0, display));
        CHECK(platform.SetWindowFullscreen(window, true));
        CHECK(platform.IsWindowFullscreen(window));
        if (ewmh)
        {
            ShellEvent resized;
            CHECK(PumpUntil(kShellEventWindowResized, window, &resized));
        }
        PumpFor(100);
        PumpUntilServerSize(window, display.width, display.height);
        int width = 0, height = 0;
        CHECK(ServerSize(window, width, height));
        CHECK_EQUAL(display.width, width);
        CHECK_EQUAL(display.height, height);
        // Our own request confirmed by the window manager is no change of its own.
        for (const ShellEvent& event : seen)
            CHECK(event.type != kShellEventWindowFullscreenChanged);

        CHECK(platform.SetWindowFullscreen(window, false));
        if (ewmh)
            PumpUntil(kShellEventWindowResized, window);
        PumpFor(100);
        PumpUntilServerSize(window, 320, 200);
        CHECK(ServerSize(window, width, height));
        CHECK_EQUAL(320, width);
        CHECK_EQUAL(200, height);
        CHECK(!platform.IsWindowFullscreen(window));
    }

    TEST_FIXTURE(X11Fixture, CursorsAndPointer_OnARealServer)
    {
        if (!Ready())
            return;
        const ShellWindowId window = MakeWindow(200, 200, "cursor");
        // A window manager places the window as it takes it over.
        WaitUntilManaged(window);
        std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00u);
        const ShellCursorId cursor = platform.CreateCursor(pixels.data(), 16, 16, 8, 8);
        CHECK(cursor != kDefaultShellCursor);
        CHECK(platform.CreateCursor(pixels.data(), 16, 16, 16, 0) == kDefaultShellCursor); // hot spot outside
        CHECK(platform.SetWindowCursor(window, cursor));
        CHECK(!platform.SetWindowCursor(window, cursor + 100));
        CHECK(platform.SetCursorVisible(window, false));
        CHECK(platform.SetCursorVisible(window, false)); // hidden once, shown once
        CHECK(platform.SetCursorVisible(window, true));
        int x = 0, y = 0, wx = 0, wy = 0;
        CHECK(platform.GetWindowPosition(window, wx, wy));
        CHECK(platform.WarpPointer(window, 50, 60));
        XSync(observer, False);
        CHECK(platform.GetPointerPosition(x, y));
        CHECK_EQUAL(wx + 50, x);
        CHECK_EQUAL(wy + 60, y);
        CHECK(platform.ConfinePointer(window, true));
        CHECK(platform.ConfinePointer(window, false));
        platform.DestroyCursor(cursor);
        CHECK(!platform.SetWindowCursor(window, cursor));
    }

    TEST_FIXTURE(X11Fixture, PointerMotion_ArrivesOnceWithTheWindowPosition)
    {
        if (!Ready())
            return;
        const ShellWindowId window = MakeWindow(300, 200, "motion");
        WaitUntilManaged(window);
        const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
        XWarpPointer(observer, None, xid, 0, 0, 0, 0, 40, 30);
        XFlush(observer);
        PumpFor(100);
        XWarpPointer(observer, None, xid, 0, 0, 0, 0, 120, 90);
        XFlush(observer);
        ShellEvent moved;
        bool found = false;
        const uint64_t deadline = platform.GetMonotonicNanoseconds() + kX11TestPumpMilliseconds * 1000000ull;
        while (!found && platform.GetMonotonicNanoseconds() < deadline)
        {
            seen.clear();
            PumpFor(50);
            for (const ShellEvent& event : seen)
                if (event.type == kShellEventMouseMoved && event.window == window && event.x == 120.0f &&
                    event.y == 90.0f)
                {
                    moved = event;
                    found = true;
                }
        }
        CHECK(found);
        // Positions are the window's; with XInput2 a position update carries
        // no delta (raw device motion comes on its own), without it the
        // delta is the change of position.
        if (found && !platform.UsesXInput2())
            CHECK_EQUAL(80.0f, moved.deltaX);
        int positions = 0;
        for (const ShellEvent& event : seen)
            positions += event.type == kShellEventMouseMoved && event.x == 120.0f && event.y == 90.0f &&
                         event.deltaX == moved.deltaX;
        CHECK(positions <= 1); // core and XInput2 motion are not both reported
    }

    TEST_FIXTURE(X11Fixture, Focus_InAndOut_ActivatesAndDeactivates)
    {
        if (!Ready())
            return;
        if (platform.HasEwmhFullscreen())
        {
            // A window manager hands the focus back as it sees fit.
            printf_console("X11ShellPlatform focus not checked: a window manager owns the focus\n");
            return;
        }
        const ShellWindowId window = MakeWindow(200, 150, "focus");
        PumpFor(50);
        const Window xid = static_cast<Window>(platform.GetNativeWindow(window));
        XSetInputFocus(observer, xid, RevertToPointerRoot, CurrentTime);
        XFlush(observer);
        CHECK(PumpUntil(kShellEventActivated, window));
        XSetInputFocus(observer, DefaultRootWindow(observer), RevertToPointerRoot, CurrentTime);
        XFlush(observer);
        CHECK(PumpUntil(kShellEventDeactivated, window));
    }
}
