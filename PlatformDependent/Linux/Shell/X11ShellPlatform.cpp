#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
const long kX11MotifHintsDecorations = 1L << 1;
const int kX11MapWaitMilliseconds = 1000;
const int kX11OpenAttempts = 3;
const useconds_t kX11OpenRetryMicroseconds = 50000;

// The back ends with a connection open: the error handler is the process's
// one, and it asks the back end of the failing connection about the error.
Mutex& X11ShellsLock()
{
    static Mutex mutex;
    return mutex;
}

std::vector<X11ShellPlatform::Impl*>& X11Shells()
{
    static std::vector<X11ShellPlatform::Impl*> shells;
    return shells;
}

void RegisterX11Shell(X11ShellPlatform::Impl* impl)
{
    Mutex::AutoLock lock(X11ShellsLock());
    X11Shells().push_back(impl);
}

void UnregisterX11Shell(X11ShellPlatform::Impl* impl)
{
    Mutex::AutoLock lock(X11ShellsLock());
    std::vector<X11ShellPlatform::Impl*>& shells = X11Shells();
    shells.erase(std::remove(shells.begin(), shells.end(), impl), shells.end());
}

// Whether the error names a window of ours that another client destroyed.
// Any client may destroy any window at any time (xdotool windowclose, a
// killed frame), and requests sent before its DestroyNotify was read fail:
// the window is gone, the DestroyNotify ahead of the error turns that into
// a close request, and nothing is wrong with the player. The shell destroys
// its windows only as it lets them go, so a window it still holds cannot
// have been destroyed by the shell itself; anything else stays an error.
bool X11ErrorNamesVanishedWindow(Display* display, const XErrorEvent& error)
{
    if (error.error_code != BadWindow && error.error_code != BadDrawable)
        return false;
    Mutex::AutoLock lock(X11ShellsLock());
    for (const X11ShellPlatform::Impl* impl : X11Shells())
    {
        // Errors are read on the thread that drives the connection, the one
        // that owns the shell's windows.
        if (impl->display != display)
            continue;
        for (const auto& entry : impl->windows)
            if (entry.second.xid == error.resourceid)
                return true;
    }
    return false;
}

int X11ErrorHandler(Display* display, XErrorEvent* error)
{
    if (X11ErrorNamesVanishedWindow(display, *error))
        return 0;
    // The default handler ends the process; a window of another client that
    // vanished mid-transfer, or a refused grab, is no reason to.
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text) - 1);
    printf_console("X11 shell: X error %d (%s), request %d.%d\n", error->error_code, text, error->request_code,
                   error->minor_code);
    return 0;
}

// Decodes one UTF-8 sequence at `text` (of `length` bytes); its length,
// 0 when it is not a whole valid sequence.

// Selects one XInput2 event of the master devices on `window`.
void SelectXInput2Event(Display* display, Window window, int event)
{
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask eventMask;
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof(mask);
    eventMask.mask = mask;
    XISetMask(mask, event);
    XISelectEvents(display, window, &eventMask, 1);
}
} // namespace

// ---------------------------------------------------------------------------
// Set-up

X11ShellPlatform::X11ShellPlatform() : m_Impl(nullptr) {}

X11ShellPlatform::~X11ShellPlatform()
{
    Shutdown();
}

