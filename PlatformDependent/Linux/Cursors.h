#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Math/Vector2.h"

class Texture2D;

// The player's cursor: either a hardware cursor (a desktop cursor made from
// a texture) or a software cursor (a texture the engine draws at the pointer,
// with an invisible hardware cursor underneath). The cursor manager keeps
// the default and the current cursor and a cache of the cursors built, one
// per texture; the player window shows the current hardware cursor, set
// again whenever the cursor changes and once a frame (ResetCursor).
//
// Textures are reached through CursorTextureAccess (the texture layer
// installs it): without it no cursor can be built from a texture and the
// desktop's arrow stays. Main thread only.
namespace Cursors
{
// A texture's pixels as the cursors read them: 32-bit RGBA, 4 bytes a pixel
// in that order, not premultiplied, rows bottom-up.
struct CursorImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// What the cursors need of textures. Every member may be null.
struct CursorTextureAccess
{
    // The texture's engine identifier (its TextureID), the cache's key.
    uint32_t (*getTextureID)(Texture2D* texture) = nullptr;
    int (*getInstanceID)(Texture2D* texture) = nullptr;
    // The live texture of that instance id (in memory, or loadable from the
    // persistent manager); null when it is gone.
    Texture2D* (*resolveInstanceID)(int instanceID) = nullptr;
    // The pixels at the texture's GPU width and height; false when they
    // cannot be read.
    bool (*extractImage)(Texture2D* texture, CursorImage& image) = nullptr;
    // The built-in black texture, the image of a software cursor's
    // invisible hardware cursor.
    Texture2D* (*getBlackTexture)() = nullptr;
};
CursorTextureAccess SetCursorTextureAccess(const CursorTextureAccess& access);

// How SetCursor uses a texture (the script-facing value).
enum CursorMode
{
    kCursorModeHardware = 0,
    kCursorModeSoftware = 1
};

// One cursor: the desktop cursor (kDefaultShellCursor is the arrow, and
// what a failed build gives), the software cursor's texture by instance id
// (0: none) and the hotspot in pixels from the image's top left.
template<class HardwareCursor>
struct KavexCursor
{
    HardwareCursor hardwareCursor = HardwareCursor();
    int softwareCursor = 0;
    Vector2f hotspot = Vector2f(0.0f, 0.0f);
};

template<class Cursor>
struct CursorManager
{
    Cursor defaultCursor;
    Cursor currentCursor;
    std::map<uint32_t, Cursor> cache; // by TextureID
};
typedef CursorManager<KavexCursor<ShellCursorId>> X11CursorManager;

// The default cursor: built from the texture with the hotspot, or the
// desktop's arrow without one; it becomes the current cursor. The player
// settings' default cursor arrives here.
void InitializeCursors(Texture2D* texture, const Vector2f& hotspot);
// The script's cursor: no texture restores the default. A cached cursor of
// the texture is reused when it still fits the mode (hardware: it has a
// desktop cursor; software: its texture is still alive; any other mode:
// always) and its hotspot is within 1e-6 of the requested one; otherwise it
// is replaced by a new one (mode 0: the texture's desktop cursor; any other:
// an invisible desktop cursor and the texture drawn by the engine).
void SetCursor(Texture2D* texture, const Vector2f& hotspot, int mode);
ShellCursorId GetHardwareCursor();
// Null when there is no software cursor or its texture is gone.
Texture2D* GetSoftwareCursor();
Vector2f GetCursorHotspot();
// Shows the current hardware cursor over the player window again.
void ResetCursor();
// Frees the manager and its cache (a later call makes a new one). The
// desktop cursors themselves stay until the back end shuts down.
void CleanupCursors();
// The manager, made on first use (tests read the cache).
X11CursorManager& GetCursorManager();

// A desktop cursor from the texture with the hotspot, through the shell's
// platform; kDefaultShellCursor when it cannot be made.
ShellCursorId CreateX11Cursor(Texture2D* texture, const Vector2f& hotspot);
// The cursor image: `image` grown with transparent pixels until the
// hotspot lies inside it, then turned into top-down 0xAARRGGBB rows.
// `hotspot` becomes the hotspot in the grown image.
void BuildCursorPixels(const CursorImage& image, Vector2f& hotspot, std::vector<uint32_t>& argb, int& width,
                       int& height);

// The system cursor's visibility and lock for the screen manager: it keeps
// what it did to the desktop so that each hide is matched by one show.
class SystemCursorControl
{
public:
    SystemCursorControl() : m_CursorShown(true), m_LockMode(0), m_LockX(0), m_LockY(0) {}

    // Visible when the script wishes it or hiding is not allowed; in a
    // window also while the pointer is outside it. Tells the desktop only
    // when that differs from what it shows.
    void SetShowCursor(bool show, bool allowHide, bool fullscreen, bool cursorInsideWindow);
    // Mode 1 (locked) holds the pointer at the window's centre: it is
    // warped there, kept inside the window and moved back there every frame
    // (KeepLockedPointer) while motion keeps arriving; any other mode frees
    // it. Without permission every mode is 0; an unchanged mode does
    // nothing. Freeing re-applies the visibility (the arguments as above).
    void SetLockCursor(int mode, bool allowLock, bool show, bool allowHide, bool fullscreen, bool cursorInsideWindow);
    // Once a frame while locked: the pointer goes back to the lock point.
    void KeepLockedPointer();

    bool IsCursorShown() const { return m_CursorShown; }
    int GetLockMode() const { return m_LockMode; }
    int GetLockX() const { return m_LockX; }
    int GetLockY() const { return m_LockY; }

private:
    bool m_CursorShown;
    int m_LockMode;
    int m_LockX, m_LockY; // window pixels
};
SystemCursorControl& GetSystemCursorControl();
} // namespace Cursors
