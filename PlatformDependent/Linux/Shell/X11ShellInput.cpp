#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <X11/XKBlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/Xfixes.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogOutput.h"

// Keys, the input method, cursors and the pointer of the X11 back end.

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

namespace
{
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
    if ((state & LockMask) != 0)
        modifiers |= kShellModifierCapsLock;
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
        const int count =
            xkb_keymap_key_get_syms_by_level(xkbKeymap, keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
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
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr || (cursor != kDefaultShellCursor && m_Impl->cursors.count(cursor) == 0))
        return false;
    // The player shows its cursor again every frame: the server hears only
    // of changes.
    if (window->cursor == cursor)
        return true;
    window->cursor = cursor;
    m_Impl->ApplyCursor(*window);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::SetCursorVisible(ShellWindowId id, bool visible)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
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
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
    if (window == nullptr)
        return false;
    XWarpPointer(m_Impl->display, None, window->xid, 0, 0, 0, 0, x, y);
    XFlush(m_Impl->display);
    return true;
}

bool X11ShellPlatform::ConfinePointer(ShellWindowId id, bool confine)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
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
    if (m_Impl->modifiersCached)
        return m_Impl->cachedModifiers;
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_Impl->display, m_Impl->root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
        return 0;
    m_Impl->cachedModifiers = X11ModifiersFromState(mask);
    m_Impl->modifiersCached = true;
    return m_Impl->cachedModifiers;
}

// ---------------------------------------------------------------------------
// Text input

void X11ShellPlatform::SetTextInputEnabled(ShellWindowId id, bool enabled)
{
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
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
        XVaNestedList preedit =
            XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done, XNPreeditDrawCallback,
                                &draw, XNPreeditCaretCallback, &caret, nullptr);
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
    X11ShellWindow* window = m_Impl != nullptr ? m_Impl->FindLive(id) : nullptr;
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
