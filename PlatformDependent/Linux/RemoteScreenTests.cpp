#include "PlatformDependent/Linux/RemoteScreen.h"

#include <cerrno>
#include <cfloat>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/SimulatedInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/NumberConversion.h"

using namespace NScreenLayout;

namespace
{
// A device that hands out a frame of a known pattern with alpha 0, and
// counts what it was asked for.
class RemoteScreenCaptureDevice : public GfxDevice
{
public:
    RemoteScreenCaptureDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    bool IsValidState() override { return valid; }
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        ++captures;
        lastWidth = width;
        lastHeight = height;
        (void)x;
        (void)y;
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        for (size_t i = 0; i < bytes; ++i)
            rgba[i] = (i % 4 == 3) ? 0 : static_cast<uint8_t>(i * 7);
        return true;
    }

    bool valid = true;
    int captures = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

// The host's side of a block of this process's own (a name no other test
// run shares), a client bridge over it, an input manager, a screen manager
// and a capturing device; everything found before is put back.
struct RemoteScreenFixture : ObjectTestFixture
{
    const int clientId = 500000 + static_cast<int>(getpid() % 400000);
    const core::string name = kNScreenSharedMemoryName + IntToString(clientId);
    Object* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
    InputManager* input = Make<InputManager>();
    GfxDevice* previousDevice = nullptr;
    RemoteScreenCaptureDevice device;
    bool createdScreen = false;
    Resolution previousResolution;
    SimulatedInputButtons previousButtons = GetSimulatedInputButtons();
    NScreenSharedMem* host = nullptr;
    NScreenBridge* bridge = nullptr;

    RemoteScreenFixture()
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        previousDevice = SetGfxDevice(&device);
        if (GetScreenManagerPtr() == nullptr)
        {
            InitScreenManager();
            createdScreen = true;
        }
        previousResolution = GetScreenManager().GetCurrentResolution();
        SetSimulatedInputButtons({false, false});
        GetGUIEventManager().ClearEvents();
    }

    ~RemoteScreenFixture()
    {
        if (bridge != nullptr)
            bridge->Shutdown();
        delete host;
        SetManagerPtrInContext(ManagerContext::kInputManager, previousInput);
        SetGfxDevice(previousDevice);
        if (createdScreen)
            ReleaseScreenManager();
        else
            GetScreenManager().SetResolutionImmediate(previousResolution.width, previousResolution.height, false,
                                                      previousResolution.refreshRate);
        SetSimulatedInputButtons(previousButtons);
        GetGUIEventManager().ClearEvents();
    }

    // Creates the block as the host would, then connects a client to it.
    void Connect(int width, int height)
    {
        host = new NScreenSharedMem(kPixelBytes, true, name);
        CHECK(host->Init());
        host->WriteInt(kWidthOffset, width);
        host->WriteInt(kHeightOffset, height);
        host->WriteInt(kMouseButtonStateOffset, kButtonNoChange);
        GetScreenManager().SetResolutionImmediate(width, height, false, 0);
        bridge = Make<NScreenBridge>();
        bridge->InitClient(clientId);
    }

    void QueueKey(int index, int code, int kind)
    {
        host->WriteInt(kKeyCodesOffset + 4 * index, code);
        host->WriteInt(kKeyKindsOffset + 4 * index, kind);
    }

    // A new frame of the player: the frame's marks are cleared first.
    void Frame()
    {
        input->InputEndFrame();
        bridge->Update();
    }

    bool AllAlphaOpaque(size_t bytes) const
    {
        for (size_t i = 3; i < bytes; i += 4)
            if (host->GetPixelData()[i] != 255)
                return false;
        return true;
    }
};

bool SharedMemoryExists(const core::string& name)
{
    const int descriptor = shm_open(("/" + name).c_str(), O_RDWR, 0600);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}
} // namespace

