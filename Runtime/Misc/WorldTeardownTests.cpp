#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/AI/NavMeshSettings.h"
#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The order objects die in, by the labels a test gave them; unlabelled
// objects (components of labelled game objects) are not recorded. The
// teardown callbacks are recorded as steps of their own.
std::map<int, std::string> s_TeardownLabels;
std::vector<std::string> s_TeardownDeaths;
int s_WatchedBehaviour = 0;
bool s_BehaviourToldBeforeSweep = false;

void RecordTeardownDeath(int instanceID)
{
    std::map<int, std::string>::const_iterator found = s_TeardownLabels.find(instanceID);
    if (found != s_TeardownLabels.end())
        s_TeardownDeaths.push_back(found->second);
}
void RecordBeforeCleanup()
{
    s_TeardownDeaths.push_back("(before)");
}
void RecordDuringCleanup()
{
    s_TeardownDeaths.push_back("(between sweeps)");
    // A scriptable object is told it is unloaded by its "OnDisable".
    MonoBehaviour* behaviour = Object::IDToPointer<MonoBehaviour>(s_WatchedBehaviour);
    s_BehaviourToldBeforeSweep =
        behaviour != nullptr && TestScripts::CallLogText() == "RecordingScriptableObject.OnDisable";
}
void RecordAfterCleanup()
{
    s_TeardownDeaths.push_back("(after)");
}
void RecordDestroyedWorld()
{
    s_TeardownDeaths.push_back("(world destroyed)");
}

// Objects of every kind teardown tells apart, labelled, with the deaths
// recorded; the manager-context slots a test fills are restored after it.
struct WorldTeardownFixture : ObjectTestFixture
{
    WorldTeardownFixture()
    {
        s_TeardownLabels.clear();
        s_TeardownDeaths.clear();
        s_WatchedBehaviour = 0;
        s_BehaviourToldBeforeSweep = false;
        Object::RegisterDestroyedCallback(RecordTeardownDeath);
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.shutdownBeforeCleanupAllObjects.Register(RecordBeforeCleanup);
        callbacks.shutdownDuringCleanupAllObjects.Register(RecordDuringCleanup);
        callbacks.shutdownAfterCleanupAllObjects.Register(RecordAfterCleanup);
        callbacks.didDestroyWorld.Register(RecordDestroyedWorld);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            savedManagers[slot] = GetManagerContext().m_Managers[slot];
    }
    ~WorldTeardownFixture()
    {
        Object::RegisterDestroyedCallback(nullptr);
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.shutdownBeforeCleanupAllObjects.Unregister(RecordBeforeCleanup);
        callbacks.shutdownDuringCleanupAllObjects.Unregister(RecordDuringCleanup);
        callbacks.shutdownAfterCleanupAllObjects.Unregister(RecordAfterCleanup);
        callbacks.didDestroyWorld.Unregister(RecordDestroyedWorld);
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            GetManagerContext().m_Managers[slot] = savedManagers[slot];
    }

    template<class T>
    T& Labelled(T& object, const char* label)
    {
        s_TeardownLabels[object.GetInstanceID()] = label;
        universe.push_back(object.GetInstanceID());
        return object;
    }

    GameObject& NewGameObject(const char* name, bool withTransform = true, Transform* parent = nullptr)
    {
        GameObject& gameObject =
            withTransform ? CreateGameObject(name, "Transform", nullptr) : CreateGameObject(name, nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent);
        Labelled(gameObject, name);
        // Its components die with it; they belong to the teardown too.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            universe.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
        return gameObject;
    }

    static void Mark(Object& object, int hideFlags)
    {
        object.SetHideFlags(static_cast<Object::HideFlags>(object.GetHideFlags() | hideFlags));
    }

    dynamic_array<int> universe{kMemTest};
    std::vector<int> gameObjects;
    Object* savedManagers[ManagerContext::kManagerCount];
};

typedef std::vector<std::string> Labels;

// The step each label dies in must not come before the step of the label
// recorded before it.
bool DiedInStepOrder(const Labels& deaths, const std::map<std::string, int>& steps)
{
    int last = -1;
    for (const std::string& label : deaths)
    {
        std::map<std::string, int>::const_iterator step = steps.find(label);
        if (step == steps.end() || step->second < last)
            return false;
        last = step->second;
    }
    return deaths.size() == steps.size();
}
} // namespace

