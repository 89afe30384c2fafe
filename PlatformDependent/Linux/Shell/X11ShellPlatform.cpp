#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <X11/Xlib-xcb.h>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
const long kX11MotifHintsDecorations = 1L << 1;
const int kX11MapWaitMilliseconds = 1000;
// Wheel clicks of the core scroll buttons: 4 up, 5 down, 6 left, 7 right.
const int kX11FirstWheelButton = 4;
const int kX11LastWheelButton = 7;

int X11ErrorHandler(Display* display, XErrorEvent* error)
{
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
size_t X11Utf8SequenceLength(const unsigned char* text, size_t length)
{
    if (length == 0)
        return 0;
    const unsigned char lead = text[0];
    size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (need == 0 || need > length)
        return 0;
    for (size_t i = 1; i < need; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    return need;
}

void X11AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::vector<uint32_t> X11DecodeUtf8(const char* text, size_t length)
{
    std::vector<uint32_t> out;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < length)
    {
        const size_t n = X11Utf8SequenceLength(bytes + at, length - at);
        if (n == 0)
        {
            ++at;
            continue;
        }
        uint32_t cp = n == 1 ? bytes[at] : n == 2 ? bytes[at] & 0x1F : n == 3 ? bytes[at] & 0x0F : bytes[at] & 0x07;
        for (size_t i = 1; i < n; ++i)
            cp = (cp << 6) | (bytes[at + i] & 0x3F);
        out.push_back(cp);
        at += n;
    }
    return out;
}

// Pre-edit callbacks of the input method; client data is the Impl.
Bool X11PreeditStart(XIC, XPointer, XPointer)
{
    return -1; // no limit on the pre-edit length
}

// Xlib calls them as XICProc; the return value of all but the start is unused.
Bool X11PreeditDone(XIC, XPointer data, XPointer);
Bool X11PreeditDraw(XIC, XPointer data, XPointer call);
Bool X11PreeditCaret(XIC, XPointer, XPointer)
{
    return True;
}
} // namespace

uint32_t X11ModifiersFromState(unsigned state)
{
    uint32_t modifiers = 0;
    if ((state & ShiftMask) != 0)
        modifiers |= kShellModifierShift;
    if ((state & ControlMask) != 0)
        modifiers |= kShellModifierControl;
    if ((state & Mod1Mask) != 0)
        modifiers |= kShellModifierAlt;
    if ((state & Mod4Mask) != 0)
        modifiers |= kShellModifierCommand;
    return modifiers;
}

namespace
{
void X11CompositionChanged(X11ShellPlatform::Impl& impl)
{
    ShellEvent event;
    event.type = kShellEventCompositionChanged;
    event.window = impl.focusWindow;
    impl.Push(event);
}

Bool X11PreeditDone(XIC, XPointer data, XPointer)
{
    X11ShellPlatform::Impl& impl = *reinterpret_cast<X11ShellPlatform::Impl*>(data);
    if (impl.composition.empty())
        return True;
    impl.composition.clear();
    X11CompositionChanged(impl);
    return True;
}

Bool X11PreeditDraw(XIC, XPointer data, XPointer call)
{
    X11ShellPlatform::Impl& impl = *reinterpret_cast<X11ShellPlatform::Impl*>(data);
    const XIMPreeditDrawCallbackStruct& draw = *reinterpret_cast<XIMPreeditDrawCallbackStruct*>(call);
    // The change replaces chg_length characters at chg_first; both come
    // from the input method, so they are held to the text there is.
    const size_t size = impl.composition.size();
    const size_t first = std::min(static_cast<size_t>(std::max(draw.chg_first, 0)), size);
    const size_t length = std::min(static_cast<size_t>(std::max(draw.chg_length, 0)), size - first);
    std::vector<uint32_t> inserted;
    if (draw.text != nullptr)
    {
        if (draw.text->encoding_is_wchar)
        {
            if (draw.text->string.wide_char != nullptr)
                for (unsigned short i = 0; i < draw.text->length; ++i)
                    inserted.push_back(static_cast<uint32_t>(draw.text->string.wide_char[i]));
        }
        else if (draw.text->string.multi_byte != nullptr)
        {
            inserted = X11DecodeUtf8(draw.text->string.multi_byte, strlen(draw.text->string.multi_byte));
        }
    }
    impl.composition.erase(impl.composition.begin() + first, impl.composition.begin() + first + length);
    impl.composition.insert(impl.composition.begin() + first, inserted.begin(), inserted.end());
    X11CompositionChanged(impl);
    return True;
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
    Display* display = XOpenDisplay(nullptr);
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
    impl.helper = XCreateWindow(display, impl.root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                                &attributes);

    int errorBase = 0;
    impl.hasRandR = XRRQueryExtension(display, &impl.randrEventBase, &errorBase) != 0;
    if (impl.hasRandR)
        XRRSelectInput(display, impl.root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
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
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask eventMask;
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof(mask);
    eventMask.mask = mask;
    XISetMask(mask, XI_RawMotion);
    XISelectEvents(display, root, &eventMask, 1);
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
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask eventMask;
    eventMask.deviceid = XIAllMasterDevices;
    eventMask.mask_len = sizeof(mask);
    eventMask.mask = mask;
    // Motion with its scroll valuators; buttons, keys, crossing and focus
    // stay core events.
    XISetMask(mask, XI_Motion);
    XISelectEvents(display, window, &eventMask, 1);
}

void X11ShellPlatform::Impl::SetupKeyboard()
{
    Bool supported = False;
    detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &xkbEventBase, &error, &major, &minor))
        XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask);
    xcb_connection_t* connection = XGetXCBConnection(display);
    uint16_t xkbMajor = 0, xkbMinor = 0;
    uint8_t baseEvent = 0, baseError = 0;
    if (connection == nullptr ||
        !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &xkbMajor, &xkbMinor, &baseEvent,
                                     &baseError))
    {
        printf_console("X11 shell: no XKB keymap; keys use the core keyboard mapping\n");
        return;
    }
    xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkbDevice = xkb_x11_get_core_keyboard_device_id(connection);
    ReloadKeymap();
}

