#include <vector>

#include "Runtime/AI/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<int> s_AddedRoots;

void RecordAddedRoot(GameObject& gameObject)
{
    s_AddedRoots.push_back(gameObject.GetInstanceID());
}

// Scenes made directly (not through the manager), game objects that belong
// to no scene until a test adds them, and the didAddRootToScene record.
// Everything made is taken down, the manager context's level slots restored.
struct KavexSceneFixture
{
    KavexSceneFixture()
    {
        s_AddedRoots.clear();
        GlobalCallbacks::Get().didAddRootToScene.Register(RecordAddedRoot);
        for (int slot = 0; slot < KavexScene::kLevelGameManagerCount; ++slot)
            savedLevelManagers[slot] = GetManagerContext().m_Managers[ManagerContext::kOcclusionCullingSettings + slot];
    }
    ~KavexSceneFixture()
    {
        GlobalCallbacks::Get().didAddRootToScene.Unregister(RecordAddedRoot);
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
        for (KavexScene* scene : scenes)
        {
            scene->ClearRoots();
            scene->UnloadLevelGameManagers();
            scene->Release();
        }
        for (int id : managers)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        for (int slot = 0; slot < KavexScene::kLevelGameManagerCount; ++slot)
            GetManagerContext().m_Managers[ManagerContext::kOcclusionCullingSettings + slot] = savedLevelManagers[slot];
    }

    KavexScene& NewScene(const core::string& path = core::string())
    {
        KavexScene* scene = KAVEX_NEW(KavexScene, kMemSceneManager)(AllocateNextLowestInstanceID(), kMemSceneManager,
                                                                    path, core::string(), KavexGUID(), -1);
        scenes.push_back(scene);
        return *scene;
    }

    // A game object with a transform that is in no root list.
    Transform& NewRoot(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        Transform& transform = *gameObject.QueryTransform();
        KavexScene::RemoveRootFromScene(transform);
        if (parent != nullptr)
            transform.SetParent(parent);
        return transform;
    }

    NavMeshSettings& NewNavMeshSettings()
    {
        NavMeshSettings* settings = Object::Produce<NavMeshSettings>();
        managers.push_back(settings->GetInstanceID());
        return *settings;
    }

    static std::vector<int> RootIDs(KavexScene& scene)
    {
        std::vector<int> ids;
        for (ListNode<Transform>& link : scene.GetRoots())
            ids.push_back(link.GetData()->GetGameObjectPtr()->GetInstanceID());
        return ids;
    }

    std::vector<KavexScene*> scenes;
    std::vector<int> gameObjects;
    std::vector<int> managers;
    Object* savedLevelManagers[KavexScene::kLevelGameManagerCount];
};
} // namespace

