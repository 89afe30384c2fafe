#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/ApplicationInfo.h"
#include "PlatformDependent/Linux/RenderSurfaceFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/PluginInterface/ExtensionPlugins.h"
#include "Runtime/PluginInterface/KavexInterfaceRegistry.h"
#include "Runtime/PluginInterface/NativePlugins.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
std::vector<std::string> s_JournalLines;
} // namespace

// What the test plugins write to; they bind it from the player when they
// open.
extern "C" __attribute__((visibility("default"))) void KavexTestJournalAppend(const char* line)
{
    s_JournalLines.push_back(line);
}

namespace
{
// The test plugins, built into Plugins/ beside the player. Each test starts
// and ends with no plugin loaded, no device announced and its own
// device-event listeners only.
class NativePluginsFixture
{
public:
    NativePluginsFixture()
        : m_SavedCallbacks(GlobalCallbacks::Get().graphicsDeviceEvent), m_SavedRenderer(GetKavexGraphicsRenderer())
    {
        UnloadAllPlugins();
        GlobalCallbacks::Get().graphicsDeviceEvent.Clear();
        PluginsSetGraphicsDevice(nullptr, kKavexGfxRendererNull, kKavexGfxDeviceEventShutdown);
        ClearExtensionPluginsForTests();
        s_JournalLines.clear();
    }
    ~NativePluginsFixture()
    {
        UnloadAllPlugins();
        PluginsSetGraphicsDevice(nullptr, kKavexGfxRendererNull, kKavexGfxDeviceEventShutdown);
        GlobalCallbacks::Get().graphicsDeviceEvent = m_SavedCallbacks;
        SetKavexGraphicsRenderer(m_SavedRenderer);
        ClearExtensionPluginsForTests();
    }

    static std::string PluginPath(const char* variant)
    {
        return std::string(AppendPathName(GetFileSystem().GetApplicationContentsPath(), "Plugins").c_str()) +
               "/KavexTestPlugin" + variant + ".so";
    }
    static void* Load(const char* variant)
    {
        void* handle = nullptr;
        FindAndLoadKavexPlugin((std::string("KavexTestPlugin") + variant).c_str(), &handle);
        return handle;
    }
    static std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> lines;
        lines.swap(s_JournalLines);
        return lines;
    }
    static bool IsMapped(const std::string& path)
    {
        const std::vector<core::string> libraries = GetLoadedDylibs();
        return std::find(libraries.begin(), libraries.end(), core::string(path.c_str())) != libraries.end();
    }

    static void HostListener(KavexGfxDeviceEventType event)
    {
        s_JournalLines.push_back("host:device " + std::to_string(event));
    }

private:
    CallbackArray1<KavexGfxDeviceEventType> m_SavedCallbacks;
    KavexGfxRenderer m_SavedRenderer;
};

typedef std::vector<std::string> Lines;
} // namespace

