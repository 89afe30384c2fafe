#include "Runtime/Scripting/Scripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/TrackedReferenceBase.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EnumTraits.h"

#include <algorithm>

namespace
{
// The internal call behind KavexNativeTests.GameObjectLookupProbe::GameObjectOf.
int GameObjectOfWrapperForTest(ScriptingObjectPtr wrapper)
{
    return Scripting::GetGameObjectOfWrapperOrRaise(wrapper).GetInstanceID();
}

// Game objects with script behaviours of the test scripts, the call log
// emptied before and taken by each check.
struct ObjectServicesFixture : DelayedCallManagerTestScope, GameObjectFixture
{
    ObjectServicesFixture()
    {
        TestScripts::GetImage();
        TestScripts::ClearCallLog();
    }

    MonoBehaviour& AttachScript(GameObject& gameObject, const char* className)
    {
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass(className));
        return behaviour;
    }

    // A game object with a MessageReceiver under `parent` (none: a root).
    GameObject& Receiver(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = NewGameObjectWithTransform(name, false);
        AttachScript(gameObject, "MessageReceiver");
        if (parent != nullptr)
            gameObject.GetTransform().SetParent(&parent->GetTransform());
        gameObject.Activate();
        return gameObject;
    }

    static std::string TakeLog()
    {
        const std::string text = TestScripts::CallLogText().c_str();
        TestScripts::ClearCallLog();
        return text;
    }

    static std::string ScriptText(const char* method, void* argument)
    {
        void* arguments[] = {argument};
        MonoObject* result = TestScripts::CallStatic("ObjectServicesProbe", method, arguments, 1);
        return result != nullptr ? scripting_cpp_string_for(reinterpret_cast<ScriptingStringPtr>(result)).c_str()
                                 : "(no result)";
    }

    // The instance ID of the game object that a script's call finds behind
    // the wrapper, or the class of the exception it raises.
    static std::string GameObjectFoundByScript(ScriptingObjectPtr wrapper)
    {
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("KavexNativeTests.GameObjectLookupProbe::GameObjectOf",
                                   reinterpret_cast<const void*>(&GameObjectOfWrapperForTest));
            registered = true;
        }
        void* arguments[] = {wrapper};
        MonoObject* result = TestScripts::CallStatic("GameObjectLookupProbe", "Describe", arguments, 1);
        return scripting_cpp_string_for(reinterpret_cast<ScriptingStringPtr>(result)).c_str();
    }

    static bool ScriptSeesNull(ScriptingObjectPtr wrapper)
    {
        void* arguments[] = {wrapper};
        MonoObject* result = TestScripts::CallStatic("ObjectServicesProbe", "IsNull", arguments, 1);
        return *static_cast<bool*>(mono_object_unbox(result));
    }
};
} // namespace

