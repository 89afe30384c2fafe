#include "Runtime/Scripting/ScriptingComponentQueries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
struct ComponentQueryFixture : GameObjectFixture
{
    ComponentQueryFixture() { TestScripts::GetImage(); }

    static ScriptingClassPtr Engine(const char* name)
    {
        return scripting_class_from_fullname("KavexEngine.CoreModule.dll", "KavexEngine", name);
    }
    static ScriptingSystemTypeObjectPtr TypeOfClass(ScriptingClassPtr klass)
    {
        return scripting_class_get_object(klass);
    }
    static ScriptingSystemTypeObjectPtr Script(const char* name) { return TypeOfClass(TestScripts::GetClass(name)); }
    static ScriptingSystemTypeObjectPtr EngineType(const char* name) { return TypeOfClass(Engine(name)); }

    MonoBehaviour& Attach(GameObject& gameObject, const char* className)
    {
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass(className));
        return behaviour;
    }

    GameObject& Node(const char* name, GameObject* parent, bool selfActive)
    {
        GameObject& gameObject = NewGameObjectWithTransform(name, false);
        if (parent != nullptr)
            gameObject.GetTransform().SetParent(&parent->GetTransform());
        if (selfActive)
            gameObject.Activate();
        return gameObject;
    }

    static ScriptingObjectPtr Wrap(Object& object) { return Scripting::ScriptingWrapperFor(&object); }

    static ScriptingObjectPtr Call(const char* method, void** arguments, int count)
    {
        return TestScripts::CallStatic("ComponentQueryProbe", method, arguments, count);
    }
    static std::string CallText(const char* method, void** arguments, int count)
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(method, arguments, count))).c_str();
    }

    // The components behind the wrappers of a managed array, in order.
    static std::vector<Object*> Natives(ScriptingObjectPtr array)
    {
        std::vector<Object*> natives;
        ScriptingArrayPtr managed = reinterpret_cast<ScriptingArrayPtr>(array);
        for (int i = 0; managed != nullptr && i < scripting_array_length(managed); ++i)
            natives.push_back(Scripting::GetCachedPtrFromScriptingWrapper(*static_cast<ScriptingObjectPtr*>(
                scripting_array_element_ptr(managed, i, sizeof(ScriptingObjectPtr)))));
        return natives;
    }
};
} // namespace

