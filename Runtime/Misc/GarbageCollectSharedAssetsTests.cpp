#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The instance IDs a collection callback of the tests marks, and an object
// type the callback makes while marking (none when null).
std::vector<int> s_GCTestCallbackRoots;
bool s_GCTestCallbackMakesAnObject = false;
int s_GCTestMadeWhileMarking = 0;

void GCTestMarkCallbackRoots(GarbageCollectorThreadState& state)
{
    for (int id : s_GCTestCallbackRoots)
        MarkInstanceIDAsRoot(id, state);
    if (s_GCTestCallbackMakesAnObject && s_GCTestMadeWhileMarking == 0)
    {
        Object* made = Object::Produce<PersistentManagerTestObject>();
        made->Reset();
        s_GCTestMadeWhileMarking = made->GetInstanceID();
    }
}

// Console lines while a collection runs.
std::string s_GCTestConsole;
bool GCTestRecordConsole(LogType, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    s_GCTestConsole += line;
    return true;
}

// Test objects with one reference each, marked by the generic walk; every
// object made is destroyed at the end if the collection left it.
struct GarbageCollectFixture : ObjectTestFixture
{
    GarbageCollectFixture()
    {
        s_GCTestCallbackRoots.clear();
        s_GCTestCallbackMakesAnObject = false;
        s_GCTestMadeWhileMarking = 0;
        GlobalCallbacks::Get().garbageCollectSharedAssets.Register(GCTestMarkCallbackRoots);
    }
    ~GarbageCollectFixture()
    {
        GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(GCTestMarkCallbackRoots);
        if (Object* made = Object::IDToPointer(s_GCTestMadeWhileMarking))
            DestroySingleObject(made);
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
    }

    PersistentManagerTestObject* Asset(bool persistent, Object* reference = nullptr, int hideFlags = 0)
    {
        PersistentManagerTestObject* object = Make<PersistentManagerTestObject>();
        object->reference = PPtr<Object>(reference != nullptr ? reference->GetInstanceID() : 0);
        object->SetIsPersistent(persistent);
        object->SetHideFlags(static_cast<Object::HideFlags>(hideFlags));
        return object;
    }

    GameObject& Scene(const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", "MeshFilter", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // A game object and its components all belonging to a file.
    GameObject& Prefab(const char* name)
    {
        GameObject& gameObject = Scene(name);
        gameObject.SetIsPersistent(true);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            gameObject.GetComponentPtrAtIndex(i)->SetIsPersistent(true);
        return gameObject;
    }

    static bool Alive(int id) { return Object::IDToPointer(id) != nullptr; }

    std::vector<int> gameObjects;
};
} // namespace