void X11ShellPlatform::Impl::ReloadKeymap()
{
    if (xkbContext == nullptr || xkbDevice < 0)
        return;
    xcb_connection_t* connection = XGetXCBConnection(display);
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(xkbContext, connection, xkbDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap != nullptr ? xkb_x11_state_new_from_device(keymap, connection, xkbDevice) : nullptr;
    if (state == nullptr)
    {
        if (keymap != nullptr)
            xkb_keymap_unref(keymap);
        return;
    }
    if (xkbState != nullptr)
        xkb_state_unref(xkbState);
    if (xkbKeymap != nullptr)
        xkb_keymap_unref(xkbKeymap);
    xkbKeymap = keymap;
    xkbState = state;
}

uint32_t X11ShellPlatform::Impl::LayoutKeysym(unsigned keycode) const
{
    if (xkbKeymap != nullptr && xkbState != nullptr)
    {
        const xkb_layout_index_t layout = xkb_state_key_get_layout(xkbState, keycode);
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(
            xkbKeymap, keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
        return count > 0 ? syms[0] : 0;
    }
    return static_cast<uint32_t>(XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0));
}

void X11ShellPlatform::Impl::SetupInputMethod()
{
    XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (inputMethod == nullptr)
        return;
    XIMStyles* styles = nullptr;
    if (XGetIMValues(inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr)
    {
        XCloseIM(inputMethod);
        inputMethod = nullptr;
        return;
    }
    // The composition drawn by the player where it can be, else by the
    // input method itself.
    const XIMStyle preferred[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditNothing | XIMStatusNothing};
    for (XIMStyle style : preferred)
        for (unsigned short i = 0; i < styles->count_styles && inputStyle == 0; ++i)
            if (styles->supported_styles[i] == style)
                inputStyle = style;
    XFree(styles);
    if (inputStyle == 0)
    {
        XCloseIM(inputMethod);
        inputMethod = nullptr;
    }
}

void X11ShellPlatform::Impl::CloseInputContext(X11ShellWindow& window)
{
    if (window.inputContext == nullptr)
        return;
    XUnsetICFocus(window.inputContext);
    XDestroyIC(window.inputContext);
    window.inputContext = nullptr;
    if (!composition.empty())
    {
        composition.clear();
        X11CompositionChanged(*this);
    }
}

// ---------------------------------------------------------------------------
// Clock, timer and pump

uint64_t X11ShellPlatform::GetMonotonicNanoseconds() const
{
    return ShellTimerSignalSource::GetMonotonicNanoseconds();
}

void X11ShellPlatform::ArmFrameTimer(uint64_t deadlineNanoseconds)
{
    m_Source.ArmTimer(deadlineNanoseconds);
}

void X11ShellPlatform::DisarmFrameTimer()
{
    m_Source.DisarmTimer();
}

bool X11ShellPlatform::WaitForEvent(ShellEvent& event)
{
    if (m_Impl == nullptr)
        return false;
    Impl& impl = *m_Impl;
    for (;;)
    {
        impl.Drain();
        if (!impl.queue.empty())
        {
            event = impl.queue.front();
            impl.queue.pop_front();
            return true;
        }
        XFlush(impl.display);
        const ShellTimerSignalSource::PollResult result =
            m_Source.Poll(event, ConnectionNumber(impl.display), -1);
        if (result == ShellTimerSignalSource::kPollEvent)
            return true;
        if (result == ShellTimerSignalSource::kPollFailed)
            return false;
    }
}

bool X11ShellPlatform::PollEvent(ShellEvent& event)
{
    if (m_Impl == nullptr)
        return false;
    Impl& impl = *m_Impl;
    impl.Drain();
    if (!impl.queue.empty())
    {
        event = impl.queue.front();
        impl.queue.pop_front();
        return true;
    }
    XFlush(impl.display);
    return m_Source.Poll(event, -1, 0) == ShellTimerSignalSource::kPollEvent;
}

void X11ShellPlatform::Impl::Drain()
{
    // XPending reads what the socket holds; events are translated in the
    // order the server sent them.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        Process(event);
    }
}

void X11ShellPlatform::Impl::Push(ShellEvent event)
{
    if (event.timeNanoseconds == 0)
        event.timeNanoseconds = ShellTimerSignalSource::GetMonotonicNanoseconds();
    queue.push_back(event);
}

void X11ShellPlatform::Impl::PushText(const char* utf8, size_t length, ShellWindowId window, uint32_t modifiers)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8);
    size_t at = 0;
    while (at < length)
    {
        const size_t n = X11Utf8SequenceLength(bytes + at, length - at);
        if (n == 0)
        {
            ++at; // not UTF-8: dropped rather than handed on broken
            continue;
        }
        ShellEvent event;
        event.type = kShellEventText;
        event.window = window;
        event.modifiers = modifiers;
        memcpy(event.text, utf8 + at, n);
        Push(event);
        at += n;
    }
}

