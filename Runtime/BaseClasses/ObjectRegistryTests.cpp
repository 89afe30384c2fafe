#include <algorithm>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// A stored file of the persistent manager, forgotten at the end.
struct RegistryFileFixture : ObjectTestFixture
{
    core::string path = "registry-test-file";
    ~RegistryFileFixture() { StoredTestFiles::Forget(path); }

    // Stores an object of the file under local ID fileID and unloads it.
    int StoreUnloaded(int64_t fileID, int value)
    {
        const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID);
        ObjectTestBase* object = Make<ObjectTestBase>(id);
        object->value = value;
        StoredTestFiles::WriteObject(*object);
        UnloadObject(object);
        return id;
    }
};

bool ContainsID(const dynamic_array<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

UNIT_TEST_SUITE(ObjectRegistry)
{
    TEST_FIXTURE(ObjectTestFixture, InstanceIDs_CountDownByTwoAndSkipWhatOthersTook)
    {
        const int first = Make<ObjectTestBase>()->GetInstanceID();
        const int second = Make<ObjectTestBase>()->GetInstanceID();
        AllocateNextLowestInstanceID();
        const int third = Make<ObjectTestBase>()->GetInstanceID();
        CHECK(first < -10);
        CHECK_EQUAL(first - 2, second);
        CHECK_EQUAL(second - 4, third);
    }

    TEST(Produce_NullTypeAbstractAndFactorylessTypesMakeNothingAndUseNoID)
    {
        RTTI factoryless = KAVEX_UNREGISTERED_RTTI;
        const Kavex::Type* types[] = {nullptr, TypeOf<ObjectTestAbstract>(), TypeOf<EditorExtension>(),
                                      Kavex::Type::FromRTTI(&factoryless)};
        const int idBefore = AllocateNextLowestInstanceID();
        const size_t countBefore = Object::GetLoadedObjectCount();
        for (const Kavex::Type* type : types)
        {
            CHECK(Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault) == nullptr);
            CHECK(Object::Produce(type, 4000, kMemBaseObject, kObjectCreationDefault) == nullptr);
        }
        CHECK_EQUAL(idBefore - 2, AllocateNextLowestInstanceID());
        CHECK_EQUAL(countBefore, Object::GetLoadedObjectCount());
    }

    TEST_FIXTURE(ObjectTestFixture, Produce_OffTheMainThreadIsFoundOnlyOnceRegistered)
    {
        struct Loader
        {
            Object* object = nullptr;
            static void* Run(void* self)
            {
                Loader& loader = *static_cast<Loader*>(self);
                loader.object = Object::Produce(TypeOf<ObjectTestDerived>(), 2147463646, kMemBaseObject,
                                                kObjectCreationNonMainThread);
                loader.object->Reset();
                loader.object->AwakeFromLoadThreaded();
                return nullptr;
            }
        } loader;
        Thread thread;
        thread.Run(Loader::Run, &loader);
        thread.WaitForExit();
        Track(loader.object);

        CHECK(Object::IDToPointer(2147463646) == nullptr);
        CHECK(InstanceIDToObjectPartiallyLoadedThreadSafe(2147463646, true) == nullptr);
        Object::RegisterInstanceID(loader.object);
        loader.object->AwakeFromLoad(static_cast<AwakeFromLoadMode>(2));
        CHECK_EQUAL(loader.object, Object::IDToPointer(2147463646));
        ObjectTestDerived* derived = Object::IDToPointer<ObjectTestDerived>(2147463646);
        CHECK(derived != nullptr && derived->threadedAwakeCount == 1 && derived->lastAwakeMode == 2);
    }

    // Off-main-thread creation works for every concrete class but those
    // whose construction needs the main thread.
    TEST_FIXTURE(ObjectTestFixture, Produce_OffTheMainThreadWorksForEveryConcreteClass)
    {
        static const char* const kMainThreadOnly[] = {
            "GameManager",  "ProceduralMaterial", "ProceduralTexture", "MonoScript",
            "MonoManager",  "AudioMixer",         "GUITexture",        "NetworkView",
            "Font",         "MovieTexture",       "Texture3D",         "AnimatorOverrideController",
            "AnimationClip"};
        dynamic_array<const Kavex::Type*> types(kMemTest);
        TypeOf<Object>()->FindAllDerivedClasses(types, Kavex::Type::kOnlyNonAbstract);
        struct Loader
        {
            const Kavex::Type* type;
            int instanceID;
            Object* object = nullptr;
            static void* Run(void* self)
            {
                Loader& loader = *static_cast<Loader*>(self);
                loader.object =
                    Object::Produce(loader.type, loader.instanceID, kMemBaseObject, kObjectCreationNonMainThread);
                if (loader.object != nullptr)
                {
                    loader.object->Reset();
                    loader.object->AwakeFromLoadThreaded();
                }
                return nullptr;
            }
        };
        int instanceID = 2147463646;
        for (const Kavex::Type* type : types)
        {
            bool excluded = false;
            for (const char* name : kMainThreadOnly)
            {
                const Kavex::Type* base = Kavex::Type::FindTypeByName(name);
                excluded |= base != nullptr && type->IsDerivedFrom(base);
            }
            if (excluded)
                continue;
            Loader loader = {type, instanceID};
            instanceID -= 2;
            Thread thread;
            thread.Run(Loader::Run, &loader);
            thread.WaitForExit();
            CHECK(loader.object != nullptr);
            if (loader.object == nullptr)
                continue;
            Track(loader.object);
            Object::RegisterInstanceID(loader.object);
            loader.object->AwakeFromLoad(static_cast<AwakeFromLoadMode>(2));
            CHECK_EQUAL(loader.object, Object::IDToPointer(loader.instanceID));
            CHECK_EQUAL(type, loader.object->GetType());
        }
    }

    // Objects registered by another thread while the main thread keeps
    // looking objects up: the lookups never see a map being rebuilt (the
    // thread sanitizer build checks this), and every object is found after.
    TEST_FIXTURE(ObjectTestFixture, RegistrationFromAnotherThread_NeverRacesMainThreadLookups)
    {
        enum
        {
            kObjects = 300
        };
        struct Creator
        {
            int ids[kObjects];
            int foundByTheCreator = 0;
            volatile int32_t done = 0;
            static void* Run(void* self)
            {
                Creator& creator = *static_cast<Creator*>(self);
                for (int i = 0; i < kObjects; ++i)
                {
                    Object* object =
                        Object::Produce(TypeOf<ObjectTestBase>(), 0, kMemBaseObject, kObjectCreationDefault);
                    creator.ids[i] = object->GetInstanceID();
                    // Found at once by the thread-safe lookup, moved in or not.
                    creator.foundByTheCreator += Object::IDToPointerThreadSafe(creator.ids[i]) == object;
                }
                Kavex::atomic_store_explicit(&creator.done, 1, Kavex::memory_order_release);
                return nullptr;
            }
        } creator;
        const int probe = Make<ObjectTestSibling>()->GetInstanceID();
        Thread thread;
        thread.Run(Creator::Run, &creator);
        int lookups = 0;
        while (Kavex::atomic_load_explicit(&creator.done, Kavex::memory_order_acquire) == 0 || lookups < 100)
        {
            CHECK(Object::IDToPointer(probe) != nullptr);
            CHECK(Object::IDToPointer(probe - 100000) == nullptr);
            ++lookups;
        }
        thread.WaitForExit();
        CHECK_EQUAL(static_cast<int>(kObjects), creator.foundByTheCreator);
        for (int id : creator.ids)
        {
            Track(Object::IDToPointer(id));
            CHECK(Object::IDToPointer<ObjectTestBase>(id) != nullptr);
        }
    }

    TEST_FIXTURE(ObjectTestFixture, DuplicateID_FirstStaysFoundAndTheSecondsDestructionKeepsIt)
    {
        ObjectTestBase* first = Make<ObjectTestBase>(5002);
        Object* second = Object::Produce(TypeOf<ObjectTestSibling>(), 5002, kMemBaseObject, kObjectCreationDefault);
        CHECK_EQUAL(static_cast<Object*>(first), Object::IDToPointer(5002));

        DestroySingleObject(second);
        CHECK_EQUAL(static_cast<Object*>(first), Object::IDToPointer(5002));
        DestroySingleObject(first);
        CHECK(Object::IDToPointer(5002) == nullptr);
    }

    TEST(ReservedIDs_AreNeverLookedUpOrRegistered)
    {
        const int reserved[] = {-1, -2};
        for (int id : reserved)
        {
            CHECK(Object::IDToPointer(id) == nullptr);
            CHECK(Object::IDToPointerThreadSafe(id) == nullptr);
            CHECK(InstanceIDToObjectPartiallyLoadedThreadSafe(id, true) == nullptr);
            CHECK(!IsObjectAvailable(id));
            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                Format("Instance ID %d is reserved and cannot be given to an object", id).c_str());
            CHECK(Object::Produce(TypeOf<ObjectTestBase>(), id, kMemBaseObject, kObjectCreationDefault) == nullptr);
        }
        int ids[] = {-1, -2};
        Object::CheckInstanceIDsLoaded(ids, 2);
        CHECK(ids[0] == -1 && ids[1] == -2);
    }

    TEST_FIXTURE(RegistryFileFixture, Lookup_LoadsOnlyPositiveIDsThatAreNotLive)
    {
        const int fileObject = StoreUnloaded(7, 41);
        const int reads = GetPersistentManager().GetReadCount();
        CHECK(InstanceIDToObjectPartiallyLoadedThreadSafe(0, false) == nullptr);
        CHECK(InstanceIDToObjectPartiallyLoadedThreadSafe(-100000, false) == nullptr);
        CHECK_EQUAL(reads, GetPersistentManager().GetReadCount());

        Object* loaded = InstanceIDToObjectPartiallyLoadedThreadSafe(fileObject, false);
        CHECK(loaded != nullptr && loaded->IsPersistent());
        CHECK_EQUAL(reads + 1, GetPersistentManager().GetReadCount());
        CHECK_EQUAL(41, static_cast<ObjectTestBase*>(loaded)->value);
        CHECK_EQUAL(kDidLoadFromDisk, static_cast<ObjectTestBase*>(loaded)->lastAwakeMode);
        CHECK_EQUAL(loaded, InstanceIDToObjectPartiallyLoadedThreadSafe(fileObject, false));
        CHECK_EQUAL(reads + 1, GetPersistentManager().GetReadCount());
    }

    TEST_FIXTURE(RegistryFileFixture, IsObjectAvailable_AsksTheFileWithoutLoading)
    {
        const int fileObject = StoreUnloaded(8, 1);
        ObjectTestBase* live = Make<ObjectTestBase>();
        const int destroyed = Make<ObjectTestBase>()->GetInstanceID();
        DestroySingleObject(Object::IDToPointer(destroyed));
        const int reads = GetPersistentManager().GetReadCount();

        CHECK(IsObjectAvailable(live->GetInstanceID()));
        CHECK(!IsObjectAvailable(destroyed));
        CHECK(IsObjectAvailable(fileObject));
        CHECK(Object::IDToPointer(fileObject) == nullptr);
        CHECK_EQUAL(reads, GetPersistentManager().GetReadCount());
    }

    TEST_FIXTURE(ObjectTestFixture, CheckInstanceIDsLoaded_ClearsTheLiveOnes)
    {
        int ids[] = {Make<ObjectTestBase>()->GetInstanceID(), -999998, Make<ObjectTestDerived>()->GetInstanceID()};
        const int missing = ids[1];
        Object::CheckInstanceIDsLoaded(ids, 3);
        CHECK(ids[0] == 0 && ids[1] == missing && ids[2] == 0);
        ids[0] = 17;
        Object::CheckInstanceIDsLoaded(ids, 0);
        CHECK_EQUAL(17, ids[0]);
    }

    TEST_FIXTURE(ObjectTestFixture, FindObjectsOfType_FindsTheTypeAndItsSubclassesInIDOrder)
    {
        ObjectTestBase* base = Make<ObjectTestBase>();
        ObjectTestDerived* derived = Make<ObjectTestDerived>();
        ObjectTestSibling* sibling = Make<ObjectTestSibling>();
        ObjectTestBase* filed = Make<ObjectTestBase>(6000);

        dynamic_array<Object*> found(kMemTest);
        Object::FindObjectsOfType(TypeOf<ObjectTestBase>(), found, true);
        CHECK_EQUAL(3u, found.size());
        // Run-time objects first, newest first, then objects of files.
        if (found.size() == 3)
            CHECK(found[0] == derived && found[1] == base && found[2] == filed);

        dynamic_array<int> ids(kMemTest);
        Object::FindInstanceIDsOfType(TypeOf<Object>(), ids, true);
        CHECK(std::is_sorted(ids.begin(), ids.end()));
        CHECK(ContainsID(ids, sibling->GetInstanceID()) && ContainsID(ids, filed->GetInstanceID()));
        CHECK_EQUAL(Object::GetLoadedObjectCount(), ids.size());

        dynamic_array<int> none(kMemTest);
        Object::FindInstanceIDsOfType(nullptr, none);
        CHECK(none.empty());
    }

    TEST_FIXTURE(ObjectTestFixture, FindInstanceIDsOfTypes_ListsEachMatchingObjectOnce)
    {
        ObjectTestDerived* derived = Make<ObjectTestDerived>();
        ObjectTestSibling* sibling = Make<ObjectTestSibling>();
        ObjectTestNamed* named = Make<ObjectTestNamed>();

        dynamic_array<int> ids(kMemTest);
        Object::FindInstanceIDsOfTypes(ids, TypeOf<ObjectTestDerived>(), TypeOf<ObjectTestBase>(),
                                       TypeOf<ObjectTestSibling>(), nullptr);
        CHECK_EQUAL(1, static_cast<int>(std::count(ids.begin(), ids.end(), derived->GetInstanceID())));
        CHECK(ContainsID(ids, sibling->GetInstanceID()));
        CHECK(!ContainsID(ids, named->GetInstanceID()));

        dynamic_array<Object*> objects(kMemTest);
        Object::FindObjectsOfTypes(objects, nullptr, TypeOf<ObjectTestSibling>(), nullptr);
        CHECK(objects.empty());
    }

    TEST_FIXTURE(ObjectTestFixture, LeakCheck_FailsATestThatLeavesAnObjectAliveAndNamesIt)
    {
        struct RecordingReporter : Testing::NativeTestReporter
        {
            core::string failures;
            void ReportSummary(int, int, int, float) override {}
            void ReportIgnoredTests(const std::vector<Testing::DisabledTestInfo>&) override {}
            void ReportTestNameOnTestStart(const UnitTest::TestDetails&) override {}
            // Runs before the reporter forgets the test's failures.
            void ReportTestStatusOnFinish(const UnitTest::TestDetails&, float) override
            {
                failures.clear();
                for (const Failure& failure : m_Failures)
                    failures += failure.text + "\n";
            }
        } reporter;
        UnitTest::TestDetails details("Leaky", "Suite", __FILE__, __LINE__);

        reporter.ReportTestStart(details);
        ObjectTestNamed* leaked = Make<ObjectTestNamed>();
        leaked->SetName("Leaky");
        reporter.ReportTestFinish(details, 0.0f);
        const core::string expected = Format("Object leak detected: object ID %i of class ObjectTestNamed - Leaky was "
                                             "created during the test and not destroyed\n",
                                             leaked->GetInstanceID());
        CHECK_EQUAL(expected, reporter.failures);
        CHECK_EQUAL(1, reporter.GetFailedTestCount());

        // Objects alive before the test started, and objects it destroyed,
        // are no leak.
        reporter.ReportTestStart(details);
        ObjectTestNamed* temporary = Make<ObjectTestNamed>();
        DestroySingleObject(temporary);
        reporter.ReportTestFinish(details, 0.0f);
        CHECK_EQUAL("", reporter.failures);
        CHECK_EQUAL(1, reporter.GetFailedTestCount());
    }
}