UNIT_TEST_SUITE(ScriptingComponentQueries)
{
    TEST_FIXTURE(ComponentQueryFixture, GetComponent_ByEngineScriptBaseAndInterfaceTypes_AndNullWhenNoneMatches)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Queried");
        MonoBehaviour& other = Attach(gameObject, "QueryOther");
        MonoBehaviour& derived = Attach(gameObject, "QueryDerived");
        Object* transform = &gameObject.GetTransform();
        struct Case
        {
            const char* label;
            ScriptingSystemTypeObjectPtr type;
            Object* expected;
        } cases[] = {
            {"engine type", EngineType("Transform"), transform},
            {"engine base type", EngineType("Behaviour"), &other},
            {"script class", Script("QueryDerived"), &derived},
            {"base script class", Script("QueryBase"), &derived},
            {"interface", Script("IQueryTarget"), &derived},
            {"other script class", Script("QueryOther"), &other},
            {"script class not there", Script("MessageReceiver"), nullptr},
            {"class outside the engine objects", Script("UnrelatedClass"), nullptr},
        };
        for (const Case& c : cases)
        {
            void* arguments[] = {Wrap(gameObject), c.type};
            CHECK_MSG(c.expected == Scripting::GetCachedPtrFromScriptingWrapper(Call("Get", arguments, 2)), c.label);
        }
        // The generic forms, from a component and from the game object.
        void* fromComponent[] = {Wrap(other)};
        CHECK_EQUAL(transform,
                    Scripting::GetCachedPtrFromScriptingWrapper(Call("GetTransformGeneric", fromComponent, 1)));
        CHECK_EQUAL(&derived, Scripting::GetCachedPtrFromScriptingWrapper(Call("GetBaseGeneric", fromComponent, 1)));
        void* fromGameObject[] = {Wrap(gameObject)};
        CHECK_EQUAL(&derived,
                    Scripting::GetCachedPtrFromScriptingWrapper(Call("GetInterfaceGeneric", fromGameObject, 1)));
    }

    TEST_FIXTURE(ComponentQueryFixture, GetComponentInChildren_SearchesItselfAlways_AndInactiveChildrenOnlyWhenAsked)
    {
        // root [QueryOther] -> inactive [QueryDerived] -> inactive grandchild [QueryOther, QueryBase]
        //                   -> active [QueryBase]
        GameObject& root = Node("Root", nullptr, true);
        MonoBehaviour& rootOther = Attach(root, "QueryOther");
        GameObject& inactive = Node("Inactive", &root, false);
        MonoBehaviour& inactiveDerived = Attach(inactive, "QueryDerived");
        GameObject& grandchild = Node("Grandchild", &inactive, false);
        MonoBehaviour& grandchildOther = Attach(grandchild, "QueryOther");
        GameObject& active = Node("Active", &root, true);
        MonoBehaviour& activeBase = Attach(active, "QueryBase");
        struct Case
        {
            const char* label;
            GameObject* start;
            ScriptingSystemTypeObjectPtr type;
            bool includeInactive;
            Object* expected;
        } cases[] = {
            {"own component first", &root, Script("QueryOther"), false, &rootOther},
            {"inactive child skipped", &root, Script("QueryBase"), false, &activeBase},
            {"inactive child entered, depth first", &root, Script("QueryBase"), true, &inactiveDerived},
            {"inactive start searches itself", &inactive, Script("QueryDerived"), false, &inactiveDerived},
            {"below an inactive start: not entered", &inactive, Script("QueryOther"), false, nullptr},
            {"below an inactive start: entered", &inactive, Script("QueryOther"), true, &grandchildOther},
            {"nothing anywhere", &root, Script("MessageReceiver"), true, nullptr},
        };
        for (const Case& c : cases)
        {
            bool includeInactive = c.includeInactive;
            void* arguments[] = {Wrap(*c.start), c.type, &includeInactive};
            CHECK_MSG(c.expected == Scripting::GetCachedPtrFromScriptingWrapper(Call("InChildren", arguments, 3)),
                      c.label);
        }
    }

    TEST_FIXTURE(ComponentQueryFixture, GetComponentInParent_NearestFirst_SkippingInactiveOnes)
    {
        // top [QueryBase] -> inactive [QueryDerived] -> low
        //                 -> active [QueryDerived] -> lowUnderActive
        GameObject& top = Node("Top", nullptr, true);
        MonoBehaviour& topBase = Attach(top, "QueryBase");
        GameObject& inactive = Node("Inactive", &top, false);
        Attach(inactive, "QueryDerived");
        GameObject& low = Node("Low", &inactive, true);
        GameObject& active = Node("Active", &top, true);
        MonoBehaviour& activeDerived = Attach(active, "QueryDerived");
        GameObject& lowUnderActive = Node("LowUnderActive", &active, true);

        void* pastInactive[] = {Wrap(low.GetTransform()), Script("QueryBase")};
        CHECK_EQUAL(&topBase, Scripting::GetCachedPtrFromScriptingWrapper(Call("InParent", pastInactive, 2)));
        void* nearest[] = {Wrap(lowUnderActive.GetTransform()), Script("QueryBase")};
        CHECK_EQUAL(&activeDerived, Scripting::GetCachedPtrFromScriptingWrapper(Call("InParent", nearest, 2)));
        void* engineType[] = {Wrap(lowUnderActive.GetTransform()), EngineType("Transform")};
        CHECK_EQUAL(&lowUnderActive.GetTransform(),
                    Scripting::GetCachedPtrFromScriptingWrapper(Call("InParent", engineType, 2)));
        void* none[] = {Wrap(low.GetTransform()), Script("QueryOther")};
        CHECK(Call("InParent", none, 2) == nullptr);
    }

    TEST_FIXTURE(ComponentQueryFixture, GetComponents_AllMatchesInOrder_AlsoOnAnInactiveGameObject)
    {
        GameObject& gameObject = Node("Inactive", nullptr, false);
        MonoBehaviour& other = Attach(gameObject, "QueryOther");
        MonoBehaviour& derived = Attach(gameObject, "QueryDerived");
        MonoBehaviour& base = Attach(gameObject, "QueryBase");
        Object* transform = &gameObject.GetTransform();

        void* engine[] = {Wrap(gameObject), EngineType("Component")};
        ScriptingObjectPtr all = Call("All", engine, 2);
        CHECK(std::vector<Object*>({transform, &other, &derived, &base}) == Natives(all));
        CHECK(scripting_array_class_get(Engine("Component"), 1) == scripting_object_get_class(all));

        void* byInterface[] = {Wrap(gameObject), Script("IQueryTarget")};
        CHECK(std::vector<Object*>({&derived, &base}) == Natives(Call("All", byInterface, 2)));
        void* none[] = {Wrap(gameObject), Script("MessageReceiver")};
        CHECK(Natives(Call("All", none, 2)).empty());

        // The generic form answers an array of the asked class.
        void* generic[] = {Wrap(gameObject)};
        ScriptingObjectPtr typed = Call("AllBaseGeneric", generic, 1);
        CHECK(std::vector<Object*>({&derived, &base}) == Natives(typed));
        CHECK(scripting_array_class_get(TestScripts::GetClass("QueryBase"), 1) == scripting_object_get_class(typed));
    }

    TEST_FIXTURE(ComponentQueryFixture, GetComponents_IntoAList_KeepsALongEnoughArray_AndRaisesTheVersionOnce)
    {
        struct Case
        {
            int matches;
            int capacity;
            const char* expected; // count capacity versionRaised sameItems allSet
        } cases[] = {
            {3, 16, "3 16 1 True True"},
            {20, 16, "20 20 1 False True"},
            {0, 4, "0 4 1 True True"},
        };
        for (const Case& c : cases)
        {
            GameObject& gameObject = NewGameObjectWithTransform("Listed");
            Attach(gameObject, "QueryOther");
            for (int i = 0; i < c.matches; ++i)
                Attach(gameObject, i % 2 == 0 ? "QueryBase" : "QueryDerived");
            int capacity = c.capacity;
            void* arguments[] = {Wrap(gameObject), &capacity};
            CHECK_EQUAL(c.expected, CallText("IntoList", arguments, 2));
        }
    }

    TEST_FIXTURE(ComponentQueryFixture, GetComponents_NullType_RaisesArgumentException)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Queried");
        void* arguments[] = {Wrap(gameObject), nullptr};
        CHECK_EQUAL("System.ArgumentException|Type cannot be null.", CallText("Catch", arguments, 2));
    }

    TEST_FIXTURE(ComponentQueryFixture, Queries_OffTheMainThread_AreRefusedByTheGuard)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Queried");
        struct Data
        {
            ScriptingObjectPtr wrapper;
            ScriptingSystemTypeObjectPtr type;
            std::string caught;
        } data = {Wrap(gameObject), EngineType("Transform"), ""};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "GetComponentsInternal");
        TestScripts::RunOnAttachedThread(
            [](void* pointer)
            {
                Data& d = *static_cast<Data*>(pointer);
                void* arguments[] = {d.wrapper, d.type};
                d.caught = MonoStringToCpp(reinterpret_cast<MonoString*>(
                                               TestScripts::CallStatic("ComponentQueryProbe", "Catch", arguments, 2)))
                               .c_str();
            },
            &data);
        CHECK_EQUAL(0u, data.caught.find("KavexEngine.KavexException|GetComponentsInternal"));
    }

    TEST_FIXTURE(ComponentQueryFixture, FindObjectsOfType_KeepsActiveSceneObjectsOfTheScriptClass_ByInstanceID)
    {
        GameObject& first = NewGameObjectWithTransform("First");
        MonoBehaviour& firstDerived = Attach(first, "QueryDerived");
        MonoBehaviour& firstBase = Attach(first, "QueryBase");
        Attach(first, "QueryOther");
        GameObject& inactive = Node("Inactive", nullptr, false);
        Attach(inactive, "QueryDerived");
        GameObject& asset = NewGameObjectWithTransform("Asset");
        MonoBehaviour& persistent = Attach(asset, "QueryDerived");
        persistent.SetIsPersistent(true);
        GameObject& last = NewGameObjectWithTransform("Last");
        MonoBehaviour& lastDerived = Attach(last, "QueryDerived");

        // Objects made at run time get ever lower (negative) instance IDs.
        auto byID = [](std::vector<Object*> objects)
        {
            std::sort(objects.begin(), objects.end(),
                      [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
            return objects;
        };
        void* derived[] = {Script("QueryDerived")};
        ScriptingObjectPtr found = Call("Find", derived, 1);
        CHECK(byID({&firstDerived, &lastDerived}) == Natives(found));
        CHECK(scripting_array_class_get(TestScripts::GetClass("QueryDerived"), 1) == scripting_object_get_class(found));
        CHECK(byID({&firstDerived, &lastDerived}) == Natives(Call("FindDerivedGeneric", nullptr, 0)));
        void* base[] = {Script("QueryBase")};
        CHECK(byID({&firstDerived, &firstBase, &lastDerived}) == Natives(Call("Find", base, 1)));
        // Everything loaded, assets and inactive ones too.
        CHECK_EQUAL(4u, Natives(reinterpret_cast<ScriptingObjectPtr>(Scripting::FindObjectsOfType(
                                    Script("QueryDerived"), Scripting::kFindIncludingAssets)))
                            .size());
        persistent.SetIsPersistent(false);
    }

    TEST_FIXTURE(ComponentQueryFixture, FindObjectsOfType_InvalidTypes_LogAndAnswerNull)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "FindAllObjectsOfType: Invalid Type");
        CHECK(Scripting::FindObjectsOfType(nullptr, Scripting::kFindActiveSceneObjects) == nullptr);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "FindAllObjectsOfType: The type has to be derived from KavexEngine.Object. Type is UnrelatedClass.");
        CHECK(Scripting::FindObjectsOfType(Script("UnrelatedClass"), Scripting::kFindActiveSceneObjects) == nullptr);
    }

    TEST_FIXTURE(ComponentQueryFixture, WrapperOfComponentByName_EngineTypeOrScriptClass)
    {
        GameObject& gameObject = NewGameObjectWithTransform("Named");
        Attach(gameObject, "QueryOther");
        MonoBehaviour& derived = Attach(gameObject, "QueryDerived");
        CHECK_EQUAL(Wrap(gameObject.GetTransform()),
                    Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, "Transform"));
        CHECK_EQUAL(derived.GetInstance(), Scripting::GetScriptingWrapperOfComponentOfGameObject(
                                               gameObject, derived.GetScriptFullClassName()));
        CHECK(Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, "") == nullptr);
        CHECK(Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, "NoSuchScript") == nullptr);
    }
}
