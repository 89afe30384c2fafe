#include "Runtime/Export/SceneBindings.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Scenes of every kind the calls tell apart, build settings of two scenes
// (neither loaded), and a root with a child in the run-time scene. Every
// scene the test leaves behind and the active scene are put back.
struct SceneBindingsFixture : ObjectTestFixture
{
    SceneBindingsFixture() : scenes(*GetSceneManager())
    {
        savedActive = scenes.GetActiveScene();
        savedBuildSettings = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        BuildSettings* settings = Make<BuildSettings>();
        settings->scenes.push_back("Assets/Main.kavex");
        settings->scenes.push_back("Assets/Levels/Second.kavex");
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

        made = scenes.CreateScene();
        made->SetName("Made");
        saved = scenes.CreateScene();
        saved->SetPathAndGUID("Assets/Saved.kavex", KavexGUID(1, 2, 3, 4));
        saved->SetName("Saved");
        loading = scenes.CreateScene();
        loading->SetName("Loading");
        loading->SetLoadingState(KavexScene::kLoading);

        root = &CreateGameObject("Root", "Transform", nullptr);
        child = &CreateGameObject("Child", "Transform", nullptr);
        KavexScene::RemoveRootFromScene(*root->QueryTransform());
        KavexScene::RemoveRootFromScene(*child->QueryTransform());
        KavexScene::AddRootToScene(*made, *root->QueryTransform());
        child->QueryTransform()->SetParent(root->QueryTransform());
        rootID = root->GetInstanceID();
    }

    ~SceneBindingsFixture()
    {
        if (GameObject* left = Object::IDToPointer<GameObject>(rootID))
            DestroyObjectHighLevel(left, true);
        if (savedActive != nullptr && scenes.GetActiveScene() != savedActive)
            scenes.SetActiveScene(*savedActive);
        for (size_t i = scenes.GetSceneCount(); i-- > sceneCountBefore;)
        {
            KavexScene* scene = scenes.GetSceneAt(i);
            scene->UnloadSceneObjects();
            scene->UnloadLevelGameManagers();
            scenes.RemoveAndDeleteScene(scene);
        }
        SetManagerPtrInContext(ManagerContext::kBuildSettings, savedBuildSettings);
    }

    RuntimeSceneManager& scenes;
    const size_t sceneCountBefore = GetSceneManager()->GetSceneCount();
    KavexScene* savedActive = nullptr;
    Object* savedBuildSettings = nullptr;
    KavexScene* made = nullptr;
    KavexScene* saved = nullptr;
    KavexScene* loading = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    int rootID = 0;
};

std::string FailuresOf(MonoObject* result, MonoObject* exception)
{
    if (exception != nullptr)
        return "the table raised";
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "no result";
}

// Each registered call whose name begins with `prefix` will log its refusal.
void ExpectRefusalsOf(const char* prefix)
{
    ForEachScriptingInternalCall(
        [](const char* name, ScriptingInternalCallFunction, void* userData)
        {
            const std::string call(name);
            const std::string wanted(static_cast<const char*>(userData));
            if (call.compare(0, wanted.size(), wanted) != 0)
                return;
            const std::string member = call.substr(call.find("::") + 2) + " can only be called from the main thread.";
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, member.c_str());
        },
        const_cast<char*>(prefix));
}
} // namespace

INTEGRATION_TEST_SUITE(SceneBindings)
{
    TEST(Export_RegistersTheThreeGroupsCounts)
    {
        const size_t before = GetScriptingInternalCallCount();
        ExportSceneBindings();
        ExportSceneManagerBindings();
        ExportSceneUtilityBindings();
        // Already registered at start-up: registering again adds nothing.
        CHECK_EQUAL(before, GetScriptingInternalCallCount());
        CHECK(FindScriptingInternalCallFunction("KavexEngine.SceneManagement.Scene::GetRootGameObjectsInternal") !=
              nullptr);
        CHECK(FindScriptingInternalCallFunction(
                  "KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath") !=
              nullptr);
    }

    TEST_FIXTURE(SceneBindingsFixture, ScriptTable_EveryCallAnswersAsExpected)
    {
        int handles[] = {made->GetHandle(), saved->GetHandle(), loading->GetHandle(), 0x7FFF0001};
        void* arguments[] = {&handles[0],
                             &handles[1],
                             &handles[2],
                             &handles[3],
                             Scripting::ScriptingWrapperFor(root),
                             Scripting::ScriptingWrapperFor(child)};
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("SceneBindingCases", "Run", arguments, 6, &exception);
        CHECK_EQUAL("", FailuresOf(result, exception));
    }

    TEST_FIXTURE(SceneBindingsFixture, OffTheMainThread_EveryCallIsRefusedAndLogged)
    {
        ExpectRefusalsOf("KavexEngine.SceneManagement.Scene::");
        ExpectRefusalsOf("KavexEngine.SceneManagement.SceneManager::");
        ExpectRefusalsOf("KavexEngine.SceneManagement.SceneUtility::");
        // Compile the table first: the word 0 stands for a worker thread.
        TestScripts::GetMethod("SceneBindingCases", "RunOffTheMainThread", 0);
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = 0;
        MonoObject* exception = nullptr;
        MonoObject* result =
            TestScripts::CallStatic("SceneBindingCases", "RunOffTheMainThread", nullptr, 0, &exception);
        g_ThreadAndSerializationSafeCheckBitField = previous;
        CHECK_EQUAL("", FailuresOf(result, exception));
    }
}
