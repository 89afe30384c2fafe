#include <sstream>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A registry of its own over its own records and runtime type array, so
// that tests never touch the engine's numbering.
struct PrivateRegistryFixture
{
    enum
    {
        kMaxRecords = 16
    };

    RTTI::RuntimeTypeArray runtimeTypes{};
    TypeManager registry;
    RTTI records[kMaxRecords];
    int recordCount = 0;

    PrivateRegistryFixture() : registry(runtimeTypes) {}

    RTTI* Add(const char* name, const RTTI* base, int persistentTypeID, int flags = kTypeNoFlags,
              void (*init)() = nullptr, void (*postInit)() = nullptr, void (*cleanup)() = nullptr)
    {
        RTTI* type = &records[recordCount++];
        TypeRegistrationDesc desc = {KAVEX_UNREGISTERED_RTTI, type, init, postInit, cleanup};
        desc.init.base = base;
        desc.init.className = name;
        desc.init.persistentTypeID = persistentTypeID;
        desc.init.size = 8;
        desc.init.isAbstract = (flags & kTypeIsAbstract) != 0;
        desc.init.isSealed = (flags & kTypeIsSealed) != 0;
        registry.RegisterType(desc);
        return type;
    }
    RTTI* AddStripped(const char* name, int persistentTypeID)
    {
        RTTI* type = &records[recordCount++];
        registry.RegisterStrippedTypeInfo(persistentTypeID, type, name, "");
        return type;
    }
};

// The hierarchy of the numbering cases: B with an abstract and a concrete
// subclass, each with an abstract and a concrete child, and two stripped
// types. Registered out of order, so bases are reached through subclasses.
struct HierarchyFixture : PrivateRegistryFixture
{
    RTTI* b;
    RTTI* abstractType;
    RTTI* abstractAbstractChild;
    RTTI* abstractConcreteChild;
    RTTI* concrete;
    RTTI* concreteAbstractChild;
    RTTI* concreteConcreteChild;
    RTTI* strippedA;
    RTTI* strippedB;

    HierarchyFixture()
    {
        b = &records[0];
        abstractType = &records[1];
        concrete = &records[2];
        recordCount = 3;
        abstractAbstractChild = Add("Abstract_AbstractChild", abstractType, 1003, kTypeIsAbstract);
        concreteConcreteChild = Add("Concrete_ConcreteChild", concrete, 1006);
        strippedA = AddStripped("StrippedA", 1007);
        TypeRegistrationDesc desc = {KAVEX_UNREGISTERED_RTTI, concrete, nullptr, nullptr, nullptr};
        desc.init.base = b;
        desc.init.className = "Concrete";
        desc.init.persistentTypeID = 1004;
        registry.RegisterType(desc);
        desc = {KAVEX_UNREGISTERED_RTTI, abstractType, nullptr, nullptr, nullptr};
        desc.init.base = b;
        desc.init.className = "Abstract";
        desc.init.persistentTypeID = 1001;
        desc.init.isAbstract = true;
        registry.RegisterType(desc);
        desc = {KAVEX_UNREGISTERED_RTTI, b, nullptr, nullptr, nullptr};
        desc.init.className = "B";
        desc.init.persistentTypeID = 1000;
        desc.init.isAbstract = true;
        registry.RegisterType(desc);
        concreteAbstractChild = Add("Concrete_AbstractChild", concrete, 1005, kTypeIsAbstract);
        abstractConcreteChild = Add("Abstract_ConcreteChild", abstractType, 1002);
        strippedB = AddStripped("StrippedB", 1008);
        registry.InitializeAllTypes();
    }

    // The derivation the base pointers say, for comparison.
    static bool WalksUpTo(const RTTI* type, const RTTI* base)
    {
        if (type->isStripped || base->isStripped)
            return false;
        for (const RTTI* t = type; t != nullptr; t = t->base)
            if (t == base)
                return true;
        return false;
    }
};

int gInitCalls, gPostInitCalls, gCleanupCalls;
int gHookOrder[8];
int gHookOrderCount;
void InitHookOfTypeManagerTest()
{
    ++gInitCalls;
}
void PostInitHookOfTypeManagerTest()
{
    ++gPostInitCalls;
}
void CleanupHookOfTypeManagerTest()
{
    ++gCleanupCalls;
}
void OrderHook10OfTypeManagerTest()
{
    gHookOrder[gHookOrderCount++] = 10;
}
void OrderHook20OfTypeManagerTest()
{
    gHookOrder[gHookOrderCount++] = 20;
}
void OrderHook30OfTypeManagerTest()
{
    gHookOrder[gHookOrderCount++] = 30;
}

