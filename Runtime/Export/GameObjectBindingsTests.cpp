#include "Runtime/Export/GameObjectBindings.h"

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string CasesOf(const char* tableClass)
{
    MonoObject* answer = TestScripts::CallStatic(tableClass, "Run", nullptr, 0);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}

const char kCalledOffTheMainThread[] = " can only be called from the main thread.";

// A tag manager with the default tags stands in for the player's while the
// test runs.
struct DefaultTagsFixture : GameObjectFixture
{
    DefaultTagsFixture() : previous(GetManagerFromContext(ManagerContext::kTagManager))
    {
        TagManager& tags = NewComponent<TagManager>();
        tags.RegisterDefaultTagsAndLayerMasks();
        SetManagerPtrInContext(ManagerContext::kTagManager, &tags);
    }
    ~DefaultTagsFixture() { SetManagerPtrInContext(ManagerContext::kTagManager, previous); }

    Object* previous;
};
} // namespace

INTEGRATION_TEST_SUITE(GameObjectBindings)
{
    // Every case of the script table: creation and primitives, layer and
    // activity (a bool byte of 2 too), tags that are refused by a log or by
    // an exception, the component searches and additions, a destroyed self
    // (whose fast-path slot is cleared first) and a worker thread.
    TEST_FIXTURE(DefaultTagsFixture, ScriptTable_EveryCaseAgrees)
    {
        // The test player has no built-in meshes: the primitive is made
        // without one.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The resource Quad.fbx could not be loaded from the resource file!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "A game object can only be in one layer. The layer needs to be in the range "
                                     "[0...31]");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: Nope is not defined.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: tag name is null or empty.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "AddComponent with MonoBehaviour is not allowed. Create a class that derives "
                                     "from MonoBehaviour and add it instead.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "AddComponent asking for \"BindingTable\" which is not a Kavex engine type.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "AddComponent asking for invalid type");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: tag name is null or empty.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("get_layer") + kCalledOffTheMainThread).c_str());
        CHECK_EQUAL("", CasesOf("GameObjectBindingCases"));
    }
}

INTEGRATION_TEST_SUITE(KavexEngineObjectBindings)
{
    // Every case of the script table: the string form, names and hide
    // flags, cloning (a destroyed parent raises before anything is made),
    // finding by type, the instance ID read through the native address and
    // the calls that run on any thread.
    TEST(ScriptTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "DontDestroyOnLoad only work for root GameObjects or components on root "
                                     "GameObjects.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "FindAllObjectsOfType: Invalid Type");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("get_name") + kCalledOffTheMainThread).c_str());
        CHECK_EQUAL("", CasesOf("ObjectBindingCases"));
    }

    // A script constructor runs on the main thread: EnsureRunningOnMainThread
    // lets it through, while the check word refuses a checked call and names
    // the script class and its game object.
    TEST_FIXTURE(GameObjectFixture, InAScriptConstructor_MainThreadTestPasses_CheckedCallsAreRefused)
    {
        TestScripts::GetImage();
        GameObject& host = NewGameObjectWithTransform("Host", false);
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        host.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass("ScriptProbe"));
        void* arguments[] = {Scripting::ScriptingWrapperFor(&host)};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is not allowed to be called from a MonoBehaviour "
                                                                   "constructor");
        ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(&behaviour);
        MonoObject* answer = TestScripts::CallStatic("ObjectBindingCases", "InAConstructor", arguments, 1);
        ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(nullptr);
        CHECK_EQUAL("", answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer))
                                          : core::string("(null)"));
    }
}