namespace
{
// Objects of a batch registered the way a file read at once registers them:
// the span prepared, then each object under its own ID.
struct FlatBlockFixture : ObjectTestFixture
{
    static const int kFirst = 1000000000;

    // Made as a loading thread makes it: not registered yet.
    ObjectTestBase* MakeStored(int instanceID)
    {
        return Make<ObjectTestBase>(instanceID, kObjectCreationNonMainThread);
    }
    // count objects at kFirst, kFirst + step, ...; registered in a batch.
    dynamic_array<ObjectTestBase*> RegisterBatch(int count, int step, int first = kFirst)
    {
        dynamic_array<ObjectTestBase*> objects(kMemTest);
        for (int i = 0; i < count; ++i)
            objects.push_back(MakeStored(first + i * step));
        AutoLockObjectCreation lock;
        Object::PrepareFlatRegistration(first, first + (count - 1) * step, static_cast<size_t>(count));
        for (ObjectTestBase* object : objects)
            Object::RegisterInstanceIDNoLock(object);
        return objects;
    }
};
} // namespace

UNIT_TEST_SUITE(ObjectRegistry)
{
    PARAMETRIC_TEST_SOURCE(FlatBlock_IsMadeOnlyForManyDenseFreeIDs, (int, int, bool))
    {
        const int many = static_cast<int>(Object::kMinFlatBlockObjects);
        testCase.WithName("dense").WithValues(many, 2, true);
        testCase.WithName("half the even IDs").WithValues(many, 4, true);
        testCase.WithName("sparse").WithValues(many, 6, false);
        testCase.WithName("too few").WithValues(many - 1, 2, false);
    }
    PARAMETRIC_TEST(FlatBlock_IsMadeOnlyForManyDenseFreeIDs, (int count, int step, bool expectBlock))
    {
        FlatBlockFixture fixture;
        const size_t before = Object::GetFlatBlockCount();
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        dynamic_array<ObjectTestBase*> objects = fixture.RegisterBatch(count, step);
        CHECK_EQUAL(before + (expectBlock ? 1 : 0), Object::GetFlatBlockCount());
        // Found the same either way, from either end of the span, and from
        // another thread's lookup.
        for (ObjectTestBase* object : objects)
            CHECK_EQUAL(object, Object::IDToPointer(object->GetInstanceID()));
        CHECK_EQUAL(objects.back(), Object::IDToPointerThreadSafe(objects.back()->GetInstanceID()));
        CHECK(Object::IDToPointer(FlatBlockFixture::kFirst + 1) == nullptr);
        CHECK(Object::IDToPointer(FlatBlockFixture::kFirst + (count - 1) * step + 2) == nullptr);
        CHECK(Object::IDToPointer(FlatBlockFixture::kFirst - 2) == nullptr);
        CHECK_EQUAL(objectsBefore + objects.size(), Object::GetLoadedObjectCount());
        dynamic_array<int> live(kMemTest);
        Object::FindInstanceIDsOfType(TypeOf<ObjectTestBase>(), live);
        for (ObjectTestBase* object : objects)
            CHECK(ContainsID(live, object->GetInstanceID()));
    }

    TEST_FIXTURE(FlatBlockFixture, FlatBlock_HolesTheHighestIDAndLateArrivalsBehaveAsTheMap)
    {
        const int count = static_cast<int>(Object::kMinFlatBlockObjects);
        dynamic_array<ObjectTestBase*> objects = RegisterBatch(count, 4);
        const size_t blocks = Object::GetFlatBlockCount();
        const int highest = objects.back()->GetInstanceID();

        // A hole: the destroyed object is gone, its neighbours stay.
        const int hole = objects[5]->GetInstanceID();
        DestroySingleObject(objects[5]);
        CHECK(Object::IDToPointer(hole) == nullptr);
        CHECK_EQUAL(objects[4], Object::IDToPointer(hole - 4));
        CHECK_EQUAL(objects[6], Object::IDToPointer(hole + 4));
        CHECK_EQUAL(objects.back(), Object::IDToPointer(highest));

        // The hole and an unused even ID of the span take new objects later;
        // an odd ID inside the span lives in the map; a taken ID keeps its
        // first object.
        ObjectTestBase* refill = Make<ObjectTestBase>(hole);
        ObjectTestBase* between = Make<ObjectTestBase>(hole + 2);
        ObjectTestBase* odd = Make<ObjectTestBase>(hole + 1);
        CHECK_EQUAL(refill, Object::IDToPointer(hole));
        CHECK_EQUAL(between, Object::IDToPointer(hole + 2));
        CHECK_EQUAL(odd, Object::IDToPointer(hole + 1));
        ObjectTestBase* second = MakeStored(highest);
        Object::RegisterInstanceID(second);
        CHECK_EQUAL(objects.back(), Object::IDToPointer(highest));
        UnloadObject(second);
        CHECK_EQUAL(objects.back(), Object::IDToPointer(highest));

        // Off the main thread: pending until the main thread's next access.
        struct Registrar
        {
            Object* object;
            static void* Run(void* self)
            {
                Object::RegisterInstanceID(static_cast<Registrar*>(self)->object);
                return nullptr;
            }
        } registrar{MakeStored(hole + 6)};
        Thread thread;
        thread.Run(Registrar::Run, &registrar);
        thread.WaitForExit();
        CHECK_EQUAL(registrar.object, Object::IDToPointer(hole + 6));

        // Every object gone: the block is freed.
        for (int id : made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        made.clear();
        CHECK_EQUAL(blocks - 1, Object::GetFlatBlockCount());
        CHECK(Object::IDToPointer(highest) == nullptr);
    }

    TEST_FIXTURE(FlatBlockFixture, FlatBlock_NoneOverASpanWithARegisteredIDOrAnotherBlock)
    {
        const int count = static_cast<int>(Object::kMinFlatBlockObjects);
        const size_t before = Object::GetFlatBlockCount();
        ObjectTestBase* inside = Make<ObjectTestBase>(kFirst + 100);
        RegisterBatch(count, 2, kFirst + 2);
        CHECK_EQUAL(before, Object::GetFlatBlockCount());
        CHECK_EQUAL(inside, Object::IDToPointer(kFirst + 100));

        // A batch whose span overlaps a block fills the block's free slots;
        // one beside it gets a block of its own.
        const int second = kFirst + 4 * count;
        dynamic_array<ObjectTestBase*> half = RegisterBatch(count, 4, second);
        CHECK_EQUAL(before + 1, Object::GetFlatBlockCount());
        dynamic_array<ObjectTestBase*> between = RegisterBatch(count, 4, second + 2);
        CHECK_EQUAL(before + 1, Object::GetFlatBlockCount());
        const int third = second + 4 * count + 2;
        dynamic_array<ObjectTestBase*> beside = RegisterBatch(count, 2, third);
        CHECK_EQUAL(before + 2, Object::GetFlatBlockCount());
        for (const dynamic_array<ObjectTestBase*>* batch : {&half, &between, &beside})
            for (ObjectTestBase* object : *batch)
                CHECK_EQUAL(object, Object::IDToPointer(object->GetInstanceID()));
    }
}
