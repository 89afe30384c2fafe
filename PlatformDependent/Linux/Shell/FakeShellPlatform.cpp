#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"

#include <cstring>

FakeShellPlatform::FakeShellPlatform()
    : m_Now(0), m_TimerDeadline(0), m_TimerArmed(false), m_Initialized(false), m_InitializeFails(false),
      m_WindowCreationFails(false), m_NextWindow(1), m_NextCursor(1), m_PointerX(0), m_PointerY(0), m_Modifiers(0),
      m_ClipboardHasText(false)
{
}

FakeShellPlatform::~FakeShellPlatform()
{
    Shutdown();
}

bool FakeShellPlatform::Initialize()
{
    m_Initialized = !m_InitializeFails;
    return m_Initialized;
}

void FakeShellPlatform::Shutdown()
{
    m_Windows.clear();
    m_Cursors.clear();
    m_TimerArmed = false;
    m_Initialized = false;
}

void FakeShellPlatform::ArmFrameTimer(uint64_t deadlineNanoseconds)
{
    m_TimerDeadline = deadlineNanoseconds;
    m_TimerArmed = true;
}

bool FakeShellPlatform::PollEvent(ShellEvent& event)
{
    if (!m_Events.empty())
    {
        event = m_Events.front();
        m_Events.pop_front();
        return true;
    }
    if (m_TimerArmed && m_TimerDeadline <= m_Now)
    {
        m_TimerArmed = false;
        event = ShellEvent();
        event.type = kShellEventFrameTimer;
        event.timeNanoseconds = m_Now;
        return true;
    }
    return false;
}

bool FakeShellPlatform::WaitForEvent(ShellEvent& event)
{
    if (PollEvent(event))
        return true;
    if (!m_TimerArmed)
        return false;
    // Nothing else can happen before the deadline: time jumps to it.
    m_Now = m_TimerDeadline;
    return PollEvent(event);
}

void FakeShellPlatform::QueueEvent(const ShellEvent& event)
{
    m_Events.push_back(event);
    if (m_Events.back().timeNanoseconds == 0)
        m_Events.back().timeNanoseconds = m_Now;
}

FakeShellPlatform::Window* FakeShellPlatform::FindMutableWindow(ShellWindowId window)
{
    auto it = m_Windows.find(window);
    return it == m_Windows.end() ? nullptr : &it->second;
}

const FakeShellPlatform::Window* FakeShellPlatform::FindWindow(ShellWindowId window) const
{
    auto it = m_Windows.find(window);
    return it == m_Windows.end() ? nullptr : &it->second;
}

const FakeShellPlatform::Cursor* FakeShellPlatform::FindCursor(ShellCursorId cursor) const
{
    auto it = m_Cursors.find(cursor);
    return it == m_Cursors.end() ? nullptr : &it->second;
}

ShellWindowId FakeShellPlatform::CreateShellWindow(const ShellWindowDesc& desc)
{
    if (!m_Initialized || m_WindowCreationFails || desc.width <= 0 || desc.height <= 0)
        return kInvalidShellWindow;
    const ShellWindowId id = m_NextWindow++;
    Window& window = m_Windows[id];
    window.desc = desc;
    window.title = desc.title != nullptr ? desc.title : "";
    window.desc.title = nullptr; // the copy above is the one kept
    return id;
}

void FakeShellPlatform::DestroyShellWindow(ShellWindowId window)
{
    m_Windows.erase(window);
}

bool FakeShellPlatform::GetWindowSize(ShellWindowId window, int& width, int& height) const
{
    const Window* w = FindWindow(window);
    if (w == nullptr)
        return false;
    width = w->desc.width;
    height = w->desc.height;
    return true;
}

bool FakeShellPlatform::SetWindowSize(ShellWindowId window, int width, int height)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr || width <= 0 || height <= 0)
        return false;
    w->desc.width = width;
    w->desc.height = height;
    return true;
}

bool FakeShellPlatform::SetWindowFullscreen(ShellWindowId window, bool fullscreen)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->desc.fullscreen = fullscreen;
    return true;
}

bool FakeShellPlatform::IsWindowFullscreen(ShellWindowId window) const
{
    const Window* w = FindWindow(window);
    return w != nullptr && w->desc.fullscreen;
}

bool FakeShellPlatform::SetWindowTitle(ShellWindowId window, const char* title)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->title = title != nullptr ? title : "";
    return true;
}

bool FakeShellPlatform::SetWindowResizable(ShellWindowId window, bool resizable)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->resizable = resizable;
    return true;
}

bool FakeShellPlatform::GetWindowPosition(ShellWindowId window, int& x, int& y) const
{
    const Window* w = FindWindow(window);
    if (w == nullptr)
        return false;
    x = w->x;
    y = w->y;
    return true;
}

bool FakeShellPlatform::SetWindowPosition(ShellWindowId window, int x, int y)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->x = x;
    w->y = y;
    return true;
}