X11ShellWindow* X11ShellPlatform::Impl::FindByXid(Window xid, ShellWindowId* id)
{
    for (auto& entry : windows)
        if (entry.second.xid == xid)
        {
            if (id != nullptr)
                *id = entry.first;
            return &entry.second;
        }
    return nullptr;
}

X11ShellWindow* X11ShellPlatform::Impl::Find(ShellWindowId id)
{
    auto found = windows.find(id);
    return found != windows.end() ? &found->second : nullptr;
}

const X11ShellWindow* X11ShellPlatform::Impl::Find(ShellWindowId id) const
{
    auto found = windows.find(id);
    return found != windows.end() ? &found->second : nullptr;
}

bool X11ShellPlatform::Impl::WaitForConnection(int milliseconds)
{
    XFlush(display);
    pollfd fd;
    fd.fd = ConnectionNumber(display);
    fd.events = POLLIN;
    fd.revents = 0;
    return poll(&fd, 1, milliseconds) > 0;
}

bool X11ShellPlatform::Impl::WaitForWindowEvent(Window xid, int type, int milliseconds, XEvent& event)
{
    const uint64_t deadline =
        ShellTimerSignalSource::GetMonotonicNanoseconds() + static_cast<uint64_t>(milliseconds) * 1000000ull;
    for (;;)
    {
        if (XCheckTypedWindowEvent(display, xid, type, &event))
            return true;
        const uint64_t now = ShellTimerSignalSource::GetMonotonicNanoseconds();
        if (now >= deadline)
            return false;
        WaitForConnection(static_cast<int>((deadline - now) / 1000000ull) + 1);
    }
}

