#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/KavexInterfaceRegistry.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The device-event listeners and the event-id counter saved and restored
// around each test, so tests see only their own callbacks.
class GraphicsInterfaceFixture
{
public:
    GraphicsInterfaceFixture()
        : m_SavedCallbacks(GlobalCallbacks::Get().graphicsDeviceEvent),
          m_SavedEventStart(GetKavexRenderingExtEventStart()), m_SavedRenderer(GetKavexGraphicsRenderer())
    {
        GlobalCallbacks::Get().graphicsDeviceEvent.Clear();
        s_Heard.clear();
    }
    ~GraphicsInterfaceFixture()
    {
        GlobalCallbacks::Get().graphicsDeviceEvent = m_SavedCallbacks;
        SetKavexRenderingExtEventStart(m_SavedEventStart);
        SetKavexGraphicsRenderer(m_SavedRenderer);
    }

    IKavexGraphics& Graphics() { return *GetKavexInterfaces()->Get<IKavexGraphics>(); }

    // Which listener heard which event, in call order.
    static std::vector<std::pair<char, int>> s_Heard;
    static void ListenerA(KavexGfxDeviceEventType event) { s_Heard.push_back({'A', event}); }
    static void ListenerB(KavexGfxDeviceEventType event) { s_Heard.push_back({'B', event}); }
    static void ListenerC(KavexGfxDeviceEventType event) { s_Heard.push_back({'C', event}); }
    static void Quiet(KavexGfxDeviceEventType) {}

private:
    CallbackArray1<KavexGfxDeviceEventType> m_SavedCallbacks;
    int m_SavedEventStart;
    KavexGfxRenderer m_SavedRenderer;
};
std::vector<std::pair<char, int>> GraphicsInterfaceFixture::s_Heard;

int s_PluginInterfaceA = 0;
int s_PluginInterfaceB = 0;
IKavexInterface* AsInterface(int& object)
{
    return reinterpret_cast<IKavexInterface*>(&object);
}
} // namespace