int FakeShellPlatform::GetWindowDisplay(ShellWindowId window) const
{
    const Window* w = FindWindow(window);
    if (w == nullptr)
        return -1;
    // The display holding the window's centre; the primary one otherwise.
    const int cx = w->x + w->desc.width / 2, cy = w->y + w->desc.height / 2;
    for (size_t i = 0; i < m_Displays.size(); ++i)
    {
        const ShellDisplayInfo& d = m_Displays[i].info;
        if (cx >= d.x && cx < d.x + d.width && cy >= d.y && cy < d.y + d.height)
            return static_cast<int>(i);
    }
    return m_Displays.empty() ? -1 : 0;
}

bool FakeShellPlatform::GetDisplayInfo(int index, ShellDisplayInfo& info) const
{
    if (index < 0 || index >= GetDisplayCount())
        return false;
    info = m_Displays[index].info;
    return true;
}

bool FakeShellPlatform::GetDisplayModes(int index, std::vector<ShellDisplayMode>& modes) const
{
    modes.clear();
    if (index < 0 || index >= GetDisplayCount())
        return false;
    modes = m_Displays[index].modes;
    return true;
}

bool FakeShellPlatform::GetDisplayPhysicalSize(int index, int& widthMillimetres, int& heightMillimetres) const
{
    if (index < 0 || index >= GetDisplayCount())
        return false;
    widthMillimetres = m_Displays[index].widthMillimetres;
    heightMillimetres = m_Displays[index].heightMillimetres;
    return true;
}

void FakeShellPlatform::AddDisplay(const ShellDisplayInfo& info, const std::vector<ShellDisplayMode>& modes,
                                   int widthMillimetres, int heightMillimetres)
{
    Display display;
    display.info = info;
    display.modes = modes;
    display.widthMillimetres = widthMillimetres;
    display.heightMillimetres = heightMillimetres;
    if (display.info.primary)
    {
        // Primary first, as the interface promises.
        for (Display& other : m_Displays)
            other.info.primary = false;
        m_Displays.insert(m_Displays.begin(), display);
        return;
    }
    if (m_Displays.empty())
        display.info.primary = true;
    m_Displays.push_back(display);
}

ShellCursorId FakeShellPlatform::CreateCursor(const uint32_t* argb, int width, int height, int hotspotX, int hotspotY)
{
    if (!m_Initialized || argb == nullptr || width <= 0 || height <= 0 || hotspotX < 0 || hotspotY < 0 ||
        hotspotX >= width || hotspotY >= height)
        return kDefaultShellCursor;
    const ShellCursorId id = m_NextCursor++;
    Cursor& cursor = m_Cursors[id];
    cursor.argb.assign(argb, argb + static_cast<size_t>(width) * height);
    cursor.width = width;
    cursor.height = height;
    cursor.hotspotX = hotspotX;
    cursor.hotspotY = hotspotY;
    return id;
}

void FakeShellPlatform::DestroyCursor(ShellCursorId cursor)
{
    m_Cursors.erase(cursor);
    // A window showing it falls back to the arrow, as a desktop would.
    for (auto& entry : m_Windows)
        if (entry.second.cursor == cursor)
            entry.second.cursor = kDefaultShellCursor;
}

bool FakeShellPlatform::SetWindowCursor(ShellWindowId window, ShellCursorId cursor)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr || (cursor != kDefaultShellCursor && FindCursor(cursor) == nullptr))
        return false;
    w->cursor = cursor;
    return true;
}

bool FakeShellPlatform::SetCursorVisible(ShellWindowId window, bool visible)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->cursorVisible = visible;
    return true;
}

bool FakeShellPlatform::WarpPointer(ShellWindowId window, int x, int y)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    m_PointerX = w->x + x;
    m_PointerY = w->y + y;
    ++w->warpCount;
    return true;
}

bool FakeShellPlatform::ConfinePointer(ShellWindowId window, bool confine)
{
    Window* w = FindMutableWindow(window);
    if (w == nullptr)
        return false;
    w->pointerConfined = confine;
    return true;
}

bool FakeShellPlatform::GetPointerPosition(int& x, int& y) const
{
    x = m_PointerX;
    y = m_PointerY;
    return true;
}

void FakeShellPlatform::SetTextInputEnabled(ShellWindowId window, bool enabled)
{
    if (Window* w = FindMutableWindow(window))
        w->textInputEnabled = enabled;
}

void FakeShellPlatform::SetTextInputRect(ShellWindowId window, int x, int y, int width, int height)
{
    if (Window* w = FindMutableWindow(window))
    {
        w->textInputRect[0] = x;
        w->textInputRect[1] = y;
        w->textInputRect[2] = width;
        w->textInputRect[3] = height;
    }
}

bool FakeShellPlatform::GetCompositionText(std::string& utf8) const
{
    utf8 = m_Composition;
    return !utf8.empty();
}

bool FakeShellPlatform::SetClipboardText(const std::string& utf8)
{
    if (!m_Initialized)
        return false;
    m_Clipboard = utf8;
    m_ClipboardHasText = true;
    return true;
}

bool FakeShellPlatform::GetClipboardText(std::string& utf8)
{
    if (!m_Initialized || !m_ClipboardHasText)
    {
        utf8.clear();
        return false;
    }
    utf8 = m_Clipboard;
    return true;
}

void FakeShellPlatform::SetForeignClipboard(const std::string& utf8, bool hasText)
{
    m_Clipboard = hasText ? utf8 : std::string();
    m_ClipboardHasText = hasText;
}
