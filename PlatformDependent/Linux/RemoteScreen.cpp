#include "PlatformDependent/Linux/RemoteScreen.h"

#include <cerrno>
#include <cstring>
#include <emmintrin.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformDependent/Linux/SimulatedInput.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/NumberConversion.h"

using namespace NScreenLayout;

static_assert(sizeof(pthread_mutex_t) <= kMutexSize, "the block's mutex must fit its 44 bytes");

const char* const kNScreenSharedMemoryName = "KavexRemoteGameNScreen";

NScreenBridge* g_NScreenBridge = nullptr;

KAVEX_IMPLEMENT_REGISTER_CLASS(NScreenBridge, 280, kTypeNoFlags);

namespace
{
pthread_mutex_t* BlockMutex(uint8_t* base)
{
    return reinterpret_cast<pthread_mutex_t*>(base + kMutexOffset);
}
} // namespace

// --- NScreenSharedMem ---

NScreenSharedMem::NScreenSharedMem(int pixelBytes, bool owner, const core::string& name)
    : m_FileDescriptor(-1), m_Length(static_cast<size_t>(pixelBytes) + kHeaderSize), m_Name(name), m_Owner(owner),
      m_Base(nullptr), m_PixelData(nullptr)
{
    Assert(pixelBytes >= 0);
}

bool NScreenSharedMem::Init()
{
    Assert(m_Base == nullptr);
    m_FileDescriptor = -1;
    m_Name = "/" + m_Name;
    // The host creates the block; a client that created one would only
    // wait on a block nobody writes.
    const int flags = m_Owner ? (O_CREAT | O_RDWR) : O_RDWR;
    m_FileDescriptor = shm_open(m_Name.c_str(), flags, 0600);
    if (m_FileDescriptor < 0)
    {
        printf_console("NScreenSharedMem: Unable to open shared memory: %d, errno: %s\n", m_FileDescriptor,
                       strerror(errno));
        m_FileDescriptor = -1;
        return false;
    }
    if (m_Owner && ftruncate(m_FileDescriptor, static_cast<off_t>(m_Length)) != 0)
    {
        printf_console("NScreenSharedMem: Unable to size shared memory: %d, errno: %s\n", m_FileDescriptor,
                       strerror(errno));
        close(m_FileDescriptor);
        m_FileDescriptor = -1;
        shm_unlink(m_Name.c_str());
        return false;
    }
    // Mapping past the end of a shorter object would fault at the first
    // access to its missing pages.
    struct stat info;
    if (fstat(m_FileDescriptor, &info) != 0 || info.st_size < static_cast<off_t>(m_Length))
    {
        printf_console("NScreenSharedMem: Shared memory is smaller than expected: %lld bytes, %llu expected\n",
                       static_cast<long long>(info.st_size), static_cast<unsigned long long>(m_Length));
        close(m_FileDescriptor);
        m_FileDescriptor = -1;
        return false;
    }
    void* base = mmap(nullptr, m_Length, PROT_READ | PROT_WRITE, MAP_SHARED, m_FileDescriptor, 0);
    if (base == MAP_FAILED)
    {
        printf_console("NScreenSharedMem: Unable to map shared memory: %d, errno: %s\n", m_FileDescriptor,
                       strerror(errno));
        close(m_FileDescriptor);
        m_FileDescriptor = -1;
        if (m_Owner)
            shm_unlink(m_Name.c_str());
        return false;
    }
    m_Base = static_cast<uint8_t*>(base);
    m_PixelData = m_Base + kHeaderSize;
    if (m_Owner)
        InitializeMutex();
    return true;
}

