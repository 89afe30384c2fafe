#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"

struct Vector3f;
// Stripped classes that engine code names by type.
class Camera;
class Skybox;
class NetworkView;
class Texture2D;

namespace
{
const char* RegisteredTypeNameOfID(int persistentTypeID)
{
    const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
    return type != nullptr ? type->GetName() : "<none>";
}

// The table walk over a registry, table and provider list of its own. Each
// registration and the end of the table append to one log, so the test
// reads the order of the walk.
struct ClassTableWalkFixture
{
    enum
    {
        kMaxProviders = 8,
        kMaxLines = 8,
        kAfterTable = 0 // the log's mark of the end of the table
    };

    RTTI::RuntimeTypeArray runtimeTypes{};
    TypeManager registry;
    RTTI providerRecords[kMaxProviders] = {};
    TypeRegistrationDesc descs[kMaxProviders] = {};
    ClassProviderList providers{};
    ClassTableEntry table[kMaxLines] = {};
    size_t lineCount = 0;
    RTTI strippedRecord = KAVEX_UNREGISTERED_RTTI;
    RTTI unlinkedRecords[kMaxLines] = {};

    static int s_Log[16];
    static int s_LogCount;

    ClassTableWalkFixture() : registry(runtimeTypes) { s_LogCount = 0; }

    static void Append(int value)
    {
        if (s_LogCount < 16)
            s_Log[s_LogCount++] = value;
    }
    static void CompleteAndLog(TypeRegistrationDesc& desc) { Append(desc.init.persistentTypeID); }
    static void MarkEndOfTable() { Append(kAfterTable); }

    RTTI* AddProvider(const char* name, int persistentTypeID, int flags = kTypeNoFlags)
    {
        const int index = providers.count;
        TypeRegistrationDesc& desc = descs[index];
        desc = {KAVEX_UNREGISTERED_RTTI, &providerRecords[index], nullptr, nullptr, nullptr};
        desc.init.className = name;
        desc.init.persistentTypeID = persistentTypeID;
        desc.init.isAbstract = (flags & kTypeIsAbstract) != 0;
        desc.init.isSealed = (flags & kTypeIsSealed) != 0;
        providers.providers[providers.count++] = ClassProvider{&desc, &CompleteAndLog};
        return &providerRecords[index];
    }
    void AddLine(const char* name, int persistentTypeID, const char* classNamespace = "", int flags = kTypeNoFlags,
                 RTTI* stripped = nullptr)
    {
        table[lineCount++] = ClassTableEntry{persistentTypeID, name, classNamespace, flags, stripped};
    }
    void Walk()
    {
        RegisterClassesInTableOrder(registry, table, lineCount, unlinkedRecords, providers, &MarkEndOfTable);
    }
};
int ClassTableWalkFixture::s_Log[16];
int ClassTableWalkFixture::s_LogCount;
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

    TEST(StrippedClass_IsTheRecordThatCodeNamesByType)
    {
        CHECK(TypeOf<Camera>() == Kavex::Type::FindTypeByPersistentTypeID(20));
        CHECK(TypeOf<Skybox>() == Kavex::Type::FindTypeByPersistentTypeID(45));
        CHECK(TypeOf<NetworkView>() == Kavex::Type::FindTypeByPersistentTypeID(148));
        CHECK(TypeOf<Texture2D>() == Kavex::Type::FindTypeByPersistentTypeID(28));
    }