UNIT_TEST_SUITE(RemoteScreen)
{
    TEST(Block_LayoutIsTheWireFormat)
    {
        CHECK_EQUAL(3686736u, static_cast<unsigned>(kBlockSize));
        CHECK_EQUAL(336u, static_cast<unsigned>(kHeaderSize));
        CHECK_EQUAL(292u, static_cast<unsigned>(kMutexOffset));
        NScreenSharedMem unmapped(kPixelBytes, false, "x");
        CHECK_EQUAL(static_cast<size_t>(kBlockSize), unmapped.GetLength());
    }

    TEST_FIXTURE(RemoteScreenFixture, Client_WithoutAHostBlock_CreatesNoneAndStaysUnmapped)
    {
        bridge = Make<NScreenBridge>();
        bridge->InitClient(clientId);
        CHECK_EQUAL(clientId, bridge->GetClientId());
        CHECK(bridge->GetSharedMem() != nullptr && !bridge->GetSharedMem()->IsMapped());
        CHECK(!SharedMemoryExists(name));
        bridge->Update(); // nothing to do, nothing to crash on
    }

    TEST_FIXTURE(RemoteScreenFixture, Client_NamesTheBlockAfterItsId)
    {
        bridge = Make<NScreenBridge>();
        bridge->InitClient(7);
        CHECK_EQUAL("/KavexRemoteGameNScreen7", bridge->GetSharedMem()->GetName());
        bridge->Shutdown();
        CHECK_EQUAL(-1, bridge->GetClientId());
        CHECK(bridge->GetSharedMem() == nullptr);
    }

    TEST_FIXTURE(RemoteScreenFixture, Client_RefusesABlockShorterThanTheLayout)
    {
        const off_t sizes[] = {0, kHeaderSize, kBlockSize - 1};
        for (off_t size : sizes)
        {
            const int descriptor = shm_open(("/" + name).c_str(), O_CREAT | O_RDWR, 0600);
            CHECK(descriptor >= 0);
            CHECK_EQUAL(0, ftruncate(descriptor, size));
            NScreenSharedMem client(kPixelBytes, false, name);
            CHECK(!client.Init());
            CHECK(!client.IsMapped());
            close(descriptor);
            shm_unlink(("/" + name).c_str());
        }
    }

    TEST_FIXTURE(RemoteScreenFixture, Host_UnlinksItsBlock_ClientDoesNot)
    {
        Connect(64, 32);
        CHECK(bridge->GetSharedMem()->IsMapped());
        bridge->Shutdown();
        CHECK(SharedMemoryExists(name));
        delete host;
        host = nullptr;
        CHECK(!SharedMemoryExists(name));
    }

    TEST_FIXTURE(RemoteScreenFixture, SizeRequest_SwitchesFirst_ThenTheNextFrameCapturesWithOpaqueAlpha)
    {
        Connect(1024, 768);
        host->WriteInt(kWidthOffset, 800);
        host->WriteInt(kHeightOffset, 600);
        const size_t frameBytes = 800 * 600 * 4;
        host->GetPixelData()[frameBytes + 3] = 17;
        Frame();
        CHECK_EQUAL(800, GetScreenManager().GetWidth());
        CHECK_EQUAL(600, GetScreenManager().GetHeight());
        CHECK(!GetScreenManager().IsFullScreen());
        CHECK_EQUAL(0, device.captures);

        Frame();
        CHECK_EQUAL(1, device.captures);
        CHECK_EQUAL(800, device.lastWidth);
        CHECK_EQUAL(600, device.lastHeight);
        CHECK(AllAlphaOpaque(frameBytes));
        CHECK_EQUAL(static_cast<uint8_t>(7), host->GetPixelData()[1]); // the colour bytes are the frame's
        CHECK_EQUAL(17, host->GetPixelData()[frameBytes + 3]);         // nothing past the frame
    }

    TEST_FIXTURE(RemoteScreenFixture, SizeRequest_OutsideThePixelArea_IsRefused)
    {
        struct Case
        {
            int width, height;
            bool applied;
        };
        const Case cases[] = {
            {0, 600, false},       {640, -1, false},  {-640, -480, false}, {1281, 720, false}, {1280, 721, false},
            {65536, 65536, false}, {1280, 720, true}, {720, 1280, true},   {3000, 300, true},
        };
        Connect(320, 200);
        for (const Case& c : cases)
        {
            GetScreenManager().SetResolutionImmediate(320, 200, false, 0);
            host->WriteInt(kWidthOffset, c.width);
            host->WriteInt(kHeightOffset, c.height);
            const int captures = device.captures;
            Frame();
            CHECK_EQUAL(c.applied ? c.width : 320, GetScreenManager().GetWidth());
            CHECK_EQUAL(c.applied ? c.height : 200, GetScreenManager().GetHeight());
            CHECK_EQUAL(captures, device.captures);
        }
    }

    TEST_FIXTURE(RemoteScreenFixture, Capture_WaitsForAValidDevice)
    {
        Connect(16, 16);
        device.valid = false;
        Frame();
        CHECK_EQUAL(0, device.captures);
        device.valid = true;
        Frame();
        CHECK_EQUAL(1, device.captures);
    }

    TEST_FIXTURE(RemoteScreenFixture, KeyEvents_ApplyInOrder_AndTheCountIsCleared)
    {
        Connect(16, 16);
        QueueKey(0, 'a', kKindKeyDown);
        QueueKey(1, 'a', kKindKeyUp);
        QueueKey(2, 'b', kKindKeyDown);
        QueueKey(3, 'c', 9); // not a key event
        host->WriteInt(kKeyEventCountOffset, 4);
        Frame();
        CHECK(input->GetKeyDown('a') && input->GetKeyUp('a'));
        CHECK(input->GetKey('b') && input->GetKeyDown('b'));
        CHECK(!input->GetKey('c'));
        CHECK_EQUAL(0, host->ReadInt(kKeyEventCountOffset));
        // The count was cleared: nothing repeats.
        Frame();
        CHECK(!input->GetKeyDown('b') && input->GetKey('b'));
    }

    TEST_FIXTURE(RemoteScreenFixture, KeyEvents_CountsAndCodesFromTheHost_AreBounded)
    {
        Connect(16, 16);
        struct Case
        {
            int32_t count;
            int32_t code;
            bool pressed;
        };
        const Case cases[] = {
            {-5, 'k', false}, {0, 'k', false},           {1, 'k', true},         {1000000, 'k', true},
            {1, -1, false},   {1, kKeyCodeCount, false}, {1, 0x7fffffff, false},
        };
        for (const Case& c : cases)
        {
            input->ResetInputAxes();
            for (int i = 0; i < static_cast<int>(kMaxKeyEvents); ++i)
                QueueKey(i, c.code, kKindKeyDown);
            // Bytes right after the arrays must never be taken for events.
            host->WriteInt(kMutexOffset - 4, kKindKeyDown);
            host->WriteInt(kKeyEventCountOffset, c.count);
            Frame();
            if (c.code >= 0 && c.code < kKeyCodeCount)
                CHECK_EQUAL(c.pressed, input->GetKey(c.code));
            CHECK(!input->GetAnyKey() || c.pressed);
            CHECK_EQUAL(0, host->ReadInt(kKeyEventCountOffset));
        }
    }

    TEST_FIXTURE(RemoteScreenFixture, MouseButton_StatesAndBoundedButtonNumbers)
    {
        Connect(16, 16);
        struct Case
        {
            int32_t button, state;
            int key; // the key expected to change, -1 for none
            bool held;
        };
        const Case cases[] = {
            {0, kButtonPressed, 323, true},
            {0, kButtonReleased, 323, false},
            {6, kButtonPressed, 329, true},
            {1, kButtonNoChange, 324, false},
            {1, 7, 324, false},
            {7, kButtonPressed, -1, false},
            {-1, kButtonPressed, -1, false},
            {0x7fffffff, kButtonPressed, -1, false},
        };
        for (const Case& c : cases)
        {
            input->ResetInputAxes();
            host->WriteInt(kMouseButtonOffset, c.button);
            host->WriteInt(kMouseButtonStateOffset, c.state);
            Frame();
            if (c.key >= 0)
                CHECK_EQUAL(c.held, input->GetKey(c.key));
            else
                CHECK(!input->GetAnyKey());
        }
    }

    TEST_FIXTURE(RemoteScreenFixture, MousePosition_DeltaFollowsThePreviousUpdate)
    {
        Connect(16, 16);
        const int positions[][4] = {{100, 50, 100, 50}, {110, 50, 10, 0}, {110, 50, 0, 0}, {-20, 70, -130, 20}};
        for (const auto& p : positions)
        {
            host->WriteInt(kMouseXOffset, p[0]);
            host->WriteInt(kMouseYOffset, p[1]);
            input->AddMouseScroll(3.0f, 4.0f);
            Frame();
            CHECK_EQUAL(static_cast<float>(p[0]), input->GetMousePosition().x);
            CHECK_EQUAL(static_cast<float>(p[1]), input->GetMousePosition().y);
            CHECK_EQUAL(static_cast<float>(p[2]), input->GetMouseDelta().x);
            CHECK_EQUAL(static_cast<float>(p[3]), input->GetMouseDelta().y);
            CHECK_EQUAL(0.0f, input->GetMouseScrollDelta().x);
            CHECK_EQUAL(0.0f, input->GetMouseScrollDelta().y);
        }
    }

    TEST_FIXTURE(RemoteScreenFixture, Reset_ReleasesEverythingAndStopsButtonChangesUntilTheHostWritesAgain)
    {
        Connect(16, 16);
        host->WriteInt(kMouseButtonOffset, 0);
        host->WriteInt(kMouseButtonStateOffset, kButtonPressed);
        QueueKey(0, 'q', kKindKeyDown);
        host->WriteInt(kKeyEventCountOffset, 1);
        Frame();
        CHECK(input->GetKey('q') && input->GetKey(323));

        host->WriteInt(kResetOffset, 1);
        Frame();
        CHECK(!input->GetKey('q') && !input->GetKey(323));
        CHECK_EQUAL(0, host->ReadInt(kResetOffset));
        CHECK_EQUAL(static_cast<int32_t>(kButtonNoChange), host->ReadInt(kMouseButtonStateOffset));
        CHECK_EQUAL(0, host->ReadInt(kKeyEventCountOffset));
        Frame();
        CHECK(!input->GetKey(323));
    }

    TEST_FIXTURE(RemoteScreenFixture, HostInput_BecomesGUIEventsForDisplayZero)
    {
        Connect(200, 100);
        host->WriteInt(kMouseXOffset, 30);
        host->WriteInt(kMouseYOffset, 40);
        host->WriteInt(kMouseButtonOffset, 0);
        host->WriteInt(kMouseButtonStateOffset, kButtonPressed);
        Frame();
        GUIEventManager& queue = GetGUIEventManager();
        CHECK_EQUAL(2u, queue.GetEventCount());
        if (queue.GetEventCount() == 2)
        {
            CHECK_EQUAL(static_cast<int>(InputEvent::kMouseMove), queue.GetEventAtIndex(0).type);
            CHECK_EQUAL(static_cast<int>(InputEvent::kMouseDown), queue.GetEventAtIndex(1).type);
            CHECK_EQUAL(30.0f, queue.GetEventAtIndex(1).mousePosition.x);
            CHECK_EQUAL(60.0f, queue.GetEventAtIndex(1).mousePosition.y);
            CHECK_EQUAL(0, queue.GetEventAtIndex(1).displayIndex);
        }
    }

    TEST(Module_WithoutTheOption_MakesNoBridgeAndLeavesTheStepEmpty)
    {
        ModuleManager::Get().Load();
        CHECK(ModuleManager::Get().m_InitializeCallbacks.IsRegistered(&InitializeModule_NScreen));
        CHECK(ModuleManager::Get().m_CleanupCallbacks.IsRegistered(&CleanupModule_NScreen));

        const PlayerLoopCallbacks::StepFunction step = gPlayerLoopCallbacks.slots[kPlayerLoopEarlyUpdateNScreenUpdate];
        InitializeModule_NScreen();
        CHECK(g_NScreenBridge == nullptr);
        CHECK(gPlayerLoopCallbacks.slots[kPlayerLoopEarlyUpdateNScreenUpdate] == step);
        CleanupModule_NScreen();
        CHECK_EQUAL(0, GetActiveTouchCount());
    }

    TEST_FIXTURE(RemoteScreenFixture, DestroyedBridge_IsNoLongerTheModulesBridge)
    {
        NScreenBridge* previous = g_NScreenBridge;
        bridge = Make<NScreenBridge>();
        g_NScreenBridge = bridge;
        DestroySingleObject(bridge);
        bridge = nullptr;
        CHECK(g_NScreenBridge == nullptr);
        CleanupModule_NScreen(); // nothing left to destroy
        g_NScreenBridge = previous;
    }

    TEST(FillAlpha_SetsOnlyEveryFourthByte_AlignedOrNot)
    {
        std::vector<uint8_t> bytes(4 * 37 + 1, 0x11);
        for (size_t start = 0; start < 2; ++start)
        {
            std::fill(bytes.begin(), bytes.end(), 0x11);
            NScreenFillAlpha(bytes.data() + start, 4 * 37);
            for (size_t i = 0; i < bytes.size(); ++i)
            {
                const bool alpha = i >= start && i < start + 4 * 37 && (i - start) % 4 == 3;
                CHECK_EQUAL(alpha ? 255 : 0x11, bytes[i]);
            }
        }
    }
}