bool X11ShellPlatform::Initialize()
{
    AssertMsg(m_Impl == nullptr, "The X11 shell is initialised once");
    const char* name = getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0')
    {
        printf_console("X11 shell: no display to open (DISPLAY is not set)\n");
        return false;
    }
    // A connect interrupted by a signal (or met while the server is still
    // busy with another client's arrival) fails at once with no reason
    // given: a few quick retries before the display counts as gone.
    Display* display = nullptr;
    for (int attempt = 0; attempt < kX11OpenAttempts && display == nullptr; ++attempt)
    {
        if (attempt > 0)
            usleep(kX11OpenRetryMicroseconds);
        display = XOpenDisplay(nullptr);
    }
    if (display == nullptr)
    {
        printf_console("X11 shell: cannot open the display \"%s\"\n", name);
        return false;
    }
    if (!m_Source.Open("X11 shell"))
    {
        XCloseDisplay(display);
        return false;
    }
    XSetErrorHandler(X11ErrorHandler);

    m_Impl = KAVEX_NEW(Impl, kMemDefault)(*this);
    Impl& impl = *m_Impl;
    impl.display = display;
    impl.screen = DefaultScreen(display);
    impl.root = RootWindow(display, impl.screen);
    RegisterX11Shell(m_Impl);

    struct
    {
        Atom* atom;
        const char* name;
    } atoms[] = {
        {&impl.wmProtocols, "WM_PROTOCOLS"},
        {&impl.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&impl.netWmState, "_NET_WM_STATE"},
        {&impl.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&impl.netWmName, "_NET_WM_NAME"},
        {&impl.utf8String, "UTF8_STRING"},
        {&impl.clipboard, "CLIPBOARD"},
        {&impl.targets, "TARGETS"},
        {&impl.incr, "INCR"},
        {&impl.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&impl.netSupported, "_NET_SUPPORTED"},
        {&impl.transferProperty, "KAVEX_SELECTION"},
        {&impl.motifWmHints, "_MOTIF_WM_HINTS"},
        {&impl.atomAtom, "ATOM"},
    };
    for (auto& entry : atoms)
        *entry.atom = XInternAtom(display, entry.name, False);

    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof(attributes));
    attributes.event_mask = PropertyChangeMask;
    impl.helper =
        XCreateWindow(display, impl.root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);

    int errorBase = 0;
    impl.hasRandR = XRRQueryExtension(display, &impl.randrEventBase, &errorBase) != 0;
    if (impl.hasRandR)
        XRRSelectInput(display, impl.root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    impl.ReadDisplays();

    int fixesEvent = 0, fixesError = 0;
    impl.hasXFixes = XFixesQueryExtension(display, &fixesEvent, &fixesError) != 0;

    impl.SetupXInput2();
    impl.SetupKeyboard();
    impl.SetupInputMethod();
    XFlush(display);
    return true;
}

void X11ShellPlatform::Shutdown()
{
    if (m_Impl != nullptr)
    {
        Impl& impl = *m_Impl;
        std::vector<ShellWindowId> open;
        for (const auto& entry : impl.windows)
            open.push_back(entry.first);
        for (ShellWindowId id : open)
            DestroyShellWindow(id);
        for (const auto& entry : impl.cursors)
            XFreeCursor(impl.display, entry.second);
        if (impl.emptyCursor != 0)
            XFreeCursor(impl.display, impl.emptyCursor);
        if (impl.inputMethod != nullptr)
            XCloseIM(impl.inputMethod);
        if (impl.xkbState != nullptr)
            xkb_state_unref(impl.xkbState);
        if (impl.xkbKeymap != nullptr)
            xkb_keymap_unref(impl.xkbKeymap);
        if (impl.xkbContext != nullptr)
            xkb_context_unref(impl.xkbContext);
        if (impl.helper != 0)
            XDestroyWindow(impl.display, impl.helper);
        XCloseDisplay(impl.display);
        UnregisterX11Shell(m_Impl);
        KAVEX_DELETE(m_Impl, kMemDefault);
        m_Impl = nullptr;
    }
    m_Source.Close();
}

void X11ShellPlatform::Impl::SetupXInput2()
{
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error))
    {
        xiOpcode = -1;
        return;
    }
    int major = 2, minor = 1;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
    {
        // Smooth scrolling came with 2.1; core events do without it.
        xiOpcode = -1;
        return;
    }
    SelectXInput2Event(display, root, XI_RawMotion);
    ReadScrollValuators();
}

void X11ShellPlatform::Impl::ReadScrollValuators()
{
    scrollValuators.clear();
    smoothScroll = false;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
    {
        std::vector<X11ScrollValuator> valuators;
        for (int c = 0; c < devices[i].num_classes; ++c)
        {
            if (devices[i].classes[c]->type != XIScrollClass)
                continue;
            const XIScrollClassInfo* scroll = reinterpret_cast<const XIScrollClassInfo*>(devices[i].classes[c]);
            X11ScrollValuator valuator;
            valuator.number = scroll->number;
            valuator.vertical = scroll->scroll_type == XIScrollTypeVertical;
            valuator.increment = scroll->increment != 0.0 ? scroll->increment : 1.0;
            valuators.push_back(valuator);
        }
        if (!valuators.empty())
        {
            scrollValuators[devices[i].deviceid] = valuators;
            smoothScroll = true;
        }
    }
    if (devices != nullptr)
        XIFreeDeviceInfo(devices);
}