UNIT_TEST_SUITE(KavexScene)
{
    // The name is the path's file name without its extension.
    PARAMETRIC_TEST_SOURCE(Construction_NamesTheSceneAfterItsFile, (const char*, const char*))
    {
        testCase.WithValues("Assets/Levels/My Level.kavex", "My Level");
        testCase.WithValues("Main.kavex", "Main");
        testCase.WithValues("Assets/dotted.name/Plain", "Plain");
        testCase.WithValues("Assets/two.dots.kavex", "two.dots");
        testCase.WithValues("", "");
    }
    PARAMETRIC_TEST(Construction_NamesTheSceneAfterItsFile, (const char* path, const char* name))
    {
        KavexSceneFixture fixture;
        KavexScene& scene = fixture.NewScene(path);
        CHECK_EQUAL(name, scene.GetName());
        CHECK_EQUAL(path, scene.GetPath());
    }

    TEST_FIXTURE(KavexSceneFixture, Construction_StartsUnloadedEmptyAndCountedOnce)
    {
        KavexScene& scene = NewScene("Assets/A.kavex");
        CHECK_EQUAL(KavexScene::kNotLoaded, scene.GetLoadingState());
        CHECK(!scene.IsLoaded());
        CHECK_EQUAL(1, scene.GetRefCount());
        CHECK(scene.IsEmpty());
        CHECK_EQUAL(0u, scene.GetRootCount());
        CHECK_EQUAL(-1, scene.GetBuildIndex());
        CHECK(!scene.GetGUID().IsValid());
        CHECK_EQUAL(KavexScene::kDefaultSceneCullingMask, scene.GetSceneCullingMask());
        CHECK_EQUAL(uint64_t(0x8000000000000000ull), scene.GetSceneCullingMask());
        // Handles come from the run-time ID counter: negative, never 0.
        CHECK(scene.GetHandle() < 0);
        for (int slot = 0; slot < KavexScene::kLevelGameManagerCount; ++slot)
            CHECK_EQUAL(0, scene.GetLevelGameManagerID(slot));
    }

    TEST_FIXTURE(KavexSceneFixture, SetName_ReplacesOnlyTheName_SetPathAndGUIDDerivesItAgain)
    {
        KavexScene& scene = NewScene();
        scene.SetName("Renamed");
        CHECK_EQUAL("Renamed", scene.GetName());
        CHECK_EQUAL("", scene.GetPath());
        scene.SetPathAndGUID("Assets/Other.kavex", KavexGUID(1, 2, 3, 4));
        CHECK_EQUAL("Other", scene.GetName());
        CHECK(scene.GetGUID() == KavexGUID(1, 2, 3, 4));
    }

    TEST_FIXTURE(KavexSceneFixture, RefCount_RetainAndReleaseBalance)
    {
        KavexScene& scene = NewScene();
        scene.Retain();
        scene.Retain();
        CHECK_EQUAL(3, scene.GetRefCount());
        scene.Release();
        scene.Release();
        CHECK_EQUAL(1, scene.GetRefCount());
    }

    TEST_FIXTURE(KavexSceneFixture, AddRootToScene_AppendsInOrderAndAnnouncesEachRootOnce)
    {
        KavexScene& scene = NewScene();
        Transform& first = NewRoot("first");
        Transform& second = NewRoot("second");
        KavexScene::AddRootToScene(scene, first);
        KavexScene::AddRootToScene(scene, second);
        KavexScene::AddRootToScene(scene, first);

        const std::vector<int> expected = {first.GetGameObjectPtr()->GetInstanceID(),
                                           second.GetGameObjectPtr()->GetInstanceID()};
        CHECK(RootIDs(scene) == expected);
        CHECK(s_AddedRoots == expected);
        CHECK_EQUAL(2u, scene.GetRootCount());
        CHECK(!scene.IsEmpty());
        CHECK(first.GetRootScene() == &scene);
    }

    TEST_FIXTURE(KavexSceneFixture, AddRootToScene_OfARootOfAnotherScene_DoesNothingUntilRemoved)
    {
        KavexScene& a = NewScene();
        KavexScene& b = NewScene();
        Transform& root = NewRoot("root");
        KavexScene::AddRootToScene(a, root);
        KavexScene::AddRootToScene(b, root);
        CHECK(root.GetRootScene() == &a);
        CHECK(b.IsEmpty());

        KavexScene::RemoveRootFromScene(root);
        CHECK(root.GetRootScene() == nullptr);
        CHECK(a.IsEmpty());
        KavexScene::AddRootToScene(b, root);
        CHECK(root.GetRootScene() == &b);
        CHECK_EQUAL(1u, b.GetRootCount());
        // Removing announces nothing; only the two additions were heard.
        CHECK_EQUAL(2u, s_AddedRoots.size());
    }

    TEST_FIXTURE(KavexSceneFixture, ClearRoots_DetachesEveryRootWithoutDestroyingIt)
    {
        KavexScene& scene = NewScene();
        Transform& a = NewRoot("a");
        Transform& b = NewRoot("b");
        KavexScene::AddRootToScene(scene, a);
        KavexScene::AddRootToScene(scene, b);
        scene.ClearRoots();

        CHECK(scene.IsEmpty());
        CHECK(a.GetRootScene() == nullptr);
        CHECK(b.GetRootScene() == nullptr);
        CHECK(!a.GetSceneRootLink().is_linked());
        CHECK_NOT_NULL(Object::IDToPointer(gameObjects[0]));
        CHECK_NOT_NULL(Object::IDToPointer(gameObjects[1]));
    }

    TEST_FIXTURE(KavexSceneFixture, UnloadSceneObjects_DestroysEveryRootWithItsHierarchy)
    {
        KavexScene& scene = NewScene();
        Transform& root = NewRoot("root");
        Transform& child = NewRoot("child", &root);
        Transform& other = NewRoot("other");
        KavexScene::AddRootToScene(scene, root);
        KavexScene::AddRootToScene(scene, other);
        const int childID = child.GetGameObjectPtr()->GetInstanceID();
        scene.UnloadSceneObjects();

        CHECK(scene.IsEmpty());
        for (int id : gameObjects)
            CHECK(Object::IDToPointer(id) == nullptr);
        CHECK(Object::IDToPointer(childID) == nullptr);
    }

    TEST_FIXTURE(KavexSceneFixture, ExtractLevelGameManagers_WithoutManagers_MakesDefaultsNamedAfterTheirClass)
    {
        KavexScene& scene = NewScene();
        scene.CreateLevelGameManagers();

        // Of the four level classes this build has the navigation mesh
        // settings; the slots of the others stay empty.
        const int navMeshSlot = ManagerContext::kNavMeshSettings - ManagerContext::kOcclusionCullingSettings;
        NavMeshSettings* settings = Object::IDToPointer<NavMeshSettings>(scene.GetLevelGameManagerID(navMeshSlot));
        CHECK_NOT_NULL(settings);
        if (settings != nullptr)
            CHECK_EQUAL("NavMeshSettings", settings->GetName());
        CHECK(scene.GetLevelGameManager(ManagerContext::kNavMeshSettings) == settings);
        CHECK(scene.GetLevelGameManager(ManagerContext::kRenderSettings) == nullptr);
        // An empty slot resolves to null, so null matches.
        CHECK(scene.HasLevelGameManager(settings));
        CHECK(scene.HasLevelGameManager(nullptr));
    }

    TEST_FIXTURE(KavexSceneFixture, ExtractLevelGameManagers_KeepsTheFirstOfTwoAndReportsTheSecond)
    {
        NavMeshSettings& first = NewNavMeshSettings();
        NavMeshSettings& second = NewNavMeshSettings();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(first);
        queue.Add(second);
        KavexScene& scene = NewScene();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Multiple managers are loaded of type: NavMeshSettings");
        scene.ExtractLevelGameManagers(queue);

        CHECK(scene.GetLevelGameManager(ManagerContext::kNavMeshSettings) == &first);
        CHECK(!scene.HasLevelGameManager(&second));
    }

    TEST_FIXTURE(KavexSceneFixture, LevelGameManagers_RegisterWithTheContextAndDieOnUnload)
    {
        NavMeshSettings& loaded = NewNavMeshSettings();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(loaded);
        KavexScene& scene = NewScene();
        scene.ExtractLevelGameManagers(queue);
        scene.RegisterLevelGameManagersWithManagerContext();
        CHECK(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings) == &loaded);

        const int id = loaded.GetInstanceID();
        scene.UnloadLevelGameManagers();
        CHECK(Object::IDToPointer(id) == nullptr);
        CHECK_EQUAL(0, scene.GetLevelGameManagerID(ManagerContext::kNavMeshSettings -
                                                   ManagerContext::kOcclusionCullingSettings));
        // A destroyed manager leaves its context slot.
        CHECK(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings) == nullptr);
    }
}