void X11ShellPlatform::Impl::Process(XEvent& xevent)
{
    if (inputMethod != nullptr && XFilterEvent(&xevent, None))
        return;

    if (hasRandR && (xevent.type == randrEventBase + RRScreenChangeNotify || xevent.type == randrEventBase + RRNotify))
    {
        XRRUpdateConfiguration(&xevent);
        ReadDisplays();
        ShellEvent event;
        event.type = kShellEventDisplaysChanged;
        Push(event);
        return;
    }
    if (xkbEventBase != 0 && xevent.type == xkbEventBase)
    {
        const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(xevent);
        if (xkb.any.xkb_type == XkbStateNotify && xkbState != nullptr)
            xkb_state_update_mask(xkbState, xkb.state.base_mods, xkb.state.latched_mods, xkb.state.locked_mods,
                                  xkb.state.base_group, xkb.state.latched_group, xkb.state.locked_group);
        else if (xkb.any.xkb_type == XkbNewKeyboardNotify || xkb.any.xkb_type == XkbMapNotify)
        {
            XkbRefreshKeyboardMapping(const_cast<XkbMapNotifyEvent*>(&xkb.map));
            ReloadKeymap();
        }
        return;
    }
    if (xevent.type == GenericEvent && xiOpcode >= 0 && xevent.xcookie.extension == xiOpcode)
    {
        if (!XGetEventData(display, &xevent.xcookie))
            return;
        if (xevent.xcookie.evtype == XI_RawMotion)
        {
            const XIRawEvent& raw = *static_cast<XIRawEvent*>(xevent.xcookie.data);
            double delta[2] = {0.0, 0.0};
            const double* value = raw.raw_values;
            for (int axis = 0; axis < raw.valuators.mask_len * 8 && axis < 2; ++axis)
                if (XIMaskIsSet(raw.valuators.mask, axis))
                    delta[axis] = *value++;
            if ((delta[0] != 0.0 || delta[1] != 0.0) && focusWindow != kInvalidShellWindow)
            {
                ShellEvent event;
                event.type = kShellEventMouseMoved;
                event.window = focusWindow;
                event.x = pointerX;
                event.y = pointerY;
                event.deltaX = static_cast<float>(delta[0]);
                event.deltaY = static_cast<float>(delta[1]);
                Push(event);
            }
        }
        else if (xevent.xcookie.evtype == XI_Motion)
        {
            const XIDeviceEvent& motion = *static_cast<XIDeviceEvent*>(xevent.xcookie.data);
            ShellWindowId id = kInvalidShellWindow;
            if (FindByXid(motion.event, &id) != nullptr)
            {
                const uint32_t modifiers = X11ModifiersFromState(static_cast<unsigned>(motion.mods.effective));
                if (motion.event_x != pointerX || motion.event_y != pointerY || pointerWindow != id)
                {
                    pointerX = static_cast<float>(motion.event_x);
                    pointerY = static_cast<float>(motion.event_y);
                    pointerWindow = id;
                    ShellEvent event;
                    event.type = kShellEventMouseMoved;
                    event.window = id;
                    event.x = pointerX;
                    event.y = pointerY;
                    event.modifiers = modifiers;
                    Push(event);
                }
                auto device = scrollValuators.find(motion.sourceid);
                if (device != scrollValuators.end())
                {
                    double scrollX = 0.0, scrollY = 0.0;
                    const double* value = motion.valuators.values;
                    for (int axis = 0; axis < motion.valuators.mask_len * 8; ++axis)
                    {
                        if (!XIMaskIsSet(motion.valuators.mask, axis))
                            continue;
                        const double current = *value++;
                        for (X11ScrollValuator& valuator : device->second)
                        {
                            if (valuator.number != axis)
                                continue;
                            if (valuator.hasLast)
                            {
                                // Valuators grow downwards and rightwards; the
                                // shell's deltas are positive up and left.
                                const double clicks = -(current - valuator.last) / valuator.increment;
                                (valuator.vertical ? scrollY : scrollX) += clicks;
                            }
                            valuator.last = current;
                            valuator.hasLast = true;
                        }
                    }
                    if (scrollX != 0.0 || scrollY != 0.0)
                    {
                        ShellEvent event;
                        event.type = kShellEventScroll;
                        event.window = id;
                        event.x = pointerX;
                        event.y = pointerY;
                        event.deltaX = static_cast<float>(scrollX);
                        event.deltaY = static_cast<float>(scrollY);
                        event.modifiers = modifiers;
                        Push(event);
                    }
                }
            }
        }
        XFreeEventData(display, &xevent.xcookie);
        return;
    }

    if (xevent.type == SelectionRequest)
    {
        ServeSelectionRequest(xevent.xselectionrequest);
        return;
    }
    if (xevent.type == SelectionClear)
    {
        // A clear that we took the clipboard back after is stale: the owner
        // now is the word.
        if (xevent.xselectionclear.selection == clipboard && xevent.xselectionclear.window == helper &&
            XGetSelectionOwner(display, clipboard) != helper)
        {
            ownsClipboard = false;
            clipboardText.clear();
        }
        return;
    }
    if (xevent.type == PropertyNotify && xevent.xproperty.state == PropertyDelete && !outgoing.empty())
    {
        ContinueOutgoing(xevent.xproperty);
        return;
    }

    ShellWindowId id = kInvalidShellWindow;
    X11ShellWindow* window = FindByXid(xevent.xany.window, &id);
    if (window == nullptr)
        return;
    ShellEvent event;
    event.window = id;
    switch (xevent.type)
    {
        case ClientMessage:
            if (xevent.xclient.message_type == wmProtocols &&
                static_cast<Atom>(xevent.xclient.data.l[0]) == wmDeleteWindow)
            {
                event.type = kShellEventWindowCloseRequested;
                Push(event);
            }
            break;
        case ConfigureNotify:
        {
            const XConfigureEvent& configure = xevent.xconfigure;
            // Configures come late and in bursts (a window manager's own,
            // synthetic ones): only a size the server had not reported
            // before counts, and the one we asked for last is no news.
            if (configure.width != window->serverWidth || configure.height != window->serverHeight)
            {
                window->serverWidth = configure.width;
                window->serverHeight = configure.height;
                const bool asked =
                    configure.width == window->requestedWidth && configure.height == window->requestedHeight;
                if (!window->fullscreen && !window->wmFullscreen && !window->fallbackFullscreen)
                {
                    window->windowedWidth = configure.width;
                    window->windowedHeight = configure.height;
                }
                if (configure.width != window->width || configure.height != window->height)
                {
                    window->width = configure.width;
                    window->height = configure.height;
                    if (!asked)
                    {
                        event.type = kShellEventWindowResized;
                        event.width = configure.width;
                        event.height = configure.height;
                        Push(event);
                    }
                }
            }
            int x = 0, y = 0;
            if (RootPosition(window->xid, x, y))
            {
                const int onDisplay = DisplayOfRect(x, y, window->width, window->height);
                if (onDisplay >= 0 && onDisplay != window->display)
                {
                    const bool first = window->display < 0;
                    window->display = onDisplay;
                    if (!first)
                    {
                        ShellEvent moved;
                        moved.type = kShellEventWindowMovedToDisplay;
                        moved.window = id;
                        moved.displayIndex = onDisplay;
                        Push(moved);
                    }
                }
            }
            break;
        }
        case PropertyNotify:
            if (xevent.xproperty.atom == netWmState)
            {
                const bool now = ReadWmFullscreen(window->xid);
                if (now != window->wmFullscreen)
                {
                    window->wmFullscreen = now;
                    // Our own request confirmed is no news; the window
                    // manager's own change is.
                    if (now != window->fullscreen)
                    {
                        window->fullscreen = now;
                        event.type = kShellEventWindowFullscreenChanged;
                        event.fullscreen = now;
                        Push(event);
                    }
                }
            }
            break;
        case FocusIn:
        case FocusOut:
        {
            const XFocusChangeEvent& focus = xevent.xfocus;
            if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyInferior ||
                focus.detail == NotifyPointer)
                break;
            if (xevent.type == FocusIn)
            {
                const bool wasActive = focusWindow != kInvalidShellWindow;
                focusWindow = id;
                if (window->inputContext != nullptr && window->textInput)
                    XSetICFocus(window->inputContext);
                if (!wasActive)
                {
                    event.type = kShellEventActivated;
                    Push(event);
                }
            }
            else if (focusWindow == id)
            {
                focusWindow = kInvalidShellWindow;
                if (window->inputContext != nullptr)
                    XUnsetICFocus(window->inputContext);
                event.type = kShellEventDeactivated;
                Push(event);
            }
            break;
        }
        case EnterNotify:
        case LeaveNotify:
            if (xevent.xcrossing.mode != NotifyNormal && xevent.xcrossing.mode != NotifyUngrab)
                break;
            event.type = xevent.type == EnterNotify ? kShellEventMouseEntered : kShellEventMouseExited;
            event.x = static_cast<float>(xevent.xcrossing.x);
            event.y = static_cast<float>(xevent.xcrossing.y);
            event.modifiers = X11ModifiersFromState(xevent.xcrossing.state);
            if (xevent.type == EnterNotify)
            {
                pointerWindow = id;
                pointerX = event.x;
                pointerY = event.y;
            }
            else if (pointerWindow == id)
                pointerWindow = kInvalidShellWindow;
            Push(event);
            break;
        case MotionNotify:
            // Without XInput2 the core events carry motion: the delta is
            // the change of position.
            event.type = kShellEventMouseMoved;
            event.x = static_cast<float>(xevent.xmotion.x);
            event.y = static_cast<float>(xevent.xmotion.y);
            event.deltaX = pointerWindow == id ? event.x - pointerX : 0.0f;
            event.deltaY = pointerWindow == id ? event.y - pointerY : 0.0f;
            event.modifiers = X11ModifiersFromState(xevent.xmotion.state);
            pointerX = event.x;
            pointerY = event.y;
            pointerWindow = id;
            Push(event);
            break;
        case ButtonPress:
        case ButtonRelease:
        {
            const XButtonEvent& button = xevent.xbutton;
            event.x = static_cast<float>(button.x);
            event.y = static_cast<float>(button.y);
            event.modifiers = X11ModifiersFromState(button.state);
            if (static_cast<int>(button.button) >= kX11FirstWheelButton &&
                static_cast<int>(button.button) <= kX11LastWheelButton)
            {
                // Wheel clicks; with XInput2 the smooth valuators report them.
                if (xevent.type == ButtonPress && !smoothScroll)
                {
                    event.type = kShellEventScroll;
                    event.deltaY = button.button == 4 ? 1.0f : button.button == 5 ? -1.0f : 0.0f;
                    event.deltaX = button.button == 6 ? 1.0f : button.button == 7 ? -1.0f : 0.0f;
                    Push(event);
                }
                break;
            }
            // X buttons 1 left, 2 middle, 3 right, 8 and up the extra ones;
            // the shell's 0 left, 1 right, 2 middle, 3 and up the extra ones.
            const unsigned b = button.button;
            event.mouseButton = b == 1 ? 0 : b == 2 ? 2 : b == 3 ? 1 : static_cast<int>(b) - 5;
            event.type = xevent.type == ButtonPress ? kShellEventMouseButtonDown : kShellEventMouseButtonUp;
            Push(event);
            break;
        }
        case KeyPress:
        case KeyRelease:
        {
            XKeyEvent& key = xevent.xkey;
            const unsigned keycode = key.keycode;
            event.modifiers = X11ModifiersFromState(key.state);
            event.scanCode = keycode >= 8 ? keycode - 8 : 0;
            event.keysym = LayoutKeysym(keycode);
            event.x = static_cast<float>(key.x);
            event.y = static_cast<float>(key.y);
            if (xevent.type == KeyRelease)
            {
                if (!detectableRepeat && XEventsQueued(display, QueuedAfterReading) > 0)
                {
                    // Without detectable auto-repeat a held key sends a
                    // release and a press at the same time: one repeat.
                    XEvent next;
                    XPeekEvent(display, &next);
                    if (next.type == KeyPress && next.xkey.keycode == keycode && next.xkey.time == key.time)
                    {
                        nextPressRepeats = true;
                        break;
                    }
                }
                keysDown.reset(keycode & 0xFF);
                event.type = kShellEventKeyUp;
                Push(event);
                break;
            }
            event.type = kShellEventKeyDown;
            event.isRepeat = keysDown.test(keycode & 0xFF) || nextPressRepeats;
            nextPressRepeats = false;
            keysDown.set(keycode & 0xFF);
            Push(event);

            // Typed text: the input method's commit while text input is on,
            // else the layout's characters for the key.
            if (window->inputContext != nullptr && window->textInput)
            {
                char buffer[256];
                KeySym keysym = 0;
                Status status = 0;
                const int length = Xutf8LookupString(window->inputContext, &key, buffer, sizeof(buffer), &keysym,
                                                     &status);
                if (status == XBufferOverflow)
                {
                    std::vector<char> big(static_cast<size_t>(length) + 1);
                    const int again = Xutf8LookupString(window->inputContext, &key, big.data(),
                                                        static_cast<int>(big.size()), &keysym, &status);
                    if ((status == XLookupChars || status == XLookupBoth) && again > 0)
                        PushText(big.data(), static_cast<size_t>(again), id, event.modifiers);
                }
                else if ((status == XLookupChars || status == XLookupBoth) && length > 0)
                    PushText(buffer, static_cast<size_t>(length), id, event.modifiers);
            }
            else if (xkbState != nullptr)
            {
                char buffer[64];
                const int length = xkb_state_key_get_utf8(xkbState, keycode, buffer, sizeof(buffer));
                if (length > 0 && static_cast<size_t>(length) < sizeof(buffer))
                    PushText(buffer, static_cast<size_t>(length), id, event.modifiers);
            }
            else
            {
                char buffer[64];
                KeySym keysym = 0;
                const int length = XLookupString(&key, buffer, sizeof(buffer), &keysym, nullptr);
                if (length > 0)
                    PushText(buffer, static_cast<size_t>(length), id, event.modifiers);
            }
            break;
        }
        default:
            break;
    }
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
    if (XGetWindowProperty(display, root, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        check = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    if (check == 0)
        return false;
    data = nullptr;
    bool alive = false;
    if (XGetWindowProperty(display, check, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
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
        XMoveResizeWindow(display, window.xid, window.savedX, window.savedY,
                          static_cast<unsigned>(window.savedWidth), static_cast<unsigned>(window.savedHeight));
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
                                     static_cast<unsigned>(desc.height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWEventMask, &attributes);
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
    if (window->cursorHidden && impl.hasXFixes)
        XFixesShowCursor(impl.display, window->xid);
    impl.CloseInputContext(*window);
    XDestroyWindow(impl.display, window->xid);
    XFlush(impl.display);
    if (impl.focusWindow == id)
        impl.focusWindow = kInvalidShellWindow;
    if (impl.pointerWindow == id)
        impl.pointerWindow = kInvalidShellWindow;
    impl.windows.erase(id);
}

bool X11ShellPlatform::GetWindowSize(ShellWindowId id, int& width, int& height) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return false;
    width = window->width;
    height = window->height;
    return true;
}

bool X11ShellPlatform::SetWindowSize(ShellWindowId id, int width, int height)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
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
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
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
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    return window != nullptr && window->fullscreen;
}

bool X11ShellPlatform::SetWindowTitle(ShellWindowId id, const char* title)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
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
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return false;
    window->resizable = resizable;
    m_Impl->ApplyNormalHints(*window);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::GetWindowPosition(ShellWindowId id, int& x, int& y) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    return window != nullptr && m_Impl->RootPosition(window->xid, x, y);
}