bool NScreenSharedMem::InitializeMutex()
{
    Assert(m_Base != nullptr);
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    const bool done = pthread_mutex_init(BlockMutex(m_Base), &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return done;
}

void NScreenSharedMem::ShutdownMutex()
{
    Assert(m_Base != nullptr);
    pthread_mutex_destroy(BlockMutex(m_Base));
}

bool NScreenSharedMem::Lock()
{
    Assert(m_Base != nullptr);
    const int result = pthread_mutex_lock(BlockMutex(m_Base));
    // A robust mutex whose holder died: the block's fields are plain values,
    // so the state is usable as it stands.
    if (result == EOWNERDEAD)
        return pthread_mutex_consistent(BlockMutex(m_Base)) == 0;
    return result == 0;
}

void NScreenSharedMem::Unlock()
{
    Assert(m_Base != nullptr);
    pthread_mutex_unlock(BlockMutex(m_Base));
}

int32_t NScreenSharedMem::ReadInt(uint32_t offset) const
{
    Assert(m_Base != nullptr && offset + 4 <= kHeaderSize);
    const uint8_t* at = m_Base + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

void NScreenSharedMem::WriteInt(uint32_t offset, int32_t value)
{
    Assert(m_Base != nullptr && offset + 4 <= kHeaderSize);
    const uint32_t bits = static_cast<uint32_t>(value);
    uint8_t* at = m_Base + offset;
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
}

NScreenSharedMem::~NScreenSharedMem()
{
    if (m_Base != nullptr)
    {
        if (m_Owner)
            ShutdownMutex();
        close(m_FileDescriptor);
        munmap(m_Base, m_Length);
        if (m_Owner)
            shm_unlink(m_Name.c_str());
    }
    m_Base = nullptr;
    m_PixelData = nullptr;
    m_FileDescriptor = -1;
}

void NScreenFillAlpha(uint8_t* pixels, size_t byteCount)
{
    Assert(byteCount % 4 == 0);
    // Byte 3 of each little-endian pixel word is its top byte, so the fill
    // is an OR of 0xFF000000 into every word, sixteen bytes at a time.
    const uint32_t kAlpha = 0xFF000000u;
    size_t at = 0;
    if ((reinterpret_cast<uintptr_t>(pixels) & 3u) == 0)
    {
        for (; at < byteCount && (reinterpret_cast<uintptr_t>(pixels + at) & 15u) != 0; at += 4)
            pixels[at + 3] = 255;
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(kAlpha));
        for (; at + 64 <= byteCount; at += 64)
        {
            __m128i* block = reinterpret_cast<__m128i*>(pixels + at);
            const __m128i a = _mm_load_si128(block + 0);
            const __m128i b = _mm_load_si128(block + 1);
            const __m128i c = _mm_load_si128(block + 2);
            const __m128i d = _mm_load_si128(block + 3);
            _mm_store_si128(block + 0, _mm_or_si128(a, alpha));
            _mm_store_si128(block + 1, _mm_or_si128(b, alpha));
            _mm_store_si128(block + 2, _mm_or_si128(c, alpha));
            _mm_store_si128(block + 3, _mm_or_si128(d, alpha));
        }
    }
    for (; at + 3 < byteCount; at += 4)
        pixels[at + 3] = 255;
}

// --- NScreenBridge ---

NScreenBridge::NScreenBridge(MemLabelId label, ObjectCreationMode mode)
    : Object(label, mode), m_ClientId(-1), m_SharedMem(nullptr), m_LastMousePosition(0.0f, 0.0f)
{
}

NScreenBridge::~NScreenBridge()
{
    Shutdown();
    // The engine's object clean-up may come before the module's.
    if (g_NScreenBridge == this)
        g_NScreenBridge = nullptr;
}

void NScreenBridge::InitClient(int id)
{
    Shutdown();
    m_ClientId = id;
    m_SharedMem = new NScreenSharedMem(kPixelBytes, false, kNScreenSharedMemoryName + IntToString(id));
    m_SharedMem->Init();
}

void NScreenBridge::Update()
{
    if (m_ClientId >= 0)
        UpdateClient();
}

void NScreenBridge::Shutdown()
{
    m_ClientId = -1;
    delete m_SharedMem;
    m_SharedMem = nullptr;
}

void NScreenBridge::UpdateClient()
{
    if (m_SharedMem == nullptr || !m_SharedMem->IsMapped())
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? screen->GetWidth() : 0;
    const int height = screen != nullptr ? screen->GetHeight() : 0;

    NScreenSharedMem& block = *m_SharedMem;
    if (!block.Lock())
        return;

    // Size: the host's request is applied when it is a real screen that
    // fits the pixel area; the frame is copied only once both agree.
    const int32_t requestedWidth = block.ReadInt(kWidthOffset);
    const int32_t requestedHeight = block.ReadInt(kHeightOffset);
    if (requestedWidth != width || requestedHeight != height)
    {
        const bool fits = requestedWidth > 0 && requestedHeight > 0 &&
                          static_cast<int64_t>(requestedWidth) * requestedHeight <= kMaxPixels;
        if (fits && screen != nullptr)
            screen->SetResolutionImmediate(requestedWidth, requestedHeight, false, 0);
    }
    else if (IsGfxDevice() && GetGfxDevice().IsValidState() && width > 0 && height > 0 &&
             static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u <= block.GetPixelBytes())
    {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
        GetGfxDevice().CaptureScreenshot(0, 0, width, height, block.GetPixelData());
        NScreenFillAlpha(block.GetPixelData(), bytes);
    }

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
    {
        const int32_t button = block.ReadInt(kMouseButtonOffset);
        const int32_t buttonState = block.ReadInt(kMouseButtonStateOffset);
        if (button >= 0 && button < kMouseButtonCount)
        {
            if (buttonState == kButtonPressed)
                input->SetKeyState(kKeyFirstMouseButton + button, true);
            else if (buttonState == kButtonReleased)
                input->SetKeyState(kKeyFirstMouseButton + button, false);
        }

        int32_t count = block.ReadInt(kKeyEventCountOffset);
        if (count > static_cast<int32_t>(kMaxKeyEvents))
            count = kMaxKeyEvents;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t code = block.ReadInt(kKeyCodesOffset + 4u * static_cast<uint32_t>(i));
            const int32_t kind = block.ReadInt(kKeyKindsOffset + 4u * static_cast<uint32_t>(i));
            if (code < 0 || code >= kKeyCodeCount)
                continue;
            if (kind == kKindKeyDown)
                input->SetKeyState(code, true);
            else if (kind == kKindKeyUp)
                input->SetKeyState(code, false);
        }

        const Vector2f position(static_cast<float>(block.ReadInt(kMouseXOffset)),
                                static_cast<float>(block.ReadInt(kMouseYOffset)));
        input->SetMousePosition(position);
        input->SetMouseDelta(
            Vector4f(position.x - m_LastMousePosition.x, position.y - m_LastMousePosition.y, 0.0f, 0.0f));
        m_LastMousePosition = position;
    }
    block.WriteInt(kKeyEventCountOffset, 0);

    if (block.ReadInt(kResetOffset) != 0)
    {
        if (input != nullptr)
        {
            input->ResetInputAxes();
            input->Reset();
        }
        block.WriteInt(kMouseButtonStateOffset, kButtonNoChange);
        block.WriteInt(kKeyEventCountOffset, 0);
        block.WriteInt(kResetOffset, 0);
    }

    SendGUIEvents(0);
    block.Unlock();
}

