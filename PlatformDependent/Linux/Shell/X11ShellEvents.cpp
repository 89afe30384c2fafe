#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

#include <cstring>

// The X11 back end's pump: the X connection beside the frame timer and the
// signals, and each X event turned into the shell's events.

namespace
{
// Wheel clicks of the core scroll buttons: 4 up, 5 down, 6 left, 7 right.
const int kX11FirstWheelButton = 4;
const int kX11LastWheelButton = 7;
} // namespace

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
        if (impl.TakeQueued(event))
            return true;
        XFlush(impl.display);
        const ShellTimerSignalSource::PollResult result = m_Source.Poll(event, ConnectionNumber(impl.display), -1);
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
    if (impl.TakeQueued(event))
        return true;
    XFlush(impl.display);
    return m_Source.Poll(event, -1, 0) == ShellTimerSignalSource::kPollEvent;
}

bool X11ShellPlatform::Impl::TakeQueued(ShellEvent& event)
{
    if (queue.empty())
        modifiersCached = false;
    Drain();
    if (queue.empty())
        return false;
    event = queue.front();
    queue.pop_front();
    return true;
}

void X11ShellPlatform::Impl::Drain()
{
    // XPending reads what the socket holds; events are translated in the
    // order the server sent them.
    while (XPending(display) > 0)
    {
        modifiersCached = false;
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

X11ShellWindow* X11ShellPlatform::Impl::FindLive(ShellWindowId id)
{
    X11ShellWindow* window = Find(id);
    return window != nullptr && !window->destroyed ? window : nullptr;
}

const X11ShellWindow* X11ShellPlatform::Impl::FindLive(ShellWindowId id) const
{
    const X11ShellWindow* window = Find(id);
    return window != nullptr && !window->destroyed ? window : nullptr;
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
        case DestroyNotify:
            // Another client destroyed the window (xdotool windowclose, a
            // killed frame): the user closed it without asking. The record
            // stays until the player lets the window go.
            if (xevent.xdestroywindow.window == window->xid && !window->destroyed)
            {
                window->destroyed = true;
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
                const int length =
                    Xutf8LookupString(window->inputContext, &key, buffer, sizeof(buffer), &keysym, &status);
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
