#include "PlatformDependent/Linux/Cursors.h"

#include <cmath>

#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace Cursors
{
namespace
{
const float kHotspotTolerance = 1e-6f;

CursorTextureAccess& TextureAccess()
{
    static CursorTextureAccess s_Access;
    return s_Access;
}

X11CursorManager* s_CursorManager = nullptr;

// The player settings' default cursor arrives through InitializeCursors.
void ApplySettingsDefaultCursor(Texture2D* texture, const Vector2f& hotspot)
{
    InitializeCursors(texture, hotspot);
}
struct DefaultCursorHandlerInstaller
{
    DefaultCursorHandlerInstaller() { PlayerSettings::SetDefaultCursorHandler(ApplySettingsDefaultCursor); }
} gDefaultCursorHandlerInstaller;

// Shows the current cursor over the player window.
void RefreshWindowCursor()
{
    ShellPlatform* platform = GetInputShellPlatform();
    const ShellWindowId window = GetInputShellWindow();
    if (platform == nullptr || window == kInvalidShellWindow || s_CursorManager == nullptr)
        return;
    platform->SetWindowCursor(window, s_CursorManager->currentCursor.hardwareCursor);
}

bool SameHotspot(const Vector2f& a, const Vector2f& b)
{
    return fabsf(a.x - b.x) <= kHotspotTolerance && fabsf(a.y - b.y) <= kHotspotTolerance;
}

bool SoftwareTextureAlive(int instanceID)
{
    const CursorTextureAccess& access = TextureAccess();
    return instanceID != 0 && access.resolveInstanceID != nullptr && access.resolveInstanceID(instanceID) != nullptr;
}

// An invisible cursor for a software cursor when there is no black texture.
ShellCursorId CreateInvisibleCursor()
{
    ShellPlatform* platform = GetInputShellPlatform();
    const uint32_t transparent = 0;
    return platform != nullptr ? platform->CreateCursor(&transparent, 1, 1, 0, 0) : kDefaultShellCursor;
}
} // namespace

CursorTextureAccess SetCursorTextureAccess(const CursorTextureAccess& access)
{
    const CursorTextureAccess previous = TextureAccess();
    TextureAccess() = access;
    return previous;
}

X11CursorManager& GetCursorManager()
{
    if (s_CursorManager == nullptr)
        s_CursorManager = KAVEX_NEW(X11CursorManager, kMemInput)();
    return *s_CursorManager;
}

void BuildCursorPixels(const CursorImage& image, Vector2f& hotspot, std::vector<uint32_t>& argb, int& width,
                       int& height)
{
    width = image.width;
    height = image.height;
    int offsetX = 0, offsetY = 0; // where the image lands, rows counted bottom-up
    if (hotspot.x < 0.0f)
    {
        offsetX = static_cast<int>(-hotspot.x);
        width = image.width + offsetX;
        hotspot.x = 0.0f;
    }
    else if (hotspot.x >= image.width)
        width = static_cast<int>(hotspot.x + 1.0f);
    if (hotspot.y < 0.0f)
    {
        // The new rows are at the top: the image stays at row 0.
        height = static_cast<int>(image.height - hotspot.y);
        hotspot.y = 0.0f;
    }
    else if (hotspot.y >= image.height)
    {
        // The new rows are at the bottom.
        height = static_cast<int>(hotspot.y + 1.0f);
        offsetY = static_cast<int>(hotspot.y - image.height + 1.0f);
    }

    argb.assign(static_cast<size_t>(width) * height, 0u);
    for (int row = 0; row < image.height; ++row)
    {
        const int targetRowBottomUp = row + offsetY;
        const int targetRowTopDown = height - 1 - targetRowBottomUp;
        if (targetRowTopDown < 0 || targetRowTopDown >= height)
            continue;
        for (int column = 0; column < image.width; ++column)
        {
            const int x = column + offsetX;
            if (x >= width)
                continue;
            const uint8_t* p = &image.rgba[(static_cast<size_t>(row) * image.width + column) * 4];
            argb[static_cast<size_t>(targetRowTopDown) * width + x] =
                (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
    }
}

// Gives a desktop cursor the manager no longer holds back to the desktop.
void DestroyDesktopCursor(ShellCursorId cursor)
{
    if (cursor == kDefaultShellCursor)
        return;
    if (ShellPlatform* platform = GetInputShellPlatform())
        platform->DestroyCursor(cursor);
}

ShellCursorId CreateX11Cursor(Texture2D* texture, const Vector2f& hotspot)
{
    ShellPlatform* platform = GetInputShellPlatform();
    const CursorTextureAccess& access = TextureAccess();
    CursorImage image;
    if (platform == nullptr || texture == nullptr || access.extractImage == nullptr ||
        !access.extractImage(texture, image) || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return kDefaultShellCursor;
    Vector2f spot = hotspot;
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    BuildCursorPixels(image, spot, argb, width, height);
    return platform->CreateCursor(argb.data(), width, height, static_cast<int>(spot.x), static_cast<int>(spot.y));
}

void InitializeCursors(Texture2D* texture, const Vector2f& hotspot)
{
    X11CursorManager& manager = GetCursorManager();
    DestroyDesktopCursor(manager.defaultCursor.hardwareCursor);
    if (texture != nullptr)
    {
        manager.defaultCursor.hardwareCursor = CreateX11Cursor(texture, hotspot);
        manager.defaultCursor.softwareCursor = 0;
        manager.defaultCursor.hotspot = hotspot;
    }
    else
        manager.defaultCursor.hardwareCursor = kDefaultShellCursor;
    manager.currentCursor = manager.defaultCursor;
    RefreshWindowCursor();
}

void SetCursor(Texture2D* texture, const Vector2f& hotspot, int mode)
{
    X11CursorManager& manager = GetCursorManager();
    if (texture == nullptr)
    {
        manager.currentCursor = manager.defaultCursor;
        RefreshWindowCursor();
        return;
    }
    const CursorTextureAccess& access = TextureAccess();
    const uint32_t textureID = access.getTextureID != nullptr ? access.getTextureID(texture) : 0;

    auto found = manager.cache.find(textureID);
    if (found != manager.cache.end())
    {
        const KavexCursor<ShellCursorId>& entry = found->second;
        bool fits = true;
        if (mode == kCursorModeSoftware)
            fits = SoftwareTextureAlive(entry.softwareCursor);
        else if (mode == kCursorModeHardware)
            // A software entry's desktop cursor is the invisible one: a
            // hardware request for the texture needs a cursor of its own.
            fits = entry.hardwareCursor != kDefaultShellCursor && entry.softwareCursor == 0;
        if (!fits || !SameHotspot(entry.hotspot, hotspot))
        {
            DestroyDesktopCursor(entry.hardwareCursor);
            manager.cache.erase(found);
            found = manager.cache.end();
        }
    }
    if (found == manager.cache.end())
    {
        KavexCursor<ShellCursorId> entry;
        if (mode == kCursorModeHardware)
            entry.hardwareCursor = CreateX11Cursor(texture, hotspot);
        else
        {
            Texture2D* black = access.getBlackTexture != nullptr ? access.getBlackTexture() : nullptr;
            entry.hardwareCursor =
                black != nullptr ? CreateX11Cursor(black, Vector2f(0.0f, 0.0f)) : CreateInvisibleCursor();
            entry.softwareCursor = access.getInstanceID != nullptr ? access.getInstanceID(texture) : 0;
        }
        entry.hotspot = hotspot;
        found = manager.cache.insert(std::make_pair(textureID, entry)).first;
    }
    manager.currentCursor = found->second;
    if (manager.currentCursor.hardwareCursor != kDefaultShellCursor)
        RefreshWindowCursor();
}

ShellCursorId GetHardwareCursor()
{
    return s_CursorManager != nullptr ? s_CursorManager->currentCursor.hardwareCursor : kDefaultShellCursor;
}

Texture2D* GetSoftwareCursor()
{
    if (s_CursorManager == nullptr || s_CursorManager->currentCursor.softwareCursor == 0)
        return nullptr;
    const CursorTextureAccess& access = TextureAccess();
    return access.resolveInstanceID != nullptr ? access.resolveInstanceID(s_CursorManager->currentCursor.softwareCursor)
                                               : nullptr;
}

Vector2f GetCursorHotspot()
{
    return s_CursorManager != nullptr ? s_CursorManager->currentCursor.hotspot : Vector2f(0.0f, 0.0f);
}

void ResetCursor()
{
    RefreshWindowCursor();
    GetSystemCursorControl().KeepLockedPointer();
}

void CleanupCursors()
{
    if (s_CursorManager == nullptr)
        return;
    for (const auto& cached : s_CursorManager->cache)
        DestroyDesktopCursor(cached.second.hardwareCursor);
    DestroyDesktopCursor(s_CursorManager->defaultCursor.hardwareCursor);
    KAVEX_DELETE(s_CursorManager, kMemInput);
    s_CursorManager = nullptr;
}

// ---------------------------------------------------------------------------
// System cursor visibility and lock

void SystemCursorControl::SetShowCursor(bool show, bool allowHide, bool fullscreen, bool cursorInsideWindow)
{
    const bool visible = show || !allowHide || (!fullscreen && !cursorInsideWindow);
    if (visible == m_CursorShown)
        return;
    ShellPlatform* platform = GetInputShellPlatform();
    const ShellWindowId window = GetInputShellWindow();
    if (platform != nullptr)
        platform->SetCursorVisible(window, visible);
    m_CursorShown = visible;
}

void SystemCursorControl::SetLockCursor(int mode, bool allowLock, bool show, bool allowHide, bool fullscreen,
                                        bool cursorInsideWindow)
{
    if (!allowLock)
        mode = 0;
    ShellPlatform* platform = GetInputShellPlatform();
    const ShellWindowId window = GetInputShellWindow();
    if (mode == 1)
    {
        // The lock point follows the window's size at every lock request.
        int width = 0, height = 0;
        if (platform != nullptr && platform->GetWindowSize(window, width, height))
        {
            m_LockX = static_cast<int>(width * 0.5f);
            m_LockY = static_cast<int>(height * 0.5f);
        }
    }
    if (mode == m_LockMode)
        return;
    m_LockMode = mode;
    if (mode == 1)
    {
        if (platform != nullptr)
        {
            platform->WarpPointer(window, m_LockX, m_LockY);
            platform->ConfinePointer(window, true);
        }
        return;
    }
    if (platform != nullptr)
        platform->ConfinePointer(window, false);
    SetShowCursor(show, allowHide, fullscreen, cursorInsideWindow);
}

void SystemCursorControl::KeepLockedPointer()
{
    if (m_LockMode != 1)
        return;
    ShellPlatform* platform = GetInputShellPlatform();
    if (platform != nullptr)
        platform->WarpPointer(GetInputShellWindow(), m_LockX, m_LockY);
}

SystemCursorControl& GetSystemCursorControl()
{
    static SystemCursorControl s_Control;
    return s_Control;
}
} // namespace Cursors