UNIT_TEST_SUITE(UnusedAssetCollection)
{
    TEST_FIXTURE(GarbageCollectFixture, Collection_DestroysExactlyWhatNoRootReaches)
    {
        const int kDontUnload = Object::kDontUnloadUnusedAsset;
        // A chain with a cycle from an object its hide flags keep.
        PersistentManagerTestObject* chainEnd = Asset(false);
        PersistentManagerTestObject* chainMiddle = Asset(true, chainEnd);
        chainEnd->reference = PPtr<Object>(chainMiddle->GetInstanceID());
        PersistentManagerTestObject* kept = Asset(true, chainMiddle, kDontUnload);
        // Unreferenced, whether from a file or made at run time; pointing at
        // a live object does not keep the pointer's holder.
        PersistentManagerTestObject* orphanAsset = Asset(true, kept);
        PersistentManagerTestObject* orphanRuntime = Asset(false, chainMiddle);
        // References to no object at all are ignored.
        PersistentManagerTestObject* dangling = Asset(true, nullptr, kDontUnload);
        dangling->reference = PPtr<Object>(0x7ffffff0);
        // A type that holds no references to follow: marked, never walked.
        PreloadData* preload = Make<PreloadData>();
        preload->SetHideFlags(static_cast<Object::HideFlags>(kDontUnload));
        PersistentManagerTestObject* onlyInPreload = Asset(true);
        preload->m_Assets.push_back(PPtr<Object>(onlyInPreload->GetInstanceID()));
        // Bundles stay, referenced or not.
        AssetBundle* bundle = Make<AssetBundle>();
        // A scene object: game object and transform stay; its components
        // are roots, so the mesh its filter holds stays too.
        GameObject& scene = Scene("scene");
        Mesh* sceneMesh = Make<Mesh>();
        scene.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(sceneMesh->GetInstanceID()));
        Mesh* orphanMesh = Make<Mesh>();
        // Held by a collection callback only.
        PersistentManagerTestObject* fromCallback = Asset(true);
        s_GCTestCallbackRoots.push_back(fromCallback->GetInstanceID());
        s_GCTestCallbackRoots.push_back(0);

        struct Expectation
        {
            const char* name;
            int id;
            bool survives;
        } expectations[] = {
            {"kept by hide flags", kept->GetInstanceID(), true},
            {"reached from a kept object", chainMiddle->GetInstanceID(), true},
            {"end of a cycle", chainEnd->GetInstanceID(), true},
            {"unreferenced asset", orphanAsset->GetInstanceID(), false},
            {"unreferenced run-time object", orphanRuntime->GetInstanceID(), false},
            {"kept, with a dangling reference", dangling->GetInstanceID(), true},
            {"no-references type kept", preload->GetInstanceID(), true},
            {"behind a no-references type", onlyInPreload->GetInstanceID(), false},
            {"asset bundle", bundle->GetInstanceID(), true},
            {"scene game object", scene.GetInstanceID(), true},
            {"scene transform", scene.QueryTransform()->GetInstanceID(), true},
            {"scene component", scene.QueryComponent<MeshFilter>()->GetInstanceID(), true},
            {"mesh of a scene component", sceneMesh->GetInstanceID(), true},
            {"unreferenced mesh", orphanMesh->GetInstanceID(), false},
            {"held by a callback", fromCallback->GetInstanceID(), true},
        };

        GarbageCollectSharedAssets(false);

        for (const Expectation& expected : expectations)
        {
            CHECK_EQUAL(expected.survives, Alive(expected.id));
            if (expected.survives != Alive(expected.id))
                printf_console("unexpected fate: %s\n", expected.name);
        }
    }

    TEST_FIXTURE(GarbageCollectFixture, PersistentGameObject_GoesWithAllItsComponents_OrStaysWithThemAll)
    {
        GameObject& unreferenced = Prefab("unreferenced");
        GameObject& referenced = Prefab("referenced");
        std::vector<int> unreferencedIDs{unreferenced.GetInstanceID()};
        std::vector<int> referencedIDs{referenced.GetInstanceID()};
        for (int i = 0; i < unreferenced.GetComponentCount(); ++i)
            unreferencedIDs.push_back(unreferenced.GetComponentPtrAtIndex(i)->GetInstanceID());
        for (int i = 0; i < referenced.GetComponentCount(); ++i)
            referencedIDs.push_back(referenced.GetComponentPtrAtIndex(i)->GetInstanceID());
        // Only the filter is held from outside.
        Asset(true, referenced.QueryComponent<MeshFilter>(), Object::kDontUnloadUnusedAsset);

        GarbageCollectSharedAssets(false);

        for (int id : unreferencedIDs)
            CHECK(!Alive(id));
        for (int id : referencedIDs)
            CHECK(Alive(id));
    }

    TEST_FIXTURE(GarbageCollectFixture, Console_CountsTheDestroyedObjectsAndThoseLeft)
    {
        Asset(true);
        Asset(false);
        GarbageCollectSharedAssets(false); // leaves nothing unused behind

        const LogEntryHandler previous = GetLogEntryHandler();
        s_GCTestConsole.clear();
        SetLogEntryHandler(GCTestRecordConsole);
        GarbageCollectSharedAssets(false);
        const std::string nothingLeft = s_GCTestConsole;
        s_GCTestConsole.clear();
        Asset(true);
        Asset(false);
        const size_t loadedWithTwoMore = Object::GetLoadedObjectCount();
        GarbageCollectSharedAssets(true);
        const std::string twoDestroyed = s_GCTestConsole;
        SetLogEntryHandler(previous);

        char expected[128];
        snprintf(expected, sizeof(expected),
                 "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(loadedWithTwoMore) - 2);
        CHECK(nothingLeft.find(expected) != std::string::npos);
        snprintf(expected, sizeof(expected),
                 "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(loadedWithTwoMore) - 2);
        CHECK(twoDestroyed.find(expected) != std::string::npos);
        CHECK_EQUAL(0u, twoDestroyed.find("System memory in use before: "));
        CHECK(twoDestroyed.find(".\nSystem memory in use after: ") != std::string::npos);
        CHECK(twoDestroyed.find("Total: ") != std::string::npos);
        CHECK(twoDestroyed.find(" ms (FindLiveObjects: ") != std::string::npos);
        CHECK(twoDestroyed.find(" ms  DeleteObjects: ") != std::string::npos);
        CHECK_EQUAL(twoDestroyed.size() - 3, twoDestroyed.rfind(")\n\n"));
    }

    TEST_FIXTURE(GarbageCollectFixture, ObjectMadeWhileMarking_IsReportedOnceAndSurvives)
    {
        // The ID is taken now: the collection destroys the object.
        const int unusedID = Asset(true)->GetInstanceID();
        s_GCTestCallbackMakesAnObject = true;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "UnloadUnusedAssets incorrect caused some assets to load. This can easily "
                                     "cause deadlocks or crashes.");

        GarbageCollectSharedAssets(false);

        CHECK(s_GCTestMadeWhileMarking != 0);
        CHECK(Alive(s_GCTestMadeWhileMarking));
        CHECK(!Alive(unusedID));
    }

    TEST_FIXTURE(GarbageCollectFixture, Marking_PushesEachCandidateOnce_AndWalksOnlyTypesThatHoldReferences)
    {
        PersistentManagerTestObject* asset = Asset(true);
        PreloadData* preload = Make<PreloadData>();
        const int assetID = asset->GetInstanceID();
        const int preloadID = preload->GetInstanceID();

        for (bool visitAll : {false, true})
        {
            GarbageCollectorState state;
            state.visitTypesWithNoReferences = visitAll;
            FindAllLiveObjects(state);
            CreateObjectToIndexMappingFromNonRootObjects(state);
            CHECK_EQUAL(state.objects.size(), state.instanceIDToIndex.size());
            GarbageCollectorThreadState thread(state);
            thread.stack.reserve(state.objects.size());

            for (int id : {assetID, 0, assetID, 0x7ffffff0, -1, -2, preloadID, preloadID})
                MarkInstanceIDAsRoot(id, thread);

            CHECK_EQUAL(visitAll ? 2u : 1u, thread.stack.size());
            if (!thread.stack.empty())
                CHECK(state.objects[thread.stack[0]].object == asset);
            // Both are marked, pushed or not.
            CHECK(state.objects[state.instanceIDToIndex[assetID]].IsMarked());
            CHECK(state.objects[state.instanceIDToIndex[preloadID]].IsMarked());
            CHECK(thread.roots.empty());
        }
        CHECK(IsTypeWithNoReferences(TypeOf<PreloadData>()->GetRuntimeTypeIndex()));
        CHECK(IsTypeWithNoReferences(TypeOf<AssetBundle>()->GetRuntimeTypeIndex()));
        CHECK(!IsTypeWithNoReferences(TypeOf<PersistentManagerTestObject>()->GetRuntimeTypeIndex()));
    }
}
