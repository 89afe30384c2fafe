#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
// The largest piece of a clipboard text in one property; larger texts go
// in INCR pieces of this size.
const size_t kX11ClipboardChunkBytes = 256u << 10;
// Transfers in pieces held at once, each with its own copy of the text: a
// requestor that never takes its pieces (or went away) must not make the
// player hold copies without end, so the oldest is dropped beyond this.
const size_t kX11MaximumOutgoingTransfers = 8;

// Reads and deletes `property` of `window`; false when it is not there.
// A property over `maximumBytes` is deleted unread, with `tooLarge` set.
bool X11TakeProperty(Display* display, Window window, Atom property, Atom& type, std::string& bytes,
                     size_t maximumBytes, bool& tooLarge)
{
    tooLarge = false;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The size first, so that the whole property is read (and deleted) in one go.
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &actualType, &format, &count,
                           &after, &data) != Success)
        return false;
    if (data != nullptr)
        XFree(data);
    if (actualType == None)
        return false;
    type = actualType;
    if (after > maximumBytes)
    {
        XDeleteProperty(display, window, property);
        bytes.clear();
        tooLarge = true;
        return true;
    }
    data = nullptr;
    const long longs = static_cast<long>((after + 3) / 4);
    if (XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &actualType, &format, &count,
                           &after, &data) != Success)
        return false;
    const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    bytes.assign(reinterpret_cast<const char*>(data), data != nullptr ? count * unit : 0);
    if (data != nullptr)
        XFree(data);
    type = actualType;
    return true;
}
} // namespace

size_t X11ShellPlatform::Impl::TransferChunkBytes() const
{
    long units = XExtendedMaxRequestSize(display);
    if (units == 0)
        units = XMaxRequestSize(display);
    // Room for the request's own header.
    const size_t limit = units > 64 ? static_cast<size_t>(units) * 4 - 256 : 1024;
    return std::min(kX11ClipboardChunkBytes, limit);
}