bool X11ShellPlatform::SetWindowPosition(ShellWindowId id, int x, int y)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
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
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    int x = 0, y = 0;
    if (window == nullptr || !m_Impl->RootPosition(window->xid, x, y))
        return -1;
    return m_Impl->DisplayOfRect(x, y, window->width, window->height);
}

uint64_t X11ShellPlatform::GetNativeWindow(ShellWindowId id) const
{
    const X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    return window != nullptr ? static_cast<uint64_t>(window->xid) : 0;
}

// ---------------------------------------------------------------------------
// Cursors and pointer

ShellCursorId X11ShellPlatform::CreateCursor(const uint32_t* argb, int width, int height, int hotspotX, int hotspotY)
{
    if (m_Impl == nullptr || argb == nullptr || width <= 0 || height <= 0 || hotspotX < 0 || hotspotY < 0 ||
        hotspotX >= width || hotspotY >= height)
        return kDefaultShellCursor;
    XcursorImage* image = XcursorImageCreate(width, height);
    if (image == nullptr)
        return kDefaultShellCursor;
    image->xhot = static_cast<XcursorDim>(hotspotX);
    image->yhot = static_cast<XcursorDim>(hotspotY);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i)
    {
        // Xcursor takes premultiplied alpha.
        const uint32_t pixel = argb[i];
        const uint32_t alpha = pixel >> 24;
        const uint32_t red = ((pixel >> 16) & 0xFF) * alpha / 255;
        const uint32_t green = ((pixel >> 8) & 0xFF) * alpha / 255;
        const uint32_t blue = (pixel & 0xFF) * alpha / 255;
        image->pixels[i] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
    const Cursor cursor = XcursorImageLoadCursor(m_Impl->display, image);
    XcursorImageDestroy(image);
    if (cursor == 0)
        return kDefaultShellCursor;
    const ShellCursorId id = m_Impl->nextCursor++;
    m_Impl->cursors[id] = cursor;
    return id;
}

