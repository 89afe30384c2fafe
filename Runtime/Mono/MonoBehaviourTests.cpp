#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Script behaviours of the test scripts on game objects of their own, with
// the scripts' call log emptied and a delayed-call manager of the test's own
// for the start calls they schedule.
struct ScriptBehaviourFixture : DelayedCallManagerTestScope, GameObjectFixture
{
    ScriptBehaviourFixture()
    {
        TestScripts::GetImage();
        TestScripts::ClearCallLog();
    }

    // A behaviour of the class on an inactive game object, then activated
    // when `activate`.
    MonoBehaviour& Attach(const char* className, bool activate = true)
    {
        GameObject& gameObject = NewGameObjectWithTransform(className, false);
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass(className));
        if (activate)
            gameObject.Activate();
        return behaviour;
    }

    static std::string TakeLog()
    {
        const std::string text = TestScripts::CallLogText().c_str();
        TestScripts::ClearCallLog();
        return text;
    }
};
} // namespace

UNIT_TEST_SUITE(MonoBehaviour)
{
    TEST_FIXTURE(ScriptBehaviourFixture, Lifecycle_RunsAwakeEnableStartUpdateDisableDestroyInOrder)
    {
        MonoBehaviour& behaviour = Attach("LifecycleRecorder");
        CHECK_EQUAL("LifecycleRecorder.Awake; LifecycleRecorder.OnEnable", TakeLog());
        CHECK(behaviour.IsInUpdateList() && behaviour.IsInFixedUpdateList() && behaviour.IsInLateUpdateList());

        // The first per-frame call makes the start call first, once.
        GetBehaviourManager().Update();
        GetBehaviourManager().Update();
        CHECK_EQUAL("LifecycleRecorder.Start; LifecycleRecorder.Update; LifecycleRecorder.Update", TakeLog());

        behaviour.SetEnabled(false);
        CHECK_EQUAL("LifecycleRecorder.OnDisable", TakeLog());
        CHECK(!behaviour.IsInUpdateList() && !behaviour.IsInFixedUpdateList() && !behaviour.IsInLateUpdateList());
        GetBehaviourManager().Update();
        CHECK_EQUAL("", TakeLog());

        // Enabled again: no second Awake or Start.
        behaviour.SetEnabled(true);
        GetBehaviourManager().Update();
        CHECK_EQUAL("LifecycleRecorder.OnEnable; LifecycleRecorder.Update", TakeLog());

        DestroyObjectHighLevel(&behaviour.GetGameObject(), true);
        CHECK_EQUAL("LifecycleRecorder.OnDisable; LifecycleRecorder.OnDestroy", TakeLog());
    }

    TEST_FIXTURE(ScriptBehaviourFixture, DisabledOnActiveGameObject_GetsAwakeOnly_ThenOnEnableWhenEnabled)
    {
        MonoBehaviour& behaviour = Attach("LifecycleRecorder", false);
        behaviour.SetEnabled(false);
        behaviour.GetGameObject().Activate();
        CHECK_EQUAL("LifecycleRecorder.Awake", TakeLog());
        CHECK(!behaviour.IsInUpdateList());
        behaviour.SetEnabled(true);
        CHECK_EQUAL("LifecycleRecorder.OnEnable", TakeLog());
        CHECK(behaviour.IsInUpdateList());
    }

    TEST_FIXTURE(ScriptBehaviourFixture, NeverAwoken_GetsNoDisableOrDestroy)
    {
        MonoBehaviour& behaviour = Attach("LifecycleRecorder", false);
        DestroyObjectHighLevel(&behaviour.GetGameObject(), true);
        CHECK_EQUAL("", TakeLog());
    }

    TEST_FIXTURE(ScriptBehaviourFixture, AwakeThatThrows_IsLoggedOnce_AndDisablesTheBehaviour)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: awake failed");
        MonoBehaviour& behaviour = Attach("ThrowingAwakeRecorder");
        CHECK_EQUAL("ThrowingAwakeRecorder.Awake", TakeLog());
        CHECK(!behaviour.GetEnabled());
        CHECK(!behaviour.IsInUpdateList());
        CHECK(behaviour.GetInstance() != nullptr);
        GetBehaviourManager().Update();
        CHECK_EQUAL("", TakeLog());
    }

    // Each frame's exception is logged once; the behaviour keeps updating.
    TEST_FIXTURE(ScriptBehaviourFixture, ThrowingUpdate_IsLoggedEachFrame_AndKeepsBeingCalled)
    {
        MonoBehaviour& behaviour = Attach("ThrowingUpdateRecorder");
        for (int frame = 0; frame < 2; ++frame)
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: update failed");
            GetBehaviourManager().Update();
        }
        CHECK_EQUAL("ThrowingUpdateRecorder.Update; ThrowingUpdateRecorder.Update", TakeLog());
        CHECK(behaviour.IsInUpdateList());
    }

    TEST_FIXTURE(ScriptBehaviourFixture, UpdateLists_AreJoinedOnlyForTheMethodsTheScriptDefines)
    {
        MonoBehaviour& late = Attach("LateOnlyRecorder");
        CHECK(!late.IsInUpdateList() && !late.IsInFixedUpdateList() && late.IsInLateUpdateList());
        MonoBehaviour& fixed = Attach("MainAndStartRecorder");
        CHECK(!fixed.IsInUpdateList() && fixed.IsInFixedUpdateList() && !fixed.IsInLateUpdateList());
        // The first call of the frame is FixedUpdate: Main, Start, then it.
        GetFixedBehaviourManager().Update();
        CHECK_EQUAL("MainAndStartRecorder.Main; MainAndStartRecorder.Start; MainAndStartRecorder.FixedUpdate",
                    TakeLog());
    }

    TEST_FIXTURE(ScriptBehaviourFixture, WillDestroyComponent_Twice_LogsAndSendsNothing)
    {
        MonoBehaviour& behaviour = Attach("LifecycleRecorder");
        TakeLog();
        behaviour.WillDestroyComponent();
        CHECK_EQUAL("LifecycleRecorder.OnDestroy", TakeLog());
        // Once here, once more when the fixture destroys the game object.
        for (int i = 0; i < 2; ++i)
            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        behaviour.WillDestroyComponent();
        CHECK_EQUAL("", TakeLog());
    }

    // While playing, a behaviour left without a script says so with its
    // game object's name; a script class that cannot have instances is
    // refused with the reason, then bound without an instance, which the
    // rebuild reports as well.
    TEST_FIXTURE(ScriptBehaviourFixture, MissingOrUnusableClass_WhilePlaying_IsReported_AndMakesNoInstance)
    {
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        GameObject& holder = NewGameObjectWithTransform("Holder", false);
        MonoBehaviour& behaviour = AddNew<MonoBehaviour>(holder);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object 'Holder') is missing!");
        behaviour.SetClass(nullptr);

        struct Case
        {
            const char* className;
            const char* refusal;
            const char* rebuildWarning;
        };
        const Case cases[] = {
            {"AbstractBehaviour", "Can not create instance of abstract class 'AbstractBehaviour'.",
             "The class named 'KavexNativeTests.AbstractBehaviour' is abstract. The script class can't be abstract!"},
            {"UnrelatedClass",
             "Instance of UnrelatedClass couldn't be created. The the script class needs to derive from "
             "ScriptableObject.",
             "The class named 'KavexNativeTests.UnrelatedClass' is not derived from MonoBehaviour or "
             "ScriptableObject!"},
        };
        for (const Case& c : cases)
        {
            Track(*CreateMonoScriptFromScriptingType(TestScripts::GetClass(c.className)));
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, c.refusal);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, c.rebuildWarning);
            behaviour.SetClass(TestScripts::GetClass(c.className));
            CHECK(behaviour.GetInstance() == nullptr);
        }
        SetIsWorldPlaying(wasPlaying);
    }

    TEST(FormatScriptTypeError_NamesTheClassOrUnknown)
    {
        CHECK_EQUAL("The class named 'Unknown' does not exist!", FormatScriptTypeError(-3, core::string()));
        CHECK_EQUAL("The class named 'A.B' is abstract. The script class can't be abstract!",
                    FormatScriptTypeError(-4, core::string("A.B")));
        CHECK_EQUAL("The referenced script on this Behaviour is missing!", FormatScriptTypeError(-7, "X"));
        CHECK_EQUAL("The class named 'X' is not yet initialized!", FormatScriptTypeError(-1, "X"));
        CHECK_EQUAL("", FormatScriptTypeError(0, "X"));
        CHECK(IsValidScriptType(0) && IsValidScriptType(1) && IsValidScriptType(2));
        CHECK(!IsValidScriptType(-1) && !IsValidScriptType(3));
    }

    TEST_FIXTURE(ScriptBehaviourFixture, EngineData_RoundTripsScriptAndName_AfterTheBehaviourFields)
    {
        MonoScript* script = CreateMonoScriptFromScriptingType(TestScripts::GetClass("LifecycleRecorder"));
        MonoBehaviour& source = NewComponent<MonoBehaviour>();
        source.SetScript(script);
        source.SetName("stored name");
        CHECK(source.GetClass() == TestScripts::GetClass("LifecycleRecorder"));
        CHECK_EQUAL("stored name", source.GetName());
        // The script's own field, set away from its initial 42.
        MonoClassField* field =
            mono_class_get_field_from_name(TestScripts::GetClass("LifecycleRecorder"), "initialisedByConstructor");
        int32_t stored = 7;
        mono_field_set_value(source.GetInstance(), field, &stored);

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        StreamedBinaryWrite<false> writer(bytes);
        source.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        // Behaviour 16 bytes, the instance ID and 8 more of the reference,
        // the name's length and its 11 bytes, aligned, then the script's
        // int field.
        CHECK_EQUAL(16u + 12u + 4u + 12u + 4u, bytes.size());

        MonoBehaviour& copy = NewComponent<MonoBehaviour>();
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        copy.VirtualRedirectTransfer(reader);
        CHECK_EQUAL(script->GetInstanceID(), copy.GetScriptInstanceID());
        CHECK(copy.GetClass() == source.GetClass());
        CHECK(copy.GetInstance() != nullptr);
        CHECK_EQUAL("stored name", copy.GetName());
        int32_t readBack = 0;
        if (copy.GetInstance() != nullptr)
            mono_field_get_value(copy.GetInstance(), field, &readBack);
        CHECK_EQUAL(7, readBack);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        copy.VirtualRedirectTransfer(generator);
        CHECK_EQUAL("MonoBehaviour", tree.Root().Type());
        std::string names;
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            names += std::string(child.Name()) + ":" + child.Type() + " ";
        // The engine fields, then the script's own.
        CHECK_EQUAL("m_GameObject:PPtr<GameObject> m_Enabled:UInt8 m_Script:PPtr<MonoScript> m_Name:string "
                    "initialisedByConstructor:int ",
                    names);
        DestroyObjectHighLevel(script, true);
    }

    TEST_FIXTURE(ScriptBehaviourFixture, Name_IsTheGameObjectsOnAComponent)
    {
        MonoBehaviour& behaviour = Attach("LifecycleRecorder");
        behaviour.SetName("renamed");
        CHECK_EQUAL("renamed", behaviour.GetGameObject().GetName());
        CHECK_EQUAL("renamed", behaviour.GetName());
    }
}