// --- The module ---

namespace
{
void RegisterModuleICalls_NScreen() {}

struct NScreenUpdateStep
{
    static const char* GetName() { return GetPlayerLoopSlotName(kPlayerLoopEarlyUpdateNScreenUpdate); }
    static void Call()
    {
        if (g_NScreenBridge != nullptr)
            g_NScreenBridge->Update();
    }
};

struct NScreenShutdownForwarder
{
    static const char* GetName() { return "playerQuit.g_NScreenBridge->Shutdown()"; }
    static void Call()
    {
        if (g_NScreenBridge != nullptr)
            g_NScreenBridge->Shutdown();
    }
};
} // namespace

int GetActiveTouchCount()
{
    return 0;
}

void InitializeModule_NScreen()
{
    if (!HasARGV("nscreenid"))
        return;
    NScreenBridge* bridge = Object::Produce<NScreenBridge>();
    bridge->Reset();
    bridge->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    bridge->SetHideFlags(Object::kHideAndDontSave);
    g_NScreenBridge = bridge;
    bridge->InitClient(StringToInt(GetFirstValueForARGV("nscreenid").c_str()));
    gPlayerLoopCallbacks.slots[kPlayerLoopEarlyUpdateNScreenUpdate] =
        profiling::CallbacksProfiler<NScreenUpdateStep>::Forward;
    GlobalCallbacks::Get().playerQuit.Register(profiling::CallbacksProfiler<NScreenShutdownForwarder>::Forward);
}

void CleanupModule_NScreen()
{
    if (g_NScreenBridge == nullptr)
        return;
    g_NScreenBridge->Shutdown();
    NScreenBridge* bridge = g_NScreenBridge;
    g_NScreenBridge = nullptr;
    DestroySingleObject(bridge);
}

extern "C" void RegisterModule_NScreen()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_NScreen);
    manager.m_InitializeCallbacks.Register(InitializeModule_NScreen);
    manager.m_CleanupCallbacks.Register(CleanupModule_NScreen);
}
