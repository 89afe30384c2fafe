#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector2.h"

// The remote game screen: started with "-nscreenid <id>", the player is the
// client of a host process that shares a block of memory with it. The host
// writes the screen size it wants and its mouse and key input into the
// block; once a frame ("EarlyUpdate.NScreenUpdate") the player applies them
// and copies its frame into the block's pixels.
//
// The block is a wire format between two processes, little-endian 32-bit
// fields, named "/KavexRemoteGameNScreen<id>":
//
//   offset  size  field              written by
//        0     4  width              host: the screen width it wants
//        4     4  height             host
//        8     4  (unused)
//       12     4  reset              host; non-zero resets all input, the
//                                    player clears it
//       16     4  mouse x            host, pixels
//       20     4  mouse y            host, pixels
//       24     4  mouse button       host: key code 323 + button
//       28     4  mouse button state host: 0 pressed, 1 released, 2 none
//                                    (the player writes 2 on a reset)
//       32     4  key event count    host, at most 32; the player clears it
//       36   128  key codes          host: 32 engine key codes
//      164   128  key event kinds    host: 4 key down, 5 key up
//      292    44  mutex              host: a process-shared mutex guarding
//                                    the whole block
//      336   w*h*4 pixels            player: the frame, alpha 255
//
// 3,686,736 bytes in all: 336 bytes of header and 1280 x 720 x 4 of pixels,
// so a size request may not exceed 921,600 pixels.
//
// The host owns the block: it creates, sizes and unlinks it and initialises
// its mutex. The player opens an existing block only, refuses one smaller
// than the layout, and bounds every value it reads from it (sizes, the key
// event count, key codes and the mouse button) before it acts on them.
namespace NScreenLayout
{
enum : uint32_t
{
    kWidthOffset = 0,
    kHeightOffset = 4,
    kResetOffset = 12,
    kMouseXOffset = 16,
    kMouseYOffset = 20,
    kMouseButtonOffset = 24,
    kMouseButtonStateOffset = 28,
    kKeyEventCountOffset = 32,
    kKeyCodesOffset = 36,
    kKeyKindsOffset = 164,
    kMutexOffset = 292,
    kMutexSize = 44,
    kHeaderSize = 336,

    kMaxKeyEvents = 32,
    kMaxWidth = 1280,
    kMaxHeight = 720,
    kMaxPixels = kMaxWidth * kMaxHeight,
    kPixelBytes = kMaxPixels * 4,
    kBlockSize = kHeaderSize + kPixelBytes,

    kButtonPressed = 0,
    kButtonReleased = 1,
    kButtonNoChange = 2,
    kKindKeyDown = 4,
    kKindKeyUp = 5,
};
static_assert(kKeyCodesOffset + kMaxKeyEvents * 4 == kKeyKindsOffset, "key codes end where the kinds start");
static_assert(kKeyKindsOffset + kMaxKeyEvents * 4 == kMutexOffset, "key kinds end where the mutex starts");
static_assert(kMutexOffset + kMutexSize == kHeaderSize, "the mutex ends the header");
static_assert(kBlockSize == 3686736, "the block is 3,686,736 bytes");
} // namespace NScreenLayout

// "/KavexRemoteGameNScreen" without its slash; the client id follows.
extern const char* const kNScreenSharedMemoryName;

// The shared block of one side. Main thread.
class NScreenSharedMem
{
public:
    // length = pixelBytes + the header; nothing mapped until Init. The owner
    // creates, sizes and later unlinks the block and owns its mutex (the
    // host, or a test standing in for it); a client only opens it.
    NScreenSharedMem(int pixelBytes, bool owner, const core::string& name);
    ~NScreenSharedMem();
    NScreenSharedMem(const NScreenSharedMem&) = delete;
    NScreenSharedMem& operator=(const NScreenSharedMem&) = delete;

    // Opens ("/" + name) and maps it read-write. False, with a console line
    // and nothing left open, when the block cannot be opened (a client never
    // creates it), is smaller than length, or cannot be sized or mapped.
    bool Init();
    // The owner's process-shared mutex at its offset.
    bool InitializeMutex();
    void ShutdownMutex();
    // The block's mutex; Lock is false when it cannot be taken.
    bool Lock();
    void Unlock();

    bool IsMapped() const { return m_Base != nullptr; }
    uint8_t* GetBase() const { return m_Base; }
    uint8_t* GetPixelData() const { return m_PixelData; }
    size_t GetLength() const { return m_Length; }
    size_t GetPixelBytes() const { return m_Length - NScreenLayout::kHeaderSize; }
    const core::string& GetName() const { return m_Name; }

    // Little-endian 32-bit fields of the header at a byte offset.
    int32_t ReadInt(uint32_t offset) const;
    void WriteInt(uint32_t offset, int32_t value);

private:
    int m_FileDescriptor;
    size_t m_Length;
    core::string m_Name;
    bool m_Owner;
    uint8_t* m_Base;
    uint8_t* m_PixelData;
};

// Sets every fourth byte, from byte 3, to 255 over byteCount bytes (a
// multiple of 4): the alpha of 4-byte pixels.
void NScreenFillAlpha(uint8_t* pixels, size_t byteCount);

// The client's bridge: an object of its own (never saved, hide flags 61)
// that owns the client side of the block. It stores no fields of its own.
class NScreenBridge : public Object
{
    KAVEX_DECLARE_OBJECT(NScreenBridge, Object);

public:
    NScreenBridge(MemLabelId label, ObjectCreationMode mode);
    void ThreadedCleanup() {}

    // Client id = id; opens "/KavexRemoteGameNScreen<id>" of 1280x720x4
    // pixel bytes as a client. Without a block the bridge stays unmapped and
    // its update does nothing.
    void InitClient(int id);
    // UpdateClient while the client id is 0 or more.
    void Update();
    // Applies the host's size and input and copies the frame (see the
    // header comment); nothing without a mapping.
    void UpdateClient();
    // Client id -1; the block is closed.
    void Shutdown();

    int GetClientId() const { return m_ClientId; }
    NScreenSharedMem* GetSharedMem() const { return m_SharedMem; }

protected:
    ~NScreenBridge() override;

private:
    int m_ClientId;
    NScreenSharedMem* m_SharedMem;
    // The mouse position of the previous update, for the frame's delta.
    Vector2f m_LastMousePosition;
};

// The single bridge, or null (without "nscreenid").
extern NScreenBridge* g_NScreenBridge;

// The module "NScreen": its registration, initialisation and clean-up.
extern "C" void RegisterModule_NScreen();
void InitializeModule_NScreen();
void CleanupModule_NScreen();
// No touches reach the remote screen.
int GetActiveTouchCount();