void X11ShellPlatform::Impl::ServeSelectionRequest(const XSelectionRequestEvent& request)
{
    XEvent reply;
    memset(&reply, 0, sizeof(reply));
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Obsolete clients name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.selection == clipboard && ownsClipboard)
    {
        if (request.target == targets)
        {
            const long offered[2] = {static_cast<long>(targets), static_cast<long>(utf8String)};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = property;
        }
        else if (request.target == utf8String)
        {
            if (clipboardText.size() <= TransferChunkBytes())
            {
                XChangeProperty(display, request.requestor, property, utf8String, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(clipboardText.data()),
                                static_cast<int>(clipboardText.size()));
            }
            else
            {
                // In pieces: each one goes once the requestor deleted the last.
                XSelectInput(display, request.requestor, PropertyChangeMask);
                const long size = static_cast<long>(clipboardText.size());
                XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                // A transfer to the same window and property replaces the old one.
                outgoing.erase(std::remove_if(outgoing.begin(), outgoing.end(),
                                              [&](const X11OutgoingTransfer& t)
                                              { return t.requestor == request.requestor && t.property == property; }),
                               outgoing.end());
                if (outgoing.size() >= kX11MaximumOutgoingTransfers)
                    outgoing.erase(outgoing.begin());
                X11OutgoingTransfer transfer;
                transfer.requestor = request.requestor;
                transfer.property = property;
                transfer.data = clipboardText;
                outgoing.push_back(transfer);
            }
            reply.xselection.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

void X11ShellPlatform::Impl::ContinueOutgoing(const XPropertyEvent& event)
{
    for (size_t i = 0; i < outgoing.size(); ++i)
    {
        X11OutgoingTransfer& transfer = outgoing[i];
        if (transfer.requestor != event.window || transfer.property != event.atom)
            continue;
        const size_t piece = std::min(TransferChunkBytes(), transfer.data.size() - transfer.offset);
        XChangeProperty(display, transfer.requestor, transfer.property, utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(transfer.data.data() + transfer.offset),
                        static_cast<int>(piece));
        transfer.offset += piece;
        if (piece == 0)
        {
            // The empty piece closes the transfer.
            XSelectInput(display, transfer.requestor, NoEventMask);
            outgoing.erase(outgoing.begin() + static_cast<long>(i));
        }
        XFlush(display);
        return;
    }
}

bool X11ShellPlatform::SetClipboardText(const std::string& utf8)
{
    if (m_Impl == nullptr)
        return false;
    Impl& impl = *m_Impl;
    XSetSelectionOwner(impl.display, impl.clipboard, impl.helper, CurrentTime);
    impl.ownsClipboard = XGetSelectionOwner(impl.display, impl.clipboard) == impl.helper;
    impl.clipboardText = impl.ownsClipboard ? utf8 : std::string();
    XFlush(impl.display);
    return impl.ownsClipboard;
}

bool X11ShellPlatform::GetClipboardText(std::string& utf8)
{
    utf8.clear();
    return m_Impl != nullptr && m_Impl->FetchClipboard(utf8);
}

bool X11ShellPlatform::Impl::FetchClipboard(std::string& utf8)
{
    // Asked of the server: a SelectionClear not yet read must not leave an
    // old text of ours standing in for the new owner's.
    const Window owner = XGetSelectionOwner(display, clipboard);
    if (owner == helper && ownsClipboard)
    {
        utf8 = clipboardText;
        return true;
    }
    if (owner != helper)
    {
        ownsClipboard = false;
        clipboardText.clear();
    }
    if (owner == None || owner == helper)
        return false;
    XDeleteProperty(display, helper, transferProperty);
    XConvertSelection(display, clipboard, utf8String, transferProperty, helper, CurrentTime);
    XEvent notify;
    if (!WaitForWindowEvent(helper, SelectionNotify, X11ShellPlatform::kX11ClipboardWaitMilliseconds, notify))
    {
        printf_console("X11 shell: the clipboard's owner did not answer\n");
        return false;
    }
    if (notify.xselection.property == None)
        return false;
    Atom type = None;
    std::string bytes;
    bool tooLarge = false;
    if (!X11TakeProperty(display, helper, transferProperty, type, bytes, X11ShellPlatform::kX11ClipboardMaximumBytes,
                         tooLarge))
        return false;
    if (tooLarge)
    {
        printf_console("X11 shell: the clipboard text is larger than %u bytes; not taken\n",
                       static_cast<unsigned>(X11ShellPlatform::kX11ClipboardMaximumBytes));
        return false;
    }
    if (type == utf8String)
    {
        utf8 = bytes;
        return true;
    }
    if (type != incr)
        return false;

    // Pieces follow, each announced by a new value of the property; the
    // empty one ends the text. Its announced size is the other client's
    // word only: the pieces are counted as they come.
    std::string text;
    for (;;)
    {
        XEvent event;
        if (!WaitForWindowEvent(helper, PropertyNotify, X11ShellPlatform::kX11ClipboardWaitMilliseconds, event))
        {
            printf_console("X11 shell: the clipboard's owner stopped in the middle of a transfer\n");
            return false;
        }
        if (event.xproperty.atom != transferProperty || event.xproperty.state != PropertyNewValue)
            continue;
        std::string piece;
        Atom pieceType = None;
        if (!X11TakeProperty(display, helper, transferProperty, pieceType, piece,
                             X11ShellPlatform::kX11ClipboardMaximumBytes - text.size(), tooLarge))
            continue; // gone already: an announcement read before
        XFlush(display);
        if (piece.empty() && !tooLarge)
            break;
        if (tooLarge)
        {
            printf_console("X11 shell: the clipboard text is larger than %u bytes; not taken\n",
                           static_cast<unsigned>(X11ShellPlatform::kX11ClipboardMaximumBytes));
            return false;
        }
        text += piece;
    }
    utf8.swap(text);
    return true;
}
