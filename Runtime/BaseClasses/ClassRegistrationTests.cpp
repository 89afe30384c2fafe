#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"

struct Vector3f;

namespace
{
const char* RegisteredTypeNameOfID(int persistentTypeID)
{
    const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
    return type != nullptr ? type->GetName() : "<none>";
}
} // namespace

UNIT_TEST_SUITE(ClassRegistration)
{
    // Persistent type IDs are what serialized files store: a class found
    // under the wrong ID, name or namespace reads another class's data.
    PARAMETRIC_TEST_SOURCE(CoreClass_HasItsStoredIDNameAndNamespace, (int, const char*, const char*, bool))
    {
        testCase.WithValues(1, "GameObject", "", false);
        testCase.WithValues(2, "Component", "Kavex", false);
        testCase.WithValues(3, "LevelGameManager", "", false);
        testCase.WithValues(4, "Transform", "", false);
        testCase.WithValues(5, "TimeManager", "", false);
        testCase.WithValues(6, "GlobalGameManager", "", false);
        testCase.WithValues(8, "Behaviour", "", false);
        testCase.WithValues(9, "GameManager", "", false);
        testCase.WithValues(18, "EditorExtension", "", false);
        testCase.WithValues(20, "Camera", "", true);
        testCase.WithValues(78, "TagManager", "", false);
        testCase.WithValues(114, "MonoBehaviour", "", false);
        testCase.WithValues(129, "PlayerSettings", "", false);
        testCase.WithValues(130, "NamedObject", "", false);
        testCase.WithValues(150, "PreloadData", "", false);
        testCase.WithValues(224, "RectTransform", "UI", false);
        testCase.WithValues(300, "RuntimeInitializeOnLoadManager", "", false);
        testCase.WithValues(363, "OcclusionCullingData", "", true);
        testCase.WithValues(687078895, "SpriteAtlas", "", true);
        testCase.WithValues(1480428607, "LowerResBlitTexture", "", true);
    }
    PARAMETRIC_TEST(CoreClass_HasItsStoredIDNameAndNamespace,
                    (int persistentTypeID, const char* name, const char* classNamespace, bool stripped))
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
        CHECK_NOT_NULL(type);
        if (type == nullptr)
            return;
        CHECK_EQUAL(name, core::string(type->GetName()));
        CHECK_EQUAL(classNamespace, core::string(type->GetNamespace()));
        CHECK_EQUAL(stripped, type->IsStripped());
        // A stripped class is known by its ID only: never by name, never made.
        CHECK_EQUAL(stripped ? nullptr : type, Kavex::Type::FindTypeByName(name));
        if (stripped)
            CHECK(type->GetFactory() == nullptr);
    }

    TEST(TagManager_DerivesFromGlobalGameManagerGameManagerAndObject)
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(78);
        const char* const chain[] = {"TagManager", "GlobalGameManager", "GameManager", "Object"};
        for (const char* name : chain)
        {
            CHECK_NOT_NULL(type);
            if (type == nullptr)
                return;
            CHECK_EQUAL(name, core::string(type->GetName()));
            CHECK(TypeOf<TagManager>()->IsDerivedFrom(type));
            type = type->GetBaseClass();
        }
        CHECK(type == nullptr);
        CHECK(TypeOf<TagManager>()->IsSealed());
        CHECK(!TypeOf<LevelGameManager>()->IsDerivedFrom(TypeOf<GlobalGameManager>()));
    }

    TEST(AbstractClassFactories_MakeNothing)
    {
        const char* const abstractClasses[] = {"Behaviour",        "GameManager", "GlobalGameManager",
                                               "LevelGameManager", "NamedObject", "EditorExtension"};
        for (const char* name : abstractClasses)
        {
            const Kavex::Type* type = Kavex::Type::FindTypeByName(name);
            CHECK_NOT_NULL(type);
            if (type == nullptr || type->GetFactory() == nullptr)
                continue;
            CHECK(type->IsAbstract());
            CHECK(type->GetFactory()(kMemBaseObject, kObjectCreationDefault) == nullptr);
        }
    }

    TEST(TagManagerFactory_MakesATagManagerWithTheDefaults)
    {
        RTTI::FactoryFunction* factory = TypeOf<TagManager>()->GetFactory();
        CHECK(factory != nullptr);
        if (factory == nullptr)
            return;
        Object* object = factory(kMemBaseObject, kObjectCreationDefault);
        CHECK_NOT_NULL(object);
        if (object == nullptr)
            return;
        Object::AllocateAndAssignInstanceID(object);
        CHECK(object->Is<TagManager>());
        CHECK_EQUAL("TagManager", core::string(object->GetName()));
        CHECK_EQUAL(0, static_cast<TagManager*>(object)->StringToTag("Untagged"));
        DestroySingleObject(object);
    }

    TEST(Attributes_TagManagerAndPreloadDataHoldNoReferences)
    {
        CHECK_NOT_NULL(TypeOf<TagManager>()->FindAttribute<HasNoReferencesAttribute>());
        CHECK_EQUAL(1u, TypeOf<TagManager>()->GetAttributeCount());
        CHECK_NOT_NULL(TypeOf<PreloadData>()->FindAttribute<HasNoReferencesAttribute>());
        CHECK(TypeOf<GlobalGameManager>()->FindAttribute<HasNoReferencesAttribute>() == nullptr);
        CHECK(Kavex::Type::FindTypeByName("GameObject")->FindAttribute<HasNoReferencesAttribute>() == nullptr);
        // Script components make their managed instances themselves.
        const Kavex::Type* monoBehaviour = Kavex::Type::FindTypeByName("MonoBehaviour");
        CHECK_NOT_NULL(monoBehaviour->FindAttribute<TypeHandlesCachedScriptedObjInstantiationAttribute>());
        CHECK_EQUAL(1u, monoBehaviour->GetAttributeCount());
        CHECK(TypeOf<TagManager>()->FindAttribute<TypeHandlesCachedScriptedObjInstantiationAttribute>() == nullptr);
    }

    PARAMETRIC_TEST_SOURCE(BuiltinType_IsARootUnderItsID, (int, const char*))
    {
        testCase.WithValues(100000, "int");
        testCase.WithValues(100001, "bool");
        testCase.WithValues(100002, "float");
        testCase.WithValues(100003, "MonoObject");
        testCase.WithValues(100004, "Collision");
        testCase.WithValues(100005, "Vector3f");
        testCase.WithValues(100006, "RootMotionData");
        testCase.WithValues(100007, "Collision2D");
        testCase.WithValues(100008, "AudioMixerLiveUpdateFloat");
        testCase.WithValues(100009, "AudioMixerLiveUpdateBool");
        testCase.WithValues(100010, "Polygon2D");
        testCase.WithValues(100011, "void");
    }
    PARAMETRIC_TEST(BuiltinType_IsARootUnderItsID, (int persistentTypeID, const char* name))
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
        CHECK_EQUAL(name, core::string(RegisteredTypeNameOfID(persistentTypeID)));
        if (type == nullptr)
            return;
        CHECK(type->GetBaseClass() == nullptr);
        CHECK(type->GetFactory() == nullptr);
        CHECK_EQUAL("", core::string(type->GetNamespace()));
        CHECK(!type->IsDerivedFrom(TypeOf<Object>()));
    }

    TEST(BuiltinTypes_AreTheRecordsOfTheirCppTypes)
    {
        CHECK_EQUAL(100005, TypeOf<Vector3f>()->GetPersistentTypeID());
        CHECK(TypeOf<Vector3f>()->GetBaseClass() == nullptr);
        CHECK_EQUAL(100000, TypeOf<int>()->GetPersistentTypeID());
        CHECK_EQUAL(100011, TypeOf<void>()->GetPersistentTypeID());
    }
}