UNIT_TEST_SUITE(ScriptingObjectServices)
{
    TEST_FIXTURE(ObjectServicesFixture, WrapperFor_IsMadeOnceAndReused_AndReadsAsNullOnceTheObjectIsGone)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Wrapped");
        ScriptingObjectPtr first = Scripting::ScriptingWrapperFor(&gameObject);
        CHECK(first != nullptr);
        CHECK(first == Scripting::ScriptingWrapperFor(&gameObject));
        CHECK(first == Scripting::GetScriptingWrapperForInstanceID(gameObject.GetInstanceID()));
        CHECK_EQUAL(scripting_class_from_fullname("KavexEngine.CoreModule.dll", "KavexEngine", "GameObject"),
                    scripting_object_get_class(first));
        CHECK_EQUAL(gameObject.GetInstanceID(), Scripting::GetInstanceIDFor(first));
        CHECK(!ScriptSeesNull(first));

        // A second wrapper does not replace the first.
        ScriptingObjectPtr second = scripting_object_new(scripting_object_get_class(first));
        CHECK(first == Scripting::ConnectScriptingWrapperToObject(second, &gameObject));
        CHECK(Scripting::GetCachedPtrFromScriptingWrapper(second) == nullptr);

        const int id = gameObject.GetInstanceID();
        DestroyObjectHighLevel(&gameObject);
        CHECK(PPtr<GameObject>(id).Resolve() == nullptr);
        CHECK_EQUAL(0, Scripting::GetInstanceIDFor(first));
        CHECK(ScriptSeesNull(first));
    }

    TEST_FIXTURE(ObjectServicesFixture, GameObjectOfWrapper_OfAGameObjectOrItsComponent_ElseANullReference)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Looked up");
        const std::string found = std::to_string(gameObject.GetInstanceID());
        CHECK_EQUAL(found, GameObjectFoundByScript(Scripting::ScriptingWrapperFor(&gameObject)));
        CHECK_EQUAL(found, GameObjectFoundByScript(Scripting::ScriptingWrapperFor(&gameObject.GetTransform())));

        const std::string nullReference = "System.NullReferenceException";
        CHECK_EQUAL(nullReference, GameObjectFoundByScript(nullptr));
        ScriptingObjectPtr loose = Scripting::ScriptingWrapperFor(&NewComponent<Transform>());
        CHECK(loose != nullptr);
        CHECK_EQUAL(nullReference, GameObjectFoundByScript(loose));
        TextAsset* asset = Object::Produce<TextAsset>();
        Track(*asset);
        ScriptingObjectPtr assetWrapper = Scripting::ScriptingWrapperFor(asset);
        CHECK(assetWrapper != nullptr);
        CHECK_EQUAL(nullReference, GameObjectFoundByScript(assetWrapper));
        GameObject& destroyed = NewGameObjectWithTransform("Destroyed");
        ScriptingObjectPtr gone = Scripting::ScriptingWrapperFor(&destroyed);
        DestroyObjectHighLevel(&destroyed);
        CHECK_EQUAL(nullReference, GameObjectFoundByScript(gone));
    }

    TEST_FIXTURE(ObjectServicesFixture, WrapperFor_ScriptWithoutInstance_IsNull_AndNullGivesNull)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Unbound");
        MonoBehaviour& behaviour = AddNew<MonoBehaviour>(gameObject);
        CHECK(Scripting::ScriptingWrapperFor(&behaviour) == nullptr);
        CHECK(Scripting::ScriptingWrapperFor(nullptr) == nullptr);
        CHECK(Scripting::GetScriptingWrapperForInstanceID(0) == nullptr);
    }

    TEST(GetTypeFromScriptingClass_MapsEngineScriptAndForeignClasses)
    {
        TestScripts::GetImage();
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        CHECK_EQUAL(TypeOf<MonoBehaviour>(), Scripting::GetTypeFromScriptingClass(core.scriptableObject));
        CHECK_EQUAL(TypeOf<MonoBehaviour>(), Scripting::GetTypeFromScriptingClass(core.monoBehaviour));
        CHECK_EQUAL(TypeOf<MonoBehaviour>(),
                    Scripting::GetTypeFromScriptingClass(TestScripts::GetClass("MessageReceiver")));
        CHECK_EQUAL(TypeOf<GameObject>(), Scripting::GetTypeFromScriptingClass(scripting_class_from_fullname(
                                              "KavexEngine.CoreModule.dll", "KavexEngine", "GameObject")));
        CHECK_EQUAL(TypeOf<Transform>(), Scripting::GetTypeFromScriptingClass(scripting_class_from_fullname(
                                             "KavexEngine.CoreModule.dll", "KavexEngine", "Transform")));
        CHECK(Scripting::GetTypeFromScriptingClass(TestScripts::GetClass("UnrelatedClass")) == nullptr);
        CHECK(Scripting::GetTypeFromScriptingClass(nullptr) == nullptr);
    }

    TEST_FIXTURE(ObjectServicesFixture, SendMessage_CallsMethodsWithNoneOrOneArgument_AndMissingOnesAnswerFalse)
    {
        GameObject& gameObject = Receiver("Target");
        CHECK(Scripting::SendScriptingMessage(gameObject, "ReceiveNothing", nullptr));
        CHECK_EQUAL("MessageReceiver.ReceiveNothing", TakeLog());
        CHECK(Scripting::SendScriptingMessage(gameObject, "ReceiveString",
                                              reinterpret_cast<ScriptingObjectPtr>(scripting_string_new("hello"))));
        CHECK_EQUAL("MessageReceiver.ReceiveString hello", TakeLog());
        CHECK(!Scripting::SendScriptingMessage(gameObject, "NoSuchMethod", nullptr));
        CHECK_EQUAL("", TakeLog());
    }

    // The one-argument invoker: primitives convert between int, float and
    // double (the fraction dropped towards zero), value types pass when
    // their class is exact, objects when their class derives.
    TEST_FIXTURE(ObjectServicesFixture, SendMessage_ArgumentsConvertOrPassByClass)
    {
        GameObject& gameObject = Receiver("Target");
        MonoDomain* domain = mono_domain_get();
        int three = 3;
        float minusOneAndAHalf = -1.5f;
        double twoAndThreeQuarters = 2.75;
        float vector[3] = {1.0f, 2.0f, 3.0f};
        MonoClass* vector3 = scripting_class_from_fullname("KavexEngine.CoreModule.dll", "KavexEngine", "Vector3");
        CHECK(vector3 != nullptr);
        struct Case
        {
            const char* method;
            MonoObject* argument;
            const char* log;
        };
        const Case cases[] = {
            {"ReceiveFloat", mono_value_box(domain, mono_get_int32_class(), &three), "MessageReceiver.ReceiveFloat 3"},
            {"ReceiveFloat", mono_value_box(domain, mono_get_double_class(), &twoAndThreeQuarters),
             "MessageReceiver.ReceiveFloat 2.75"},
            {"ReceiveDouble", mono_value_box(domain, mono_get_single_class(), &minusOneAndAHalf),
             "MessageReceiver.ReceiveDouble -1.5"},
            {"ReceiveInt", mono_value_box(domain, mono_get_double_class(), &twoAndThreeQuarters),
             "MessageReceiver.ReceiveInt 2"},
            {"ReceiveInt", mono_value_box(domain, mono_get_single_class(), &minusOneAndAHalf),
             "MessageReceiver.ReceiveInt -1"},
            {"ReceiveVector", mono_value_box(domain, vector3, vector), "MessageReceiver.ReceiveVector 1 2 3"},
            {"ReceiveBehaviour", Scripting::ScriptingWrapperFor(gameObject.QueryComponent<MonoBehaviour>()),
             "MessageReceiver.ReceiveBehaviour MessageReceiver"},
            {"ReceiveObject", reinterpret_cast<MonoObject*>(scripting_string_new("text")),
             "MessageReceiver.ReceiveObject text"},
        };
        for (const Case& c : cases)
        {
            CHECK(Scripting::SendScriptingMessage(gameObject, c.method, c.argument));
            CHECK_EQUAL(c.log, TakeLog());
        }
    }

    TEST_FIXTURE(ObjectServicesFixture, SendMessage_OneArgumentToATwoParameterMethod_IsReportedAndNotCalled)
    {
        GameObject& gameObject = Receiver("Target");
        int one = 1;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to call function ReceiveTwo of class MessageReceiver\nCalling function "
                                     "ReceiveTwo with 1 parameter but the function requires 2.");
        Scripting::SendScriptingMessage(gameObject, "ReceiveTwo",
                                        mono_value_box(mono_domain_get(), mono_get_int32_class(), &one));
        CHECK_EQUAL("", TakeLog());
    }

    // A handler that returns an enumerator runs as a coroutine of its
    // behaviour: up to its first yield now, the rest on the next frame.
    TEST_FIXTURE(ObjectServicesFixture, SendMessage_ToAnEnumeratorMethod_StartsACoroutine)
    {
        ManualDelayedCallClockScope frames;
        GameObject& gameObject = Receiver("Target");
        CHECK(Scripting::SendScriptingMessage(gameObject, "ReceiveAsCoroutine", nullptr));
        CHECK_EQUAL("MessageReceiver.ReceiveAsCoroutine begin", TakeLog());
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        CHECK_EQUAL("", TakeLog()); // not in the frame that started it
        ++frames.clock.frameCount;
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        CHECK_EQUAL("MessageReceiver.ReceiveAsCoroutine end", TakeLog());
        manager->ClearAll();
    }

    TEST_FIXTURE(ObjectServicesFixture, SendMessage_FromScript_MissingReceiver_IsNotReportedWithEitherOption)
    {
        // The options are accepted and change nothing: no receiver, no log.
        GameObject& gameObject = Receiver("Target");
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&gameObject);
        for (int options = 0; options < 2; ++options)
        {
            void* arguments[] = {wrapper, scripting_string_new("NoSuchMethod"), nullptr, &options};
            TestScripts::CallStatic("ObjectServicesProbe", "Send", arguments, 4);
            void* present[] = {wrapper, scripting_string_new("ReceiveNothing"), nullptr, &options};
            TestScripts::CallStatic("ObjectServicesProbe", "Send", present, 4);
            CHECK_EQUAL("MessageReceiver.ReceiveNothing", TakeLog());
        }
    }

    TEST_FIXTURE(ObjectServicesFixture, SendMessage_ToInactiveGameObject_IsDropped)
    {
        GameObject& gameObject = Receiver("Target");
        gameObject.Deactivate(kNormalDeactivate);
        CHECK(!Scripting::SendScriptingMessage(gameObject, "ReceiveNothing", nullptr));
        CHECK_EQUAL("", TakeLog());
    }

    TEST_FIXTURE(ObjectServicesFixture, BroadcastAndUpwards_ReachTheHierarchyInOrder)
    {
        GameObject& root = Receiver("Root");
        GameObject& child = Receiver("Child", &root);
        Receiver("GrandChild", &child);
        Receiver("SecondChild", &root);
        GameObject& plain = NewGameObjectWithTransform("Plain");

        CHECK(Scripting::BroadcastScriptingMessage(root, "ReceiveNothing", nullptr));
        const std::string broadcastLog = TakeLog();
        CHECK_EQUAL(3, std::count(broadcastLog.begin(), broadcastLog.end(), ';'));
        // Through a script, from a component of the root.
        MonoBehaviour* rootScript = root.QueryComponent<MonoBehaviour>();
        void* arguments[] = {rootScript->GetInstance(), scripting_string_new("ReceiveString"),
                             scripting_string_new("all")};
        TestScripts::CallStatic("ObjectServicesProbe", "Broadcast", arguments, 3);
        CHECK_EQUAL("MessageReceiver.ReceiveString all; MessageReceiver.ReceiveString all; "
                    "MessageReceiver.ReceiveString all; MessageReceiver.ReceiveString all",
                    TakeLog());

        GameObject& grandChild = child.GetTransform().GetChild(0).GetGameObject();
        CHECK(Scripting::SendScriptingMessageUpwards(grandChild, "ReceiveNothing", nullptr));
        CHECK_EQUAL("MessageReceiver.ReceiveNothing; MessageReceiver.ReceiveNothing; MessageReceiver.ReceiveNothing",
                    TakeLog());
        CHECK(!Scripting::BroadcastScriptingMessage(plain, "ReceiveNothing", nullptr));
    }

    TEST_FIXTURE(ObjectServicesFixture, DestroyFromScripting_WithoutDelay_DisablesOwnAndChildrenBehavioursOnly)
    {
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        GameObject& root = Receiver("Root");
        GameObject& child = Receiver("Child", &root);
        GameObject& grandChild = Receiver("GrandChild", &child);
        Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), 0.0f);
        CHECK(!root.QueryComponent<MonoBehaviour>()->GetEnabled());
        CHECK(!child.QueryComponent<MonoBehaviour>()->GetEnabled());
        CHECK(grandChild.QueryComponent<MonoBehaviour>()->GetEnabled());

        GameObject& later = Receiver("Later");
        Scripting::DestroyObjectFromScripting(PPtr<Object>(&later), 2.0f);
        CHECK(later.QueryComponent<MonoBehaviour>()->GetEnabled());
        SetIsWorldPlaying(wasPlaying);
    }

    TEST_FIXTURE(ObjectServicesFixture, DestroyFromScripting_OutsidePlayMode_LogsAndKeepsTheObject)
    {
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
        GameObject& root = Receiver("Root");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Destroy may not be called from edit mode! Use DestroyImmediate instead.");
        Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), 0.0f);
        CHECK(root.QueryComponent<MonoBehaviour>()->GetEnabled());
        SetIsWorldPlaying(wasPlaying);
    }

    TEST_FIXTURE(ObjectServicesFixture, UnloadAsset_OfASceneObject_IsRefused)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Scene");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "UnloadAsset can only be used on assets;");
        Scripting::UnloadAssetFromScripting(&gameObject);
        CHECK(PPtr<GameObject>(&gameObject).Resolve() != nullptr);
    }

    TEST_FIXTURE(ObjectServicesFixture, ScriptableObjectMadeByTheEngine_RunsItsConstructorWithoutWarning)
    {
        ScriptingSystemTypeObjectPtr type =
            scripting_class_get_object(TestScripts::GetClass("ConstructorScriptableObject"));
        ScriptingObjectPtr wrapper = Scripting::CreateScriptableObjectWithType(type, true);
        CHECK(wrapper != nullptr);
        Object* native = Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
        CHECK(native != nullptr && native->GetType() == TypeOf<MonoBehaviour>());
        CHECK_EQUAL("ConstructorScriptableObject.ctor", TakeLog());
        if (native != nullptr)
            Track(*native);
        CHECK(Scripting::CreateScriptableObjectWithType(nullptr, true) == nullptr);
    }

    TEST_FIXTURE(ObjectServicesFixture, ScriptableObjectConstructor_RefusesEngineCallsMadeFromIt)
    {
        bool on = true;
        void* enable[] = {&on};
        TestScripts::CallStatic("ObjectServicesProbe", "CallEngineFromConstructor", enable, 1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "CreateInstance");
        ScriptingObjectPtr wrapper = Scripting::CreateScriptableObjectWithType(
            scripting_class_get_object(TestScripts::GetClass("ConstructorScriptableObject")), true);
        bool off = false;
        void* disable[] = {&off};
        TestScripts::CallStatic("ObjectServicesProbe", "CallEngineFromConstructor", disable, 1);
        const std::string log = TakeLog();
        CHECK(log.find("ConstructorScriptableObject.ctor; ConstructorScriptableObject.refused") == 0);
        if (Object* native = Scripting::GetCachedPtrFromScriptingWrapper(wrapper))
            Track(*native);
    }

    TEST_FIXTURE(ObjectServicesFixture, ScriptableObjectMadeWithNew_WarnsAndGetsItsNativeObject)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "KavexNativeTests.ConstructorScriptableObject must be instantiated using the "
                                     "ScriptableObject.CreateInstance method instead of new "
                                     "ConstructorScriptableObject.");
        MonoObject* made = TestScripts::CallStatic("ObjectServicesProbe", "MakeWithNew", nullptr, 0);
        Object* native = Scripting::GetCachedPtrFromScriptingWrapper(made);
        CHECK(native != nullptr);
        if (native != nullptr)
        {
            CHECK(made == native->GetCachedScriptingObject());
            Track(*native);
        }
        CHECK_EQUAL("ConstructorScriptableObject.ctor", TakeLog());
    }

    TEST_FIXTURE(ObjectServicesFixture, CreateScriptableObject_ByUnknownName_LogsAndGivesNull)
    {
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Instance of NoSuchScript couldn't be created because there is no script with that name.");
        void* arguments[] = {scripting_string_new("NoSuchScript")};
        CHECK(TestScripts::CallStatic("ObjectServicesProbe", "MakeByName", arguments, 1) == nullptr);
    }

    TEST(CollectionClasses_AreRecognisedOnlyInCorlib)
    {
        ScriptingClassPtr list = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
        ScriptingClassPtr dictionary =
            mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "Dictionary`2");
        CHECK(Scripting::IsSystemCollectionsGenericList(list));
        CHECK(!Scripting::IsSystemCollectionsGenericList(dictionary));
        CHECK(Scripting::IsSystemCollectionsGenericDictionary(dictionary));
        CHECK(Scripting::BackingArrayFieldForListOfT(list) != nullptr);
        CHECK(Scripting::BackingArrayFieldForListOfT(dictionary) == nullptr);
    }

    TEST_FIXTURE(ObjectServicesFixture, TrackedReference_GetsOneManagedObject_HoldingItsAddressUntilItIsGone)
    {
        ScriptingClassPtr klass = TestScripts::GetClass("TrackedProbe");
        CHECK(Scripting::TrackedReferenceBaseToScriptingObjectImpl(nullptr, klass) == nullptr);

        const int handlesBefore = ScriptingGCHandle::GetLiveHandleCountForTesting();
        ScriptingObjectPtr object = nullptr;
        {
            TrackedReferenceBase reference;
            object = Scripting::TrackedReferenceBaseToScriptingObjectImpl(&reference, klass);
            CHECK(object != nullptr);
            CHECK(object == Scripting::TrackedReferenceBaseToScriptingObjectImpl(&reference, klass));
            CHECK_EQUAL(GCHANDLE_STRONG, reference.m_MonoObjectReference.GetWeakness());
            CHECK_EQUAL(handlesBefore + 1, ScriptingGCHandle::GetLiveHandleCountForTesting());
            // Read by the script, which pins the field's place in the class.
            void* arguments[] = {object};
            MonoObject* address = TestScripts::CallStatic("ObjectServicesProbe", "TrackedAddress", arguments, 1);
            CHECK_EQUAL(reinterpret_cast<long long>(&reference), *static_cast<long long*>(mono_object_unbox(address)));
        }
        // The native value is gone: the handle is given back and the script
        // no longer sees its address.
        CHECK_EQUAL(handlesBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
        void* arguments[] = {object};
        MonoObject* address = TestScripts::CallStatic("ObjectServicesProbe", "TrackedAddress", arguments, 1);
        CHECK_EQUAL(0, *static_cast<long long*>(mono_object_unbox(address)));
    }

    TEST_FIXTURE(ObjectServicesFixture, CreateEnumInfoFromNativeEnum_PassesNamesValuesAnnotationsAndFlags)
    {
        TestScripts::GetImage();
        static const char* const names[] = {"Red", "Green", "Blue"};
        static const int values[] = {1, 2, 10};
        static const char* const annotations[] = {"A red color", nullptr, "Blue"};
        struct Case
        {
            EnumTraits::ReflectionInfo info;
            const char* expected;
        };
        const Case cases[] = {
            {{3, names, values, annotations, false}, "Red=1[A red color] Green=2[null] Blue=10[Blue] plain"},
            {{3, names, nullptr, annotations, true}, "Red=-[A red color] Green=-[null] Blue=-[Blue] flags"},
            {{2, names, values, nullptr, false}, "Red=1[null] Green=2[null] plain"},
            {{0, names, values, annotations, true}, "flags"},
        };
        for (const Case& c : cases)
        {
            ScriptingObjectPtr info = Scripting::CreateEnumInfoFromNativeEnum(c.info);
            CHECK(info != nullptr);
            if (info != nullptr)
                CHECK_EQUAL(c.expected, ScriptText("DescribeEnumInfo", info));
        }
    }

    TEST_FIXTURE(ObjectServicesFixture, ArraySlots_ArePointerSized_AndWhatIsStoredIsWhatTheScriptSees)
    {
        TestScripts::GetImage();
        ScriptingArrayPtr array =
            scripting_array_new(GetCommonScriptingClasses().object, sizeof(ScriptingObjectPtr), 4);
        ScriptingStringPtr text = scripting_string_new("text");
        ScriptingSystemTypeObjectPtr type = scripting_class_get_object(TestScripts::GetClass("TrackedProbe"));
        ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(scripting_string_new("object"));
        Scripting::SetScriptingArrayObjectElementImpl(array, 0, object);
        Scripting::SetScriptingArrayStringElementImpl(array, 1, text);
        Scripting::SetScriptingArrayTypeElementImpl(array, 3, type);

        CHECK_EQUAL("object,text,null,KavexNativeTests.TrackedProbe", ScriptText("DescribeElements", array));
        CHECK(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0) == object);
        CHECK(Scripting::GetScriptingArrayStringElementNoRefImpl(array, 1) == text);
        CHECK(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 2) == nullptr);
        CHECK(Scripting::GetScriptingArrayTypeElementNoRefImpl(array, 3) == type);

        ScriptingObjectPtr* start = Scripting::GetScriptingArrayObjectStartImpl(array);
        CHECK(reinterpret_cast<void*>(start) ==
              reinterpret_cast<void*>(Scripting::GetScriptingArrayStringStartImpl(array)));
        for (int i = 0; i < 4; ++i)
        {
            CHECK(Scripting::GetScriptingArrayObjectElementImpl(array, i) == start + i);
            CHECK(reinterpret_cast<void*>(Scripting::GetScriptingArrayStringElementImpl(array, i)) ==
                  reinterpret_cast<void*>(start + i));
        }
        // Through the slot's address, as callers that fill arrays in place do.
        *Scripting::GetScriptingArrayStringElementImpl(array, 2) = text;
        CHECK_EQUAL("object,text,text,KavexNativeTests.TrackedProbe", ScriptText("DescribeElements", array));
    }
}