UNIT_TEST_SUITE(NativePlugins)
{
    TEST_FIXTURE(NativePluginsFixture, AskingTwice_LoadsAndRegistersOnceAndUnloadUnmapsIt)
    {
        void* first = nullptr;
        void* second = nullptr;
        const char* path = FindAndLoadKavexPlugin("KavexTestPluginFull", &first);
        const char* again = FindAndLoadKavexPlugin("KavexTestPluginFull", &second);
        CHECK_EQUAL(PluginPath("Full"), std::string(path));
        CHECK(path == again);
        CHECK(first != nullptr && first == second);
        CHECK_EQUAL(1, PluginsGetCount());
        CHECK(Lines{"Full:load graphics=1"} == TakeJournal());
        CHECK(IsMapped(PluginPath("Full")));

        UnloadAllPlugins();
        CHECK(Lines{"Full:unload"} == TakeJournal());
        CHECK_EQUAL(0, PluginsGetCount());
        // The second open was given back: one close unmaps the library.
        CHECK(!IsMapped(PluginPath("Full")));
    }

    TEST_FIXTURE(NativePluginsFixture, UnknownName_IsReturnedUnchangedAndNothingOpens)
    {
        void* handle = reinterpret_cast<void*>(1);
        const char* name = "KavexNoSuchPlugin";
        CHECK_EQUAL(std::string(name), std::string(FindAndLoadKavexPlugin(name, &handle)));
        CHECK(handle == nullptr);
        CHECK_EQUAL(0, PluginsGetCount());
        CHECK_EQUAL(std::string(name), std::string(FindPluginExecutable(name).c_str()));
    }

    TEST_FIXTURE(NativePluginsFixture, Resolving_FromManyThreadsAtOnce_GivesEachNameItsOwnPath)
    {
        // The script runtime's resolver asks from any thread: the path map
        // is shared by all of them.
        const int kThreads = 4, kNames = 200;
        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [t, &mismatches]
                {
                    for (int i = 0; i < kNames; ++i)
                    {
                        // Every thread asks for the same names, in its own order.
                        const std::string name = "KavexNoSuchPlugin" + std::to_string((i * (t + 1)) % kNames);
                        if (name != FindAndLoadKavexPlugin(name.c_str(), nullptr))
                            ++mismatches[t];
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        CHECK(std::vector<int>(kThreads, 0) == mismatches);
        CHECK_EQUAL(0, PluginsGetCount());
    }

    TEST_FIXTURE(NativePluginsFixture, ALibraryThatDoesNotOpen_IsLoggedAndTheNameReturned)
    {
        const std::string junk = PluginPath("Junk");
        FILE* file = fopen(junk.c_str(), "w");
        CHECK(file != nullptr);
        if (file == nullptr)
            return;
        fputs("not a library", file);
        fclose(file);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, ("Couldn't open " + junk + ", error: ").c_str());
        const char* name = "KavexTestPluginJunk";
        void* handle = nullptr;
        CHECK(FindAndLoadKavexPlugin(name, &handle) == name);
        CHECK(handle == nullptr);
        CHECK_EQUAL(0, PluginsGetCount());
        remove(junk.c_str());
    }

    TEST_FIXTURE(NativePluginsFixture, RenderOnlyPlugin_HearsRenderEventsWhileADeviceExists)
    {
        Load("RenderOnly");
        PluginsRenderMarker(5);
        CHECK(TakeJournal().empty());
        PluginsSetGraphicsDevice(nullptr, kKavexGfxRendererOpenGLCore, kKavexGfxDeviceEventInitialize);
        PluginsRenderMarker(5);
        PluginsRenderMarker(9);
        PluginsSetGraphicsDevice(nullptr, kKavexGfxRendererOpenGLCore, kKavexGfxDeviceEventShutdown);
        PluginsRenderMarker(6);
        CHECK(Lines({"RenderOnly:render 5", "RenderOnly:render 9"}) == TakeJournal());
        CHECK_EQUAL(0, KavexRenderingExtPluginsCount());
    }

    TEST_FIXTURE(NativePluginsFixture, BarePlugin_IsRegisteredAndCounted)
    {
        CHECK(Load("Bare") != nullptr);
        CHECK_EQUAL(1, PluginsGetCount());
        KavexAudioEffectDefinition** definitions = reinterpret_cast<KavexAudioEffectDefinition**>(0x10);
        CHECK_EQUAL(0, GetAudioEffectDefinitions(0, &definitions));
        CHECK(definitions == reinterpret_cast<KavexAudioEffectDefinition**>(0x10));
    }

    TEST_FIXTURE(NativePluginsFixture, DeviceEvents_ReachListenersThenPluginsAndLatePluginsHearTheDevice)
    {
        GetKavexGraphicsInterface()->RegisterDeviceEventCallback(HostListener);
        Load("Full");
        CHECK(Lines{"Full:load graphics=1"} == TakeJournal());
        int metalDevice = 0;
        PluginsSetGraphicsDevice(&metalDevice, kKavexGfxRendererMetal, kKavexGfxDeviceEventInitialize);
        CHECK(Lines({"host:device 0", "Full:device 1,16,0"}) == TakeJournal());
        CHECK_EQUAL(kKavexGfxRendererMetal, GetKavexGraphicsRenderer());

        // A plugin loaded while the device exists hears it right after its load.
        Load("DeviceOnly");
        CHECK(Lines{"DeviceOnly:device 1,16,0"} == TakeJournal());

        // Shutting down keeps the renderer as it was.
        PluginsSetGraphicsDevice(nullptr, kKavexGfxRendererMetal, kKavexGfxDeviceEventShutdown);
        CHECK(Lines({"host:device 1", "Full:device 0,16,1", "DeviceOnly:device 0,16,1"}) == TakeJournal());
        CHECK_EQUAL(kKavexGfxRendererMetal, GetKavexGraphicsRenderer());
    }

    TEST(GfxInited_StoresTheRenderer_AndReadiesTheMetalSurfacesOnlyForMetal)
    {
        const int savedRenderer = g_Renderer;
        const GfxDeviceRenderer renderers[] = {kGfxRendererOpenGLCore, kGfxRendererMetal};
        for (GfxDeviceRenderer renderer : renderers)
        {
            ResetRenderingMTL();
            GfxDevice device(renderer);
            GfxDevice* saved = SetGfxDevice(&device);
            KavexGfxInitedCallback();
            SetGfxDevice(saved);
            CHECK_EQUAL(int(renderer), g_Renderer);
            CHECK_EQUAL(renderer == kGfxRendererMetal, GetMTLTextureDescriptorsTakeUsage());
        }
        ResetRenderingMTL();
        g_Renderer = savedRenderer;
    }

    TEST_FIXTURE(NativePluginsFixture, Preloading_AnnouncesTheNullRendererAfterEachPlugin)
    {
        SetKavexGraphicsRenderer(kKavexGfxRendererOpenGLCore);
        GetKavexGraphicsInterface()->RegisterDeviceEventCallback(HostListener);
        std::vector<core::string> names = {core::string("KavexTestPluginFull"),
                                           core::string("KavexTestPluginDeviceOnly")};
        PluginsLoadPreloadedPlugins(names);
        CHECK(Lines({"Full:load graphics=1", "host:device 0", "Full:device 0,4,0", "host:device 0", "Full:device 0,4,0",
                     "DeviceOnly:device 0,4,0"}) == TakeJournal());
        CHECK_EQUAL(kKavexGfxRendererNull, GetKavexGraphicsRenderer());
        CHECK_EQUAL(2, PluginsGetCount());
        // A name that loads nothing still announces to those loaded.
        PluginsLoadPreloadedPlugins(std::vector<core::string>{core::string("KavexNoSuchPlugin")});
        CHECK(Lines({"host:device 0", "Full:device 0,4,0", "DeviceOnly:device 0,4,0"}) == TakeJournal());
    }

    TEST_FIXTURE(NativePluginsFixture, AudioEffectDefinitions_ComeFromThePluginAtTheIndex)
    {
        Load("Bare");
        Load("Full");
        KavexAudioEffectDefinition** definitions = nullptr;
        CHECK_EQUAL(0, GetAudioEffectDefinitions(0, &definitions));
        CHECK_EQUAL(3, GetAudioEffectDefinitions(1, &definitions));
        CHECK(definitions != nullptr);
        KavexAudioEffectDefinition** untouched = nullptr;
        CHECK_EQUAL(0, GetAudioEffectDefinitions(static_cast<unsigned>(PluginsGetCount()), &untouched));
        CHECK(untouched == nullptr);
    }

    TEST_FIXTURE(NativePluginsFixture, ExtensionEntryPoints_JoinTheListsUntilTheLibraryCloses)
    {
        void* handle = Load("Full");
        CHECK_EQUAL(1, KavexRenderingExtPluginsCount());
        CHECK(GetRenderingExtPlugins()[0].handle == handle);
        CHECK(PluginsIssueRenderingExtQuery(kKavexRenderingExtQueryVRDeviceFlag,
                                            kGfxDeviceRenderingExtQueryMethodAnyTrue));
        PluginsIssueRenderingExtEvent(kKavexRenderingExtEventStereoEyeBegin, nullptr);
        CHECK_EQUAL(1, KavexShaderCompilerExtPluginsCount());
        ShaderKeywordSet reserved;
        reserved.Enable(keywords::Create("KAVEX_TEST_NATIVE_PLUGIN"));
        CHECK(KavexShaderExtPluginKeywordsEnabled(reserved));
        TakeJournal();

        UnloadAllPlugins();
        CHECK_EQUAL(0, KavexRenderingExtPluginsCount());
        CHECK_EQUAL(0, KavexShaderCompilerExtPluginsCount());
        // Nothing is left to call into the closed library.
        PluginsIssueRenderingExtEvent(kKavexRenderingExtEventStereoEyeBegin, nullptr);
        CHECK(Lines{"Full:unload"} == TakeJournal());
    }

    TEST(Digests_AreMD5AndSHA1)
    {
        const unsigned char text[] = {'a', 'b', 'c'};
        unsigned char md5[16], sha1[20];
        CHECK(ComputeMD5Hash(text, sizeof(text), md5));
        CHECK(ComputeSHA1Hash(text, sizeof(text), sha1));
        auto hex = [](const unsigned char* bytes, size_t size)
        {
            std::string out;
            char pair[3];
            for (size_t i = 0; i < size; ++i)
            {
                snprintf(pair, sizeof(pair), "%02x", bytes[i]);
                out += pair;
            }
            return out;
        };
        CHECK_EQUAL(std::string("900150983cd24fb0d6963f7d28e17f72"), hex(md5, sizeof(md5)));
        CHECK_EQUAL(std::string("a9993e364706816aba3e25717850c26c9cd0d89d"), hex(sha1, sizeof(sha1)));
    }
}
