#include "Runtime/Export/AssetBundleBindings.h"

#include "Runtime/AssetBundles/AssetBundleArchiveTestFixtures.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
const char kBundleMainThreadOnlyTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead "
    "move initialization code to the Awake or Start function.";

core::string AssetBundleCase(const char* method, void** arguments, int count)
{
    MonoObject* answer = TestScripts::CallStatic("AssetBundleCases", method, arguments, count);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}

// A bundle archive on disk; whatever a failed case left loaded is
// unloaded at the end, and the cache a conversion opened is closed so its
// index thread is joined before the runner exits.
struct ScriptBundleArchiveFixture : BundleArchiveFixture
{
    ~ScriptBundleArchiveFixture() override
    {
        UnloadAllAssetBundles(true);
        GetCachingManager().Dispose();
    }
};
} // namespace

INTEGRATION_TEST_SUITE(AssetBundleBindings)
{
    // Loads from a file and from bytes, at once and through a request
    // whose assetBundle waits for the load; null inputs; unloading; the
    // withdrawn members on an unloaded bundle; requests without their
    // operation; worker threads.
    TEST_FIXTURE(ScriptBundleArchiveFixture, ScriptTable_Loads)
    {
        const core::string path = AppendPathName(GetTemporaryRoot(), "alpha.bundle");
        WriteArchive(path, kLz4Chunks, BundleNodes("alpha"));
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("alpha"));
        MonoArray* managedBytes = scripting_array_new(GetCommonScriptingClasses().byte, 1, bytes.size());
        memcpy(scripting_array_element_ptr(managedBytes, 0, 1), bytes.data(), bytes.size());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "alpha.bundle.missing");
        void* arguments[] = {MonoStringNew(path.c_str()), managedBytes};
        CHECK_EQUAL("", AssetBundleCase("Loads", arguments, 2));
    }
}

INTEGRATION_TEST_SUITE(AssetBundleBindings)
{
    // Contains by any letter case and by short name; a streamed-scene
    // bundle refuses every asset load but lists its scenes.
    TEST_FIXTURE(AssetBundleFixture, ScriptTable_Lookups)
    {
        AssetBundle* assets = MakeBundle("assets");
        assets->m_Container.insert(AssetBundle::AssetMap::value_type("assets/textures/wood.png", Info(0, 0, 0)));
        assets->BuildLookupAndNameContainerFromPathContainer();
        AssetBundle* scenes = MakeBundle("scenes");
        scenes->m_IsStreamedSceneAssetBundle = true;
        scenes->m_Container.insert(AssetBundle::AssetMap::value_type("assets/one.kavex", Info(0, 0, 0)));
        scenes->BuildLookupAndNameContainerFromPathContainer();
        void* arguments[] = {Scripting::ScriptingWrapperFor(assets), Scripting::ScriptingWrapperFor(scenes)};
        CHECK_EQUAL("", AssetBundleCase("Lookups", arguments, 2));
    }

    TEST_FIXTURE(ObjectTestFixture, ScriptTable_Manifest)
    {
        AssetBundleManifest* manifest = Make<AssetBundleManifest>();
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
        {
            manifest->m_AssetBundleNames[i] = names[i];
            manifest->m_AssetBundleInfos[i];
        }
        manifest->m_AssetBundlesWithVariant.insert(1);
        manifest->m_AssetBundleInfos[0].AssetBundleHash = Hash128(1u, 0u, 0u, 2u);
        manifest->m_AssetBundleInfos[0].AssetBundleDependencies.insert(1);
        manifest->m_AssetBundleInfos[1].AssetBundleDependencies.insert(2);
        void* arguments[] = {Scripting::ScriptingWrapperFor(manifest)};
        CHECK_EQUAL("", AssetBundleCase("Manifest", arguments, 1));
    }
}