void X11ShellPlatform::DestroyCursor(ShellCursorId id)
{
    if (m_Impl == nullptr)
        return;
    auto found = m_Impl->cursors.find(id);
    if (found == m_Impl->cursors.end())
        return;
    for (auto& entry : m_Impl->windows)
        if (entry.second.cursor == id)
        {
            entry.second.cursor = kDefaultShellCursor;
            m_Impl->ApplyCursor(entry.second);
        }
    XFreeCursor(m_Impl->display, found->second);
    m_Impl->cursors.erase(found);
    XFlush(m_Impl->display);
}

void X11ShellPlatform::Impl::ApplyCursor(const X11ShellWindow& window)
{
    if (window.cursorHidden && !hasXFixes)
    {
        if (emptyCursor == 0)
        {
            const char bits[1] = {0};
            const Pixmap blank = XCreateBitmapFromData(display, window.xid, bits, 1, 1);
            XColor black;
            memset(&black, 0, sizeof(black));
            emptyCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
            XFreePixmap(display, blank);
        }
        XDefineCursor(display, window.xid, emptyCursor);
        return;
    }
    auto found = cursors.find(window.cursor);
    if (found != cursors.end())
        XDefineCursor(display, window.xid, found->second);
    else
        XUndefineCursor(display, window.xid);
}