RTTI::FactoryFunction* const kAbstractFactoryOfTypeManagerTest = &ProduceHelper<EditorExtension, true>::Produce;

core::string PrintType(const Kavex::Type* type)
{
    std::ostringstream stream;
    stream << type;
    return core::string(stream.str().c_str());
}
} // namespace

UNIT_TEST_SUITE(TypeManager)
{
    TEST_FIXTURE(HierarchyFixture, InitializeAllTypes_NumbersDepthFirstWithSiblingsByName)
    {
        const RTTI* expected[] = {b, abstractType, abstractAbstractChild, abstractConcreteChild,
                                  concrete, concreteAbstractChild, concreteConcreteChild};
        const uint32_t counts[] = {7, 3, 1, 1, 3, 1, 1};
        CHECK_EQUAL(7u, runtimeTypes.count);
        for (uint32_t i = 0; i < 7; ++i)
        {
            CHECK_EQUAL(i, expected[i]->derivedFromInfo.typeIndex);
            CHECK_EQUAL(counts[i], expected[i]->derivedFromInfo.descendantCount);
            CHECK_EQUAL(expected[i], registry.RuntimeTypeIndexToRTTI(i));
        }
        CHECK_EQUAL(RTTI::DefaultTypeIndex, strippedA->derivedFromInfo.typeIndex);
        CHECK_EQUAL(0u, strippedB->derivedFromInfo.descendantCount);
    }

    TEST_FIXTURE(HierarchyFixture, IsDerivedFrom_AgreesWithWalkingBasesForEveryPair)
    {
        RTTI* all[] = {b, abstractType, abstractAbstractChild, abstractConcreteChild, concrete,
                       concreteAbstractChild, concreteConcreteChild, strippedA, strippedB};
        for (RTTI* type : all)
            for (RTTI* base : all)
                CHECK_EQUAL(WalksUpTo(type, base), RTTI::IsDerivedFrom(type, base));
        CHECK(!RTTI::IsDerivedFrom(strippedA, strippedA));
    }

    TEST_FIXTURE(HierarchyFixture, FindAllRTTIDerivedTypes_ReturnsTheSubtreeInIndexOrder)
    {
        dynamic_array<const RTTI*> all(kMemTest);
        registry.FindAllRTTIDerivedTypes(abstractType, all, false);
        CHECK_EQUAL(3u, all.size());
        CHECK(all.size() == 3 && all[0] == abstractType && all[1] == abstractAbstractChild &&
              all[2] == abstractConcreteChild);

        dynamic_array<const RTTI*> concreteOnly(kMemTest);
        registry.FindAllRTTIDerivedTypes(concrete, concreteOnly, true);
        CHECK(concreteOnly.size() == 2 && concreteOnly[0] == concrete && concreteOnly[1] == concreteConcreteChild);

        // Appends: what is in the array stays.
        registry.FindAllRTTIDerivedTypes(abstractType, concreteOnly, true);
        CHECK(concreteOnly.size() == 3 && concreteOnly[2] == abstractConcreteChild);

        dynamic_array<int> ids(kMemTest);
        registry.FindAllRTTIDerivedTypes(1001, ids, true);
        CHECK(ids.size() == 1 && ids[0] == 1002);
        registry.FindAllRTTIDerivedTypes(4242, ids, false);
        CHECK_EQUAL(1u, ids.size());
    }

    TEST_FIXTURE(PrivateRegistryFixture, SeparateTrees_EachRootNumbersItsOwnRange)
    {
        RTTI* base1 = Add("Base1", nullptr, 1);
        RTTI* sub1a = Add("Sub1a", base1, 2);
        RTTI* sub1b = Add("Sub1b", base1, 3);
        RTTI* base2 = Add("Base2", nullptr, 4);
        RTTI* sub2 = Add("Sub2", base2, 5);
        RTTI* base3 = Add("Base3", nullptr, 6);
        registry.InitializeAllTypes();

        CHECK_EQUAL(6u, runtimeTypes.count);
        CHECK_EQUAL(3u, base1->derivedFromInfo.descendantCount);
        CHECK_EQUAL(2u, base2->derivedFromInfo.descendantCount);
        CHECK_EQUAL(1u, base3->derivedFromInfo.descendantCount);
        RTTI* roots[] = {base1, base2, base3};
        for (RTTI* root : roots)
            for (RTTI* other : roots)
                CHECK_EQUAL(root == other, RTTI::IsDerivedFrom(root, other));
        CHECK(RTTI::IsDerivedFrom(sub1a, base1) && RTTI::IsDerivedFrom(sub1b, base1));
        CHECK(!RTTI::IsDerivedFrom(sub2, base1) && RTTI::IsDerivedFrom(sub2, base2));
        CHECK(!RTTI::IsDerivedFrom(sub1a, base3));
        bool seen[6] = {};
        for (uint32_t i = 0; i < runtimeTypes.count; ++i)
        {
            CHECK(runtimeTypes.Types[i] != nullptr && runtimeTypes.Types[i]->derivedFromInfo.typeIndex == i);
            seen[i] = true;
        }
        CHECK(seen[5]);
    }

    TEST_FIXTURE(PrivateRegistryFixture, InitializeAllTypes_EqualSiblingNamesKeepTheLaterFirst)
    {
        // Siblings sort by name; the later of two equal names goes before.
        RTTI* root = Add("Root", nullptr, 1);
        RTTI* zebra = Add("Zebra", root, 2);
        RTTI* first = Add("Same", root, 3);
        RTTI* second = Add("Same", root, 4);
        RTTI* apple = Add("Apple", root, 5);
        registry.InitializeAllTypes();
        CHECK_EQUAL(1u, apple->derivedFromInfo.typeIndex);
        CHECK_EQUAL(4u, zebra->derivedFromInfo.typeIndex);
        CHECK(second->derivedFromInfo.typeIndex + 1 == first->derivedFromInfo.typeIndex ||
              first->derivedFromInfo.typeIndex + 1 == second->derivedFromInfo.typeIndex);
        // Both keep their IDs and the name table holds the later one.
        CHECK_EQUAL(first, registry.PersistentTypeIDToRTTI(3));
        CHECK_EQUAL(second, registry.ClassNameToRTTI("Same"));
    }

    TEST_FIXTURE(PrivateRegistryFixture, StrippedBase_LeavesItsSubclassARootOfItsOwn)
    {
        RTTI* stripped = AddStripped("Gone", 10);
        RTTI* orphan = Add("Orphan", stripped, 11);
        registry.InitializeAllTypes();
        CHECK_EQUAL(1u, runtimeTypes.count);
        CHECK_EQUAL(0u, orphan->derivedFromInfo.typeIndex);
        CHECK_EQUAL(1u, orphan->derivedFromInfo.descendantCount);
        CHECK(!RTTI::IsDerivedFrom(orphan, stripped));
    }

    TEST_FIXTURE(PrivateRegistryFixture, RegisterType_RecordHoldsWhatWasGiven)
    {
        RTTI record = KAVEX_UNREGISTERED_RTTI;
        TypeRegistrationDesc desc = {KAVEX_UNREGISTERED_RTTI, &record, nullptr, nullptr, nullptr};
        desc.init.className = "Registered";
        desc.init.classNamespace = "Space";
        desc.init.persistentTypeID = 21;
        desc.init.size = 10;
        desc.init.factory = kAbstractFactoryOfTypeManagerTest;
        desc.init.isSealed = true;
        registry.RegisterType(desc);
        RTTI strippedRecord = KAVEX_UNREGISTERED_RTTI;
        registry.RegisterStrippedTypeInfo(22, &strippedRecord, "Stripped", "Space");
        registry.InitializeAllTypes();

        CHECK_EQUAL(21, record.persistentTypeID);
        CHECK_EQUAL("Registered", core::string(record.className));
        CHECK_EQUAL("Space", core::string(record.classNamespace));
        CHECK(record.factory == kAbstractFactoryOfTypeManagerTest);
        CHECK_EQUAL(10, record.size);
        CHECK(record.isSealed && !record.isAbstract && !record.isStripped);

        CHECK_EQUAL(22, strippedRecord.persistentTypeID);
        CHECK_EQUAL("Stripped", core::string(strippedRecord.className));
        CHECK(strippedRecord.isStripped && !strippedRecord.isAbstract && !strippedRecord.isSealed);
        CHECK(strippedRecord.base == nullptr && strippedRecord.factory == nullptr);
        CHECK_EQUAL(-1, strippedRecord.size);
        CHECK_EQUAL(RTTI::DefaultTypeIndex, strippedRecord.derivedFromInfo.typeIndex);
    }

    TEST_FIXTURE(HierarchyFixture, Lookups_FindRegisteredTypesButNotStrippedNames)
    {
        CHECK_EQUAL(concrete, registry.ClassNameToRTTI("Concrete"));
        CHECK_EQUAL(concrete, registry.ClassNameToRTTI("cONCRETE", true));
        CHECK(registry.ClassNameToRTTI("cONCRETE", false) == nullptr);
        CHECK(registry.ClassNameToRTTI("Missing") == nullptr);
        CHECK(registry.ClassNameToRTTI("StrippedA") == nullptr);
        CHECK(registry.ClassNameToRTTI("strippeda", true) == nullptr);
        CHECK_EQUAL(strippedA, registry.PersistentTypeIDToRTTI(1007));
        CHECK(registry.PersistentTypeIDToRTTI(9999) == nullptr);
        CHECK(registry.PersistentTypeIDToRTTI(-1) == nullptr);
    }

    TEST_FIXTURE(PrivateRegistryFixture, Hooks_RunOnlyInTheirPass)
    {
        gInitCalls = gPostInitCalls = gCleanupCalls = 0;
        Add("WithInit", nullptr, 1, kTypeNoFlags, InitHookOfTypeManagerTest);
        Add("WithPostInit", nullptr, 2, kTypeNoFlags, nullptr, PostInitHookOfTypeManagerTest);
        Add("WithCleanup", nullptr, 3, kTypeNoFlags, nullptr, nullptr, CleanupHookOfTypeManagerTest);
        registry.InitializeAllTypes();
        CHECK_EQUAL(0, gInitCalls + gPostInitCalls + gCleanupCalls);

        registry.CallInitializeTypes();
        CHECK(gInitCalls == 1 && gPostInitCalls == 0 && gCleanupCalls == 0);
        registry.CallPostInitializeTypes();
        CHECK(gInitCalls == 1 && gPostInitCalls == 1 && gCleanupCalls == 0);
        registry.CleanupAllTypes();
        CHECK(gInitCalls == 1 && gPostInitCalls == 1 && gCleanupCalls == 1);
    }

    TEST_FIXTURE(PrivateRegistryFixture, Hooks_InitAscendAndCleanupDescendByPersistentTypeID)
    {
        Add("Thirty", nullptr, 30, kTypeNoFlags, OrderHook30OfTypeManagerTest, nullptr, OrderHook30OfTypeManagerTest);
        Add("Ten", nullptr, 10, kTypeNoFlags, OrderHook10OfTypeManagerTest, nullptr, OrderHook10OfTypeManagerTest);
        Add("Twenty", nullptr, 20, kTypeNoFlags, OrderHook20OfTypeManagerTest, nullptr, OrderHook20OfTypeManagerTest);
        gHookOrderCount = 0;
        registry.CallInitializeTypes();
        registry.CleanupAllTypes();
        const int expected[] = {10, 20, 30, 30, 20, 10};
        CHECK_EQUAL(6, gHookOrderCount);
        CHECK_ARRAY_EQUAL(expected, gHookOrder, 6);
    }

    TEST_FIXTURE(PrivateRegistryFixture, RegisterType_ClassIDClashLogsBothNamesAndTheLaterWins)
    {
        Add("First", nullptr, 40);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "ClassID 40 (Second) conflicts with that of another class (First). Please resolve the conflict.");
        RTTI* second = Add("Second", nullptr, 40);
        CHECK_EQUAL(second, registry.PersistentTypeIDToRTTI(40));

        registry.RegisterReservedPersistentTypeID(41, "Reserver");
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "ClassID 41 (Late) conflicts with that of another class (Reserver). Please resolve the conflict.");
        Add("Late", nullptr, 41);
    }

    TEST_FIXTURE(PrivateRegistryFixture, RegisterType_RefusesTheTablesEmptyKeys)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "A type needs a record, a class name and a persistent type ID other than -1 "
                                     "(NoID, -1)");
        Add("NoID", nullptr, -1);
        RTTI record = KAVEX_UNREGISTERED_RTTI;
        TypeRegistrationDesc desc = {KAVEX_UNREGISTERED_RTTI, &record, nullptr, nullptr, nullptr};
        desc.init.className = nullptr;
        desc.init.persistentTypeID = 50;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "A type needs a record, a class name and a persistent type ID other than -1 "
                                     "(<null>, 50)");
        registry.RegisterType(desc);
        registry.InitializeAllTypes();
        CHECK_EQUAL(0u, runtimeTypes.count);
        CHECK(registry.PersistentTypeIDToRTTI(50) == nullptr);
        CHECK(registry.GetDeserializationRTTIStubForPersistentTypeID(-1) == nullptr);
    }

    TEST_FIXTURE(PrivateRegistryFixture, DeserializationStub_OnePerIDAndNeverFoundByID)
    {
        const RTTI* stub = registry.GetDeserializationRTTIStubForPersistentTypeID(777);
        CHECK_EQUAL(stub, registry.GetDeserializationRTTIStubForPersistentTypeID(777));
        CHECK(stub != registry.GetDeserializationRTTIStubForPersistentTypeID(778));
        CHECK_EQUAL("[UNREGISTERED]", core::string(stub->className));
        CHECK_EQUAL(777, stub->persistentTypeID);
        CHECK(stub->factory == nullptr && stub->size == -1);
        CHECK(registry.PersistentTypeIDToRTTI(777) == nullptr);
    }

    TEST_FIXTURE(PrivateRegistryFixture, DeserializationStub_ThreadsAskingAtOnceGetTheSameRecord)
    {
        struct Asker
        {
            TypeManager* registry;
            const RTTI* results[64];
            static void* Run(void* self)
            {
                Asker& asker = *static_cast<Asker*>(self);
                for (int i = 0; i < 64; ++i)
                    asker.results[i] = asker.registry->GetDeserializationRTTIStubForPersistentTypeID(5000 + i);
                return nullptr;
            }
        };
        Asker a = {&registry, {}};
        Asker b = {&registry, {}};
        Thread thread;
        thread.Run(Asker::Run, &a);
        Asker::Run(&b);
        thread.WaitForExit();
        for (int i = 0; i < 64; ++i)
            CHECK(a.results[i] == b.results[i] && a.results[i]->persistentTypeID == 5000 + i);
    }

    PARAMETRIC_TEST_SOURCE(Print_NamesNamespaceAndClass, (const char*, const char*, const char*))
    {
        testCase.WithValues("Kavex", "Component", "Kavex::Component");
        testCase.WithValues("", "GameObject", "GameObject");
    }
    PARAMETRIC_TEST(Print_NamesNamespaceAndClass, (const char* space, const char* name, const char* printed))
    {
        RTTI record = KAVEX_UNREGISTERED_RTTI;
        record.classNamespace = space;
        record.className = name;
        CHECK_EQUAL(printed, PrintType(Kavex::Type::FromRTTI(&record)));
    }

    TEST(Print_NullTypeIsNamedSo)
    {
        CHECK_EQUAL("<null type>", PrintType(nullptr));
    }

    TEST(GlobalRegistry_ObjectIsTheFirstRootAndSpansEveryObjectType)
    {
        const Kavex::Type* object = TypeOf<Object>();
        CHECK_EQUAL(0u, object->GetRuntimeTypeIndex());
        CHECK(Kavex::Type::FindTypeByRuntimeTypeIndex(0) == object);
        CHECK(TypeOf<EditorExtension>()->IsDerivedFrom<Object>());
        CHECK(!object->IsDerivedFrom<EditorExtension>());
        CHECK_EQUAL(TypeOf<EditorExtension>(), Kavex::Type::FindTypeByName("EditorExtension"));
        CHECK_EQUAL(TypeOf<EditorExtension>(), Kavex::Type::FindTypeByPersistentTypeID(18));
        CHECK(TypeOf<EditorExtension>()->IsAbstract());
        dynamic_array<const Kavex::Type*> objectTypes(kMemTest);
        object->FindAllDerivedClasses(objectTypes);
        CHECK_EQUAL(object->GetDescendantCount(), objectTypes.size());
        for (const Kavex::Type* type : objectTypes)
            CHECK(type->IsDerivedFrom(object));
    }
}