UNIT_TEST_SUITE(KavexInterfaceRegistry)
{
    TEST(Identifiers_AreOrderedByTheHighHalfThenTheLowHalfUnsigned)
    {
        const KavexInterfaceGUID small(1, ~0ULL), large(2, 0), top(~0ULL, 0);
        CHECK(small < large && large < top && !(large < small));
        CHECK(KavexInterfaceGUID(5, 1) < KavexInterfaceGUID(5, ~0ULL));
        CHECK(!(KavexInterfaceGUID(5, 1) < KavexInterfaceGUID(5, 1)));
    }

    TEST(Graphics_IsRegisteredUnderItsIdentifierInBothForms)
    {
        IKavexInterfaces* interfaces = GetKavexInterfaces();
        IKavexInterface* whole =
            interfaces->GetInterface(KavexInterfaceGUID(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL));
        CHECK(whole != nullptr);
        CHECK(whole == reinterpret_cast<IKavexInterface*>(GetKavexGraphicsInterface()));
        CHECK(whole == interfaces->GetInterfaceSplit(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL));
        // One bit off in either half is another identifier.
        CHECK(interfaces->GetInterfaceSplit(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B10ULL) == nullptr);
        CHECK(interfaces->GetInterfaceSplit(0x7CBA0A9CA4DDB545ULL, 0x8C5AD4926EB17B11ULL) == nullptr);
    }

    TEST(Register_KeepsTheFirstInterfaceOfAnIdentifier)
    {
        IKavexInterfaces* interfaces = GetKavexInterfaces();
        IKavexInterface* engine = interfaces->Get<IKavexGraphics>() != nullptr
                                      ? reinterpret_cast<IKavexInterface*>(interfaces->Get<IKavexGraphics>())
                                      : nullptr;
        interfaces->RegisterInterfaceSplit(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL,
                                           AsInterface(s_PluginInterfaceA));
        CHECK(engine == interfaces->GetInterface(KavexInterfaceGUIDOf<IKavexGraphics>::Value()));

        // A plugin's own identifier, registered in one form, is found in
        // both; the second registration is ignored.
        const KavexInterfaceGUID plugin(0xA11CE00000000001ULL, 0x00000000B0B00002ULL);
        interfaces->RegisterInterface(plugin, AsInterface(s_PluginInterfaceA));
        interfaces->RegisterInterfaceSplit(plugin.m_GUIDHigh, plugin.m_GUIDLow, AsInterface(s_PluginInterfaceB));
        CHECK(interfaces->GetInterface(plugin) == AsInterface(s_PluginInterfaceA));
        CHECK(interfaces->GetInterfaceSplit(plugin.m_GUIDHigh, plugin.m_GUIDLow) == AsInterface(s_PluginInterfaceA));
    }

    TEST_FIXTURE(GraphicsInterfaceFixture, ReserveEventIDRange_ReturnsTheCounterAfterTheReservation)
    {
        SetKavexRenderingExtEventStart(7);
        CHECK_EQUAL(17, Graphics().ReserveEventIDRange(10));
        CHECK_EQUAL(20, Graphics().ReserveEventIDRange(3));
        CHECK_EQUAL(20, Graphics().ReserveEventIDRange(0));
    }

    TEST_FIXTURE(GraphicsInterfaceFixture, ReserveEventIDRange_FromManyThreads_NeverOverlaps)
    {
        const int kThreads = 4, kReservations = 2000;
        const int start = GetKavexRenderingExtEventStart();
        std::vector<std::vector<int>> results(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [this, t, &results]
                {
                    for (int i = 0; i < kReservations; ++i)
                        results[t].push_back(Graphics().ReserveEventIDRange(2));
                });
        for (std::thread& thread : threads)
            thread.join();
        std::set<int> ends;
        for (const std::vector<int>& list : results)
            ends.insert(list.begin(), list.end());
        CHECK_EQUAL(size_t(kThreads * kReservations), ends.size());
        CHECK_EQUAL(start + 2 * kThreads * kReservations, GetKavexRenderingExtEventStart());
    }

    TEST_FIXTURE(GraphicsInterfaceFixture, DeviceEventCallbacks_UnregisteringKeepsTheOrderOfTheRest)
    {
        Graphics().RegisterDeviceEventCallback(ListenerA);
        Graphics().RegisterDeviceEventCallback(ListenerB);
        Graphics().RegisterDeviceEventCallback(nullptr);
        Graphics().RegisterDeviceEventCallback(ListenerC);
        CHECK_EQUAL(3u, GlobalCallbacks::Get().graphicsDeviceEvent.GetNumRegistered());
        Graphics().UnregisterDeviceEventCallback(ListenerB);
        Graphics().UnregisterDeviceEventCallback(Quiet); // never registered
        GlobalCallbacks::Get().graphicsDeviceEvent.Invoke(kKavexGfxDeviceEventShutdown);
        const std::vector<std::pair<char, int>> expected = {{'A', 1}, {'C', 1}};
        CHECK(expected == s_Heard);
    }

    TEST_FIXTURE(GraphicsInterfaceFixture, DeviceEventCallbacks_The66thIsRefusedWithAnError)
    {
        for (int i = 0; i < 65; ++i)
            Graphics().RegisterDeviceEventCallback(Quiet);
        CHECK_EQUAL(65u, GlobalCallbacks::Get().graphicsDeviceEvent.GetNumRegistered());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Callback registration failed. Increase kMaxCallback.");
        Graphics().RegisterDeviceEventCallback(ListenerA);
        CHECK_EQUAL(65u, GlobalCallbacks::Get().graphicsDeviceEvent.GetNumRegistered());
        CHECK(!GlobalCallbacks::Get().graphicsDeviceEvent.IsRegistered(ListenerA));
    }

    TEST_FIXTURE(GraphicsInterfaceFixture, GetRenderer_IsTheRendererTheDeviceAnnounced)
    {
        SetKavexGraphicsRenderer(kKavexGfxRendererOpenGLCore);
        CHECK_EQUAL(kKavexGfxRendererOpenGLCore, Graphics().GetRenderer());
        SetKavexGraphicsRenderer(kKavexGfxRendererNull);
        CHECK_EQUAL(4, static_cast<int>(Graphics().GetRenderer()));
    }
}