bool X11ShellPlatform::SetWindowCursor(ShellWindowId id, ShellCursorId cursor)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr || (cursor != kDefaultShellCursor && m_Impl->cursors.count(cursor) == 0))
        return false;
    window->cursor = cursor;
    m_Impl->ApplyCursor(*window);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::SetCursorVisible(ShellWindowId id, bool visible)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return false;
    if (window->cursorHidden == !visible)
        return true;
    window->cursorHidden = !visible;
    // XFixes counts hides per client and window: one hide per show.
    if (m_Impl->hasXFixes)
    {
        if (visible)
            XFixesShowCursor(m_Impl->display, window->xid);
        else
            XFixesHideCursor(m_Impl->display, window->xid);
    }
    else
        m_Impl->ApplyCursor(*window);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::WarpPointer(ShellWindowId id, int x, int y)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return false;
    XWarpPointer(m_Impl->display, None, window->xid, 0, 0, 0, 0, x, y);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::ConfinePointer(ShellWindowId id, bool confine)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return false;
    Impl& impl = *m_Impl;
    if (!confine)
    {
        if (impl.confinedWindow == id)
        {
            XUngrabPointer(impl.display, CurrentTime);
            impl.confinedWindow = kInvalidShellWindow;
            XFlush(impl.display);
        }
        return true;
    }
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    const int status = XGrabPointer(impl.display, window->xid, True, mask, GrabModeAsync, GrabModeAsync, window->xid,
                                    None, CurrentTime);
    if (status != GrabSuccess)
        return false;
    impl.confinedWindow = id;
    return true;
}