UNIT_TEST_SUITE(WorldTeardown)
{
    // One object of each kind, and the step of the shutdown sweep it dies
    // in: scene roots with their hierarchies, then roots spared by the keep
    // mark, then ordinary objects, then those the keep mark spared once
    // more, then managers from the last slot down, then what is left (the
    // player settings among it).
    TEST_FIXTURE(WorldTeardownFixture, CleanupObjects_DestroysEveryKindInTheFixedOrder)
    {
        GameObject& root = NewGameObject("scene root");
        NewGameObject("scene child", true, root.QueryTransform());
        NewGameObject("loose game object", false);
        Mark(NewGameObject("kept root"), kKeepMarkHideFlag);
        GameObject& asset = NewGameObject("asset game object", false);
        asset.SetIsPersistent(true);
        Labelled(*Make<ObjectTestBase>(), "ordinary object");
        Mark(Labelled(*Make<ObjectTestBase>(), "kept object"), kKeepMarkHideFlag);
        MonoBehaviour& behaviour = Labelled(*Make<MonoBehaviour>(), "kept script object");
        behaviour.SetClass(TestScripts::GetClass("RecordingScriptableObject"));
        behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        TestScripts::ClearCallLog();
        Mark(behaviour, kKeepMarkHideFlag);
        s_WatchedBehaviour = behaviour.GetInstanceID();

        NavMeshSettings& levelManager = Labelled(*Make<NavMeshSettings>(), "manager of slot 27");
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &levelManager);
        BuildSettings& buildSettings = Labelled(*Make<BuildSettings>(), "manager of slot 10");
        SetManagerPtrInContext(ManagerContext::kBuildSettings, &buildSettings);
        Labelled(*Make<NavMeshSettings>(), "manager in no slot");
        // The player settings slot, filled by hand: its class is not an
        // engine object in this build.
        BuildSettings& playerSettings = Labelled(*Make<BuildSettings>(), "player settings");
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = &playerSettings;

        CleanupObjects(universe);

        const std::map<std::string, int> steps = {
            {"(before)", 0},           {"scene root", 1},         {"scene child", 1},
            {"loose game object", 1},  {"kept root", 2},          {"asset game object", 3},
            {"ordinary object", 3},    {"(between sweeps)", 4},   {"kept object", 5},
            {"kept script object", 5}, {"manager of slot 27", 6}, {"manager of slot 10", 7},
            {"manager in no slot", 8}, {"player settings", 8},    {"(after)", 9},
        };
        CHECK(DiedInStepOrder(s_TeardownDeaths, steps));
        for (int id : universe)
            CHECK(Object::IDToPointer(id) == nullptr);
        CHECK(s_BehaviourToldBeforeSweep);
        CHECK(GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr);
        CHECK(GetManagerPtrFromContext(ManagerContext::kBuildSettings) == nullptr);
        CHECK(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings) == nullptr);
    }

    // Nothing may read the deleted player settings through their slot,
    // whether they die as a manager or as an ordinary object.
    PARAMETRIC_TEST_SOURCE(CleanupObjects_EmptiesThePlayerSettingsSlot, (bool))
    {
        testCase.WithValues(true);
        testCase.WithValues(false);
    }
    PARAMETRIC_TEST(CleanupObjects_EmptiesThePlayerSettingsSlot, (bool settingsAreAManager))
    {
        WorldTeardownFixture fixture;
        Object* settings = settingsAreAManager ? static_cast<Object*>(fixture.Make<BuildSettings>())
                                               : static_cast<Object*>(fixture.Make<ObjectTestBase>());
        fixture.Labelled(*settings, "player settings");
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = settings;

        CleanupObjects(fixture.universe);

        CHECK(GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr);
        // A manager outlives the ordinary sweeps; an ordinary object does not.
        const Labels expected = settingsAreAManager
                                    ? Labels({"(before)", "(between sweeps)", "player settings", "(after)"})
                                    : Labels({"(before)", "player settings", "(between sweeps)", "(after)"});
        CHECK(expected == s_TeardownDeaths);
    }

    TEST_FIXTURE(WorldTeardownFixture, CleanupObjects_LeavesObjectsAndSlotsOutsideItsUniverseAlone)
    {
        BuildSettings& outside = *Make<BuildSettings>();
        SetManagerPtrInContext(ManagerContext::kBuildSettings, &outside);
        ObjectTestBase& bystander = *Make<ObjectTestBase>();
        Labelled(*Make<ObjectTestBase>(), "inside");

        CleanupObjects(universe);

        CHECK(Object::IDToPointer(bystander.GetInstanceID()) == &bystander);
        CHECK(GetManagerPtrFromContext(ManagerContext::kBuildSettings) == &outside);
        CHECK(Labels({"(before)", "inside", "(between sweeps)", "(after)"}) == s_TeardownDeaths);
    }

    TEST_FIXTURE(WorldTeardownFixture, DestroyWorldObjects_DestroysRootsWithTheirHierarchyThenTheRest)
    {
        GameObject& root = NewGameObject("root");
        GameObject& child = NewGameObject("child", true, root.QueryTransform());
        NewGameObject("grandchild", true, child.QueryTransform());
        NewGameObject("without transform", false);
        dynamic_array<int> ids(kMemTest);
        for (int id : gameObjects)
            ids.push_back(id);
        // Listed child first: the root pass takes it with its root.
        std::reverse(ids.begin(), ids.end());

        DestroyWorldObjects(ids);

        for (int id : gameObjects)
            CHECK(Object::IDToPointer(id) == nullptr);
        CHECK_EQUAL(5u, s_TeardownDeaths.size());
        if (s_TeardownDeaths.size() == 5u)
        {
            CHECK_EQUAL("without transform", s_TeardownDeaths[3]);
            CHECK_EQUAL("(world destroyed)", s_TeardownDeaths[4]);
        }
    }

    TEST_FIXTURE(WorldTeardownFixture, CollectSceneGameObjects_SkipsAssetsAndKeptObjects)
    {
        GameObject& scene = NewGameObject("scene");
        GameObject& kept = NewGameObject("kept");
        Mark(kept, kKeepMarkHideFlag);
        GameObject& asset = NewGameObject("asset", false);
        asset.SetIsPersistent(true);
        Make<ObjectTestBase>();

        dynamic_array<int> ids(kMemTest);
        ids.push_back(7);
        CollectSceneGameObjects(ids);

        CHECK_EQUAL(7, ids[0]);
        CHECK(std::find(ids.begin(), ids.end(), scene.GetInstanceID()) != ids.end());
        CHECK(std::find(ids.begin(), ids.end(), kept.GetInstanceID()) == ids.end());
        CHECK(std::find(ids.begin(), ids.end(), asset.GetInstanceID()) == ids.end());
        asset.SetIsPersistent(false);
    }

    namespace
    {
    std::map<int, int> s_ScriptOrders;
    bool ResolveTestScriptOrder(int instanceID, const Kavex::Type*, int& order)
    {
        std::map<int, int>::const_iterator found = s_ScriptOrders.find(instanceID);
        if (found == s_ScriptOrders.end())
            return false;
        order = found->second;
        return true;
    }
    } // namespace

    // Script objects are told in script execution order; equal orders keep
    // the order they were listed in, and other objects are left out.
    TEST_FIXTURE(WorldTeardownFixture, SortScriptObjectsByExecutionOrder_IsStableAndKeepsOnlyScripts)
    {
        const int orders[] = {5, -10, 5, 0, -10};
        dynamic_array<int> ids(kMemTest);
        std::vector<int> behaviours;
        for (int order : orders)
        {
            const int id = Make<MonoBehaviour>()->GetInstanceID();
            s_ScriptOrders[id] = order;
            behaviours.push_back(id);
            ids.push_back(id);
        }
        ids.push_back(Make<ObjectTestBase>()->GetInstanceID());
        ExecutionOrderManager::ScriptOrderResolver previous =
            ExecutionOrderManager::SetScriptOrderResolver(ResolveTestScriptOrder);
        SortScriptObjectsByExecutionOrder(ids);
        ExecutionOrderManager::SetScriptOrderResolver(previous);
        s_ScriptOrders.clear();

        const std::vector<int> expected = {behaviours[1], behaviours[4], behaviours[3], behaviours[0], behaviours[2]};
        CHECK(std::vector<int>(ids.begin(), ids.end()) == expected);
    }

    TEST_FIXTURE(WorldTeardownFixture, UnloadGameScene_DestroysTheSceneObjectsButTheKeptOnes)
    {
        GameObject& kept = NewGameObject("kept");
        Mark(kept, kKeepMarkHideFlag);
        NewGameObject("doomed");
        UnloadGameScene();

        CHECK(Object::IDToPointer(kept.GetInstanceID()) != nullptr);
        CHECK(Labels({"doomed", "(world destroyed)"}) == s_TeardownDeaths);
    }

    // Every registered bundle is unloaded; bundles whose archive is gone
    // are only taken out of the manager (each reported), never destroyed.
    TEST_FIXTURE(AssetBundleFixture, UnloadAllAssetBundles_UnloadsEveryRegisteredBundle)
    {
        AssetBundle* first = MakeBundle("first");
        AssetBundle* second = MakeBundle("second");
        GetAssetBundleManager()->RegisterAssetBundle(first);
        GetAssetBundleManager()->RegisterAssetBundle(second);
        AssetBundleManager::BundlesByName all;
        GetAllAssetBundles(all);
        CHECK_EQUAL(2u, all.size());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Resource file has already been unloaded.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Resource file has already been unloaded.");
        UnloadAllAssetBundles(true);

        GetAllAssetBundles(all);
        CHECK(all.empty());
        CHECK(Object::IDToPointer(first->GetInstanceID()) == first);
        CHECK(Object::IDToPointer(second->GetInstanceID()) == second);
    }
}