    // A line with a provider registers it at the line, a line without one
    // registers a stripped record (its own, or the unlinked slot of a class
    // line), and providers no line names come after the table in list order.
    TEST_FIXTURE(ClassTableWalkFixture, Walk_RegistersTheLinesInTableOrderAndUnlistedProvidersAfter)
    {
        RTTI* unlisted = AddProvider("Unlisted", 601);
        RTTI* listedLater = AddProvider("ListedLater", 504);
        RTTI* unlistedLater = AddProvider("UnlistedLater", 602);
        RTTI* listed = AddProvider("Listed", 501);
        AddLine("Listed", 501);
        AddLine("Stripped", 502, "Space", kTypeIsStripped, &strippedRecord);
        AddLine("Unlinked", 503, "", kTypeIsAbstract);
        AddLine("ListedLater", 504);
        Walk();

        const int expectedOrder[] = {501, 504, kAfterTable, 601, 602};
        CHECK_EQUAL(5, s_LogCount);
        CHECK_ARRAY_EQUAL(expectedOrder, s_Log, 5);
        CHECK_EQUAL(listed, registry.PersistentTypeIDToRTTI(501));
        CHECK_EQUAL(listedLater, registry.PersistentTypeIDToRTTI(504));
        CHECK_EQUAL(unlisted, registry.PersistentTypeIDToRTTI(601));
        CHECK_EQUAL(unlistedLater, registry.PersistentTypeIDToRTTI(602));
        CHECK(!listed->isStripped);

        CHECK_EQUAL(&strippedRecord, registry.PersistentTypeIDToRTTI(502));
        CHECK(strippedRecord.isStripped && strippedRecord.factory == nullptr);
        CHECK_EQUAL("Stripped", core::string(strippedRecord.className));
        CHECK_EQUAL("Space", core::string(strippedRecord.classNamespace));
        const RTTI* unlinked = registry.PersistentTypeIDToRTTI(503);
        CHECK_EQUAL(&unlinkedRecords[2], unlinked);
        CHECK(unlinked->isStripped && !unlinked->isAbstract);
        CHECK_EQUAL("Unlinked", core::string(unlinked->className));
        CHECK(registry.ClassNameToRTTI("Unlinked") == nullptr);
    }

    TEST_FIXTURE(ClassTableWalkFixture, Walk_SecondProviderOfAnIDRegistersLastAndIsReportedAsAConflict)
    {
        AddProvider("First", 501);
        AddProvider("Other", 601);
        RTTI* second = AddProvider("Second", 501);
        AddLine("First", 501);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "ClassID 501 (Second) conflicts with that of another class (First). Please resolve the conflict.");
        Walk();

        const int expectedOrder[] = {501, kAfterTable, 601, 501};
        CHECK_EQUAL(4, s_LogCount);
        CHECK_ARRAY_EQUAL(expectedOrder, s_Log, 4);
        CHECK_EQUAL(second, registry.PersistentTypeIDToRTTI(501));
    }

    // A provider that disagrees with its line "Thing" is asserted on where
    // assertions are compiled in, and registered all the same.
    PARAMETRIC_TEST_SOURCE(Walk_ProviderThatDisagreesWithItsLine, (int, const char*, int, const char*))
    {
        testCase.WithName("Abstractness")
            .WithValues(kTypeIsAbstract, "Thing", kTypeNoFlags,
                        "core class table and descriptor disagree on abstractness (Thing)");
        testCase.WithName("Sealing").WithValues(kTypeNoFlags, "Thing", kTypeIsSealed,
                                                "core class table and descriptor disagree on sealing (Thing)");
        testCase.WithName("Name").WithValues(
            kTypeNoFlags, "Other", kTypeNoFlags,
            "core class table and descriptor disagree on the name of ID 501 (Thing, Other)");
        testCase.WithName("StrippedLine")
            .WithValues(kTypeIsStripped, "Thing", kTypeNoFlags,
                        "core class table lists Thing (501) as stripped, but the build declares the class");
    }
    PARAMETRIC_TEST_FIXTURE(ClassTableWalkFixture, Walk_ProviderThatDisagreesWithItsLine,
                            (int lineFlags, const char* providerName, int providerFlags, const char* message))
    {
        RTTI* provided = AddProvider(providerName, 501, providerFlags);
        AddLine("Thing", 501, "", lineFlags, (lineFlags & kTypeIsStripped) != 0 ? &strippedRecord : nullptr);
        if (ENABLE_ASSERTIONS)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, message);
        Walk();
        CHECK_EQUAL(provided, registry.PersistentTypeIDToRTTI(501));
        CHECK(!provided->isStripped);
    }
}