bool X11ShellPlatform::GetPointerPosition(int& x, int& y) const
{
    if (m_Impl == nullptr)
        return false;
    Window rootReturn = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(m_Impl->display, m_Impl->root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask) != 0;
}

uint32_t X11ShellPlatform::GetModifierState() const
{
    if (m_Impl == nullptr)
        return 0;
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_Impl->display, m_Impl->root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
        return 0;
    return X11ModifiersFromState(mask);
}

// ---------------------------------------------------------------------------
// Text input

void X11ShellPlatform::SetTextInputEnabled(ShellWindowId id, bool enabled)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr)
        return;
    Impl& impl = *m_Impl;
    window->textInput = enabled;
    if (!enabled)
    {
        impl.CloseInputContext(*window);
        return;
    }
    if (impl.inputMethod == nullptr || window->inputContext != nullptr)
        return;
    if ((impl.inputStyle & XIMPreeditCallbacks) != 0)
    {
        XICCallback start = {reinterpret_cast<XPointer>(&impl), X11PreeditStart};
        XICCallback done = {reinterpret_cast<XPointer>(&impl), X11PreeditDone};
        XICCallback draw = {reinterpret_cast<XPointer>(&impl), X11PreeditDraw};
        XICCallback caret = {reinterpret_cast<XPointer>(&impl), X11PreeditCaret};
        XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                    XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret,
                                                    nullptr);
        window->inputContext = XCreateIC(impl.inputMethod, XNInputStyle, impl.inputStyle, XNClientWindow, window->xid,
                                         XNFocusWindow, window->xid, XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
    }
    else
        window->inputContext = XCreateIC(impl.inputMethod, XNInputStyle, impl.inputStyle, XNClientWindow, window->xid,
                                         XNFocusWindow, window->xid, nullptr);
    if (window->inputContext == nullptr)
        return;
    // The input method may want more events than the window selected.
    unsigned long filter = 0;
    if (XGetICValues(window->inputContext, XNFilterEvents, &filter, nullptr) == nullptr && filter != 0)
    {
        XWindowAttributes current;
        if (XGetWindowAttributes(impl.display, window->xid, &current))
            XSelectInput(impl.display, window->xid, current.your_event_mask | static_cast<long>(filter));
    }
    if (impl.focusWindow == id)
        XSetICFocus(window->inputContext);
}

void X11ShellPlatform::SetTextInputRect(ShellWindowId id, int x, int y, int width, int height)
{
    (void)width;
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->Find(id) : nullptr;
    if (window == nullptr || window->inputContext == nullptr)
        return;
    // The spot is the baseline's start: the rectangle's bottom left.
    XPoint spot;
    spot.x = static_cast<short>(std::max(-32768, std::min(32767, x)));
    spot.y = static_cast<short>(std::max(-32768, std::min(32767, y + height)));
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(window->inputContext, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
}

bool X11ShellPlatform::GetCompositionText(std::string& utf8) const
{
    utf8.clear();
    if (m_Impl == nullptr || m_Impl->composition.empty())
        return false;
    for (uint32_t codePoint : m_Impl->composition)
        X11AppendUtf8(utf8, codePoint);
    return true;
}