void X11ShellPlatform::Impl::SelectXInput2(Window window)
{
    if (xiOpcode < 0)
        return;
    // Motion with its scroll valuators; buttons, keys, crossing and focus
    // stay core events.
    SelectXInput2Event(display, window, XI_Motion);
}

// ---------------------------------------------------------------------------
// Windows

bool X11ShellPlatform::Impl::HasEwmhFullscreen() const
{
    // A window manager proves itself with a check window that names itself.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window check = 0;
    if (XGetWindowProperty(display, root, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        check = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    if (check == 0)
        return false;
    data = nullptr;
    bool alive = false;
    if (XGetWindowProperty(display, check, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        alive = static_cast<Window>(*reinterpret_cast<unsigned long*>(data)) == check;
    if (data != nullptr)
        XFree(data);
    if (!alive)
        return false;
    data = nullptr;
    bool supported = false;
    if (XGetWindowProperty(display, root, netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
    {
        const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !supported; ++i)
            supported = static_cast<Atom>(atoms[i]) == netWmStateFullscreen;
    }
    if (data != nullptr)
        XFree(data);
    return supported;
}

bool X11ShellPlatform::HasEwmhFullscreen() const
{
    return m_Impl != nullptr && m_Impl->HasEwmhFullscreen();
}

bool X11ShellPlatform::UsesXInput2() const
{
    return m_Impl != nullptr && m_Impl->xiOpcode >= 0;
}

void* X11ShellPlatform::GetNativeDisplay() const
{
    return m_Impl != nullptr ? m_Impl->display : nullptr;
}

bool X11ShellPlatform::Impl::ReadWmFullscreen(Window xid) const
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool fullscreen = false;
    if (XGetWindowProperty(display, xid, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32)
    {
        const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !fullscreen; ++i)
            fullscreen = static_cast<Atom>(atoms[i]) == netWmStateFullscreen;
    }
    if (data != nullptr)
        XFree(data);
    return fullscreen;
}

void X11ShellPlatform::Impl::SendNetWmState(const X11ShellWindow& window, bool add, Atom state)
{
    XEvent message;
    memset(&message, 0, sizeof(message));
    message.xclient.type = ClientMessage;
    message.xclient.window = window.xid;
    message.xclient.message_type = netWmState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = add ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
    message.xclient.data.l[1] = static_cast<long>(state);
    message.xclient.data.l[2] = 0;
    message.xclient.data.l[3] = 1; // a normal application
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void X11ShellPlatform::Impl::ApplyNormalHints(const X11ShellWindow& window)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    hints->flags = PSize;
    hints->width = window.windowedWidth;
    hints->height = window.windowedHeight;
    if (!window.resizable && !window.fullscreen)
    {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = window.windowedWidth;
        hints->min_height = hints->max_height = window.windowedHeight;
    }
    XSetWMNormalHints(display, window.xid, hints);
    XFree(hints);
}

bool X11ShellPlatform::Impl::RootPosition(Window xid, int& x, int& y) const
{
    Window child = 0;
    return XTranslateCoordinates(display, xid, root, 0, 0, &x, &y, &child) != 0;
}

int X11ShellPlatform::Impl::DisplayOfRect(int x, int y, int width, int height) const
{
    int best = -1;
    long bestArea = 0;
    for (size_t i = 0; i < displays.size(); ++i)
    {
        const ShellDisplayInfo& d = displays[i].info;
        const long w = std::min(x + width, d.x + d.width) - std::max(x, d.x);
        const long h = std::min(y + height, d.y + d.height) - std::max(y, d.y);
        const long area = w > 0 && h > 0 ? w * h : 0;
        if (area > bestArea)
        {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

void X11ShellPlatform::Impl::SetFallbackFullscreen(X11ShellWindow& window, bool fullscreen)
{
    if (window.fallbackFullscreen == fullscreen)
        return;
    XEvent event;
    XUnmapWindow(display, window.xid);
    WaitForWindowEvent(window.xid, UnmapNotify, kX11MapWaitMilliseconds, event);
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof(attributes));
    if (fullscreen)
    {
        int x = 0, y = 0;
        RootPosition(window.xid, x, y);
        window.savedX = x;
        window.savedY = y;
        window.savedWidth = window.windowedWidth;
        window.savedHeight = window.windowedHeight;
        int index = DisplayOfRect(x, y, window.width, window.height);
        ShellDisplayInfo bounds;
        if (index >= 0)
            bounds = displays[static_cast<size_t>(index)].info;
        else
        {
            bounds.width = DisplayWidth(display, screen);
            bounds.height = DisplayHeight(display, screen);
        }
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window.xid, CWOverrideRedirect, &attributes);
        XMoveResizeWindow(display, window.xid, bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                          static_cast<unsigned>(bounds.height));
    }
    else
    {
        attributes.override_redirect = False;
        XChangeWindowAttributes(display, window.xid, CWOverrideRedirect, &attributes);
        window.requestedWidth = window.savedWidth;
        window.requestedHeight = window.savedHeight;
        XMoveResizeWindow(display, window.xid, window.savedX, window.savedY, static_cast<unsigned>(window.savedWidth),
                          static_cast<unsigned>(window.savedHeight));
    }
    window.fallbackFullscreen = fullscreen;
    XMapRaised(display, window.xid);
    if (WaitForWindowEvent(window.xid, MapNotify, kX11MapWaitMilliseconds, event) && fullscreen)
        XSetInputFocus(display, window.xid, RevertToParent, CurrentTime);
}

ShellWindowId X11ShellPlatform::CreateShellWindow(const ShellWindowDesc& desc)
{
    if (m_Impl == nullptr || desc.width <= 0 || desc.height <= 0)
        return kInvalidShellWindow;
    Impl& impl = *m_Impl;
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof(attributes));
    attributes.background_pixel = BlackPixel(impl.display, impl.screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask |
                            PropertyChangeMask | ExposureMask;
    const Window xid = XCreateWindow(impl.display, impl.root, 0, 0, static_cast<unsigned>(desc.width),
                                     static_cast<unsigned>(desc.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWBackPixel | CWEventMask, &attributes);
    if (xid == 0)
        return kInvalidShellWindow;

    const ShellWindowId id = impl.nextWindow++;
    X11ShellWindow& window = impl.windows[id];
    window.xid = xid;
    window.width = window.serverWidth = window.requestedWidth = window.windowedWidth = desc.width;
    window.height = window.serverHeight = window.requestedHeight = window.windowedHeight = desc.height;
    window.borderless = desc.borderless;
    window.fullscreen = desc.fullscreen;

    XSetWMProtocols(impl.display, xid, &impl.wmDeleteWindow, 1);
    XClassHint* classHint = XAllocClassHint();
    if (classHint != nullptr)
    {
        char name[] = "kavex-player";
        char className[] = "KavexPlayer";
        classHint->res_name = name;
        classHint->res_class = className;
        XSetClassHint(impl.display, xid, classHint);
        XFree(classHint);
    }
    SetWindowTitle(id, desc.title != nullptr ? desc.title : "");
    impl.ApplyNormalHints(window);
    if (desc.borderless)
    {
        const long hints[5] = {kX11MotifHintsDecorations, 0, 0, 0, 0};
        XChangeProperty(impl.display, xid, impl.motifWmHints, impl.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
    }
    impl.SelectXInput2(xid);

    const bool ewmh = impl.HasEwmhFullscreen();
    if (desc.fullscreen && ewmh)
    {
        // The initial state, read by the window manager when it maps it.
        const long state = static_cast<long>(impl.netWmStateFullscreen);
        XChangeProperty(impl.display, xid, impl.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
        window.wmFullscreen = true;
    }
    XMapRaised(impl.display, xid);
    // Mapped before anything draws into it or grabs with it.
    XEvent mapped;
    impl.WaitForWindowEvent(xid, MapNotify, kX11MapWaitMilliseconds, mapped);
    if (desc.fullscreen && !ewmh)
        impl.SetFallbackFullscreen(window, true);
    int x = 0, y = 0;
    if (impl.RootPosition(xid, x, y))
        window.display = impl.DisplayOfRect(x, y, window.width, window.height);
    XFlush(impl.display);
    return id;
}

void X11ShellPlatform::DestroyShellWindow(ShellWindowId id)
{
    if (m_Impl == nullptr)
        return;
    Impl& impl = *m_Impl;
    X11ShellWindow* window = impl.Find(id);
    if (window == nullptr)
        return;
    if (impl.confinedWindow == id)
    {
        XUngrabPointer(impl.display, CurrentTime);
        impl.confinedWindow = kInvalidShellWindow;
    }
    if (window->cursorHidden && impl.hasXFixes && !window->destroyed)
        XFixesShowCursor(impl.display, window->xid);
    impl.CloseInputContext(*window);
    if (!window->destroyed)
        XDestroyWindow(impl.display, window->xid);
    // Requests already sent on it (ours, or the destroy itself, when another
    // client destroyed it first) answer while the window is still held, so
    // that their errors are known for what they are.
    XSync(impl.display, False);
    if (impl.focusWindow == id)
        impl.focusWindow = kInvalidShellWindow;
    if (impl.pointerWindow == id)
        impl.pointerWindow = kInvalidShellWindow;
    impl.windows.erase(id);
}

bool X11ShellPlatform::GetWindowSize(ShellWindowId id, int& width, int& height) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr)
        return false;
    width = window->width;
    height = window->height;
    return true;
}

bool X11ShellPlatform::SetWindowSize(ShellWindowId id, int width, int height)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr || width <= 0 || height <= 0)
        return false;
    // Recorded at once, so that the server's confirmation is no resize news.
    window->width = window->requestedWidth = width;
    window->height = window->requestedHeight = height;
    if (!window->fullscreen)
    {
        window->windowedWidth = width;
        window->windowedHeight = height;
    }
    m_Impl->ApplyNormalHints(*window);
    XResizeWindow(m_Impl->display, window->xid, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::SetWindowFullscreen(ShellWindowId id, bool fullscreen)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr)
        return false;
    Impl& impl = *m_Impl;
    window->fullscreen = fullscreen;
    impl.ApplyNormalHints(*window); // a fixed size would keep the window manager from growing it
    if (impl.HasEwmhFullscreen() && !window->fallbackFullscreen)
        impl.SendNetWmState(*window, fullscreen, impl.netWmStateFullscreen);
    else
        impl.SetFallbackFullscreen(*window, fullscreen);
    XFlush(impl.display);
    return true;
}

bool X11ShellPlatform::IsWindowFullscreen(ShellWindowId id) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    return window != nullptr && window->fullscreen;
}

bool X11ShellPlatform::SetWindowTitle(ShellWindowId id, const char* title)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr || title == nullptr)
        return false;
    Impl& impl = *m_Impl;
    XChangeProperty(impl.display, window->xid, impl.netWmName, impl.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
    // The ICCCM name too, for window managers and tools that read only it.
    XStoreName(impl.display, window->xid, title);
    XFlush(impl.display);
    return true;
}

bool X11ShellPlatform::SetWindowResizable(ShellWindowId id, bool resizable)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr)
        return false;
    window->resizable = resizable;
    m_Impl->ApplyNormalHints(*window);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::GetWindowPosition(ShellWindowId id, int& x, int& y) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    return window != nullptr && m_Impl->RootPosition(window->xid, x, y);
}

bool X11ShellPlatform::SetWindowPosition(ShellWindowId id, int x, int y)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr)
        return false;
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr)
    {
        // Asked for by the program: window managers then leave it there.
        long supplied = 0;
        XGetWMNormalHints(m_Impl->display, window->xid, hints, &supplied);
        hints->flags |= PPosition | USPosition;
        hints->x = x;
        hints->y = y;
        XSetWMNormalHints(m_Impl->display, window->xid, hints);
        XFree(hints);
    }
    XMoveWindow(m_Impl->display, window->xid, x, y);
    XFlush(m_Impl->display);
    return true;
}

int X11ShellPlatform::GetWindowDisplay(ShellWindowId id) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    int x = 0, y = 0;
    if (window == nullptr || !m_Impl->RootPosition(window->xid, x, y))
        return -1;
    return m_Impl->DisplayOfRect(x, y, window->width, window->height);
}

uint64_t X11ShellPlatform::GetNativeWindow(ShellWindowId id) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    return window != nullptr ? static_cast<uint64_t>(window->xid) : 0;
}
