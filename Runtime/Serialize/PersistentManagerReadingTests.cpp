#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct ReadingFixture : PersistentManagerFileFixture
{
    ReadingFixture() { PersistentManagerTestObject::s_AwakeOrder.clear(); }
    ~ReadingFixture()
    {
        manager.SetAbortLoading(false);
        PersistentManagerTestObject::s_DereferenceWhileReading = false;
    }

    PersistentManagerTestObject* Read(int id)
    {
        return dynamic_pptr_cast<PersistentManagerTestObject*>(ReadObjectFromPersistentManager(id));
    }
    PersistentManagerTestObject* Queued(int id)
    {
        return static_cast<PersistentManagerTestObject*>(manager.GetFromActivationQueue(id));
    }
    std::vector<int> IDs(const core::string& path, std::initializer_list<int64_t> localIDs)
    {
        std::vector<int> ids;
        for (int64_t localID : localIDs)
            ids.push_back(manager.GetInstanceIDFromPathAndFileID(path, localID));
        return ids;
    }
};

// Runs a batch read on a thread of its own, as the loading thread does.
struct LoadingThreadBatch
{
    PersistentManager* manager;
    std::vector<int> ids;
    LoadProgress progress;

    static void* Run(void* data)
    {
        LoadingThreadBatch& batch = *static_cast<LoadingThreadBatch*>(data);
        batch.manager->LoadObjectsThreaded(batch.ids.data(), static_cast<int>(batch.ids.size()), batch.progress);
        return nullptr;
    }
    void RunOnThread()
    {
        Thread thread;
        thread.Run(Run, this);
        thread.WaitForExit(false);
    }
};

void RecordValue(Object* object, void* userData)
{
    static_cast<std::vector<int>*>(userData)->push_back(static_cast<PersistentManagerTestObject*>(object)->value);
}

// The stored form of a test object written before its reference existed.
struct OldTestObjectForm
{
    int32_t value = 0;
    static const char* GetTypeString() { return "PersistentManagerTestObject"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(value, "value");
    }
};
} // namespace

UNIT_TEST_SUITE(PersistentManagerReading)
{
    TEST_FIXTURE(ReadingFixture, ReadObject_ReadsRegistersAndWakesOnceAndNeverReadsALiveObjectAgain)
    {
        const core::string path = Path("read-once");
        StoreObjects(path, {1});
        const int id = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int reads = manager.GetReadCount();
        PersistentManagerTestObject* object = Read(id);
        CHECK(object != nullptr);
        if (object == nullptr)
            return;
        CHECK_EQUAL(10, object->value);
        CHECK(object->IsPersistent());
        CHECK_EQUAL(id, object->GetInstanceID());
        CHECK_EQUAL(object, Object::IDToPointer(id));
        CHECK_EQUAL(1, object->threadedAwakeCount);
        CHECK_EQUAL(1, object->awakeCount);
        CHECK_EQUAL(kDidLoadFromDisk, object->lastAwakeMode);
        CHECK(object->registeredWhenWoken);
        CHECK(!manager.HasThreadedObjectsToIntegrate());
        CHECK_EQUAL(object, Read(id));
        CHECK_EQUAL(1, object->awakeCount);
        CHECK_EQUAL(reads + 1, manager.GetReadCount());
    }

    TEST_FIXTURE(ReadingFixture, Readers_NativeSwappedAndTypeTreeFormsReadTheSameValue)
    {
        struct Case
        {
            const char* name;
            bool swapped;
            bool oldTypeTree;
        };
        const Case cases[] = {{"native", false, false}, {"swapped", true, false}, {"old-layout", false, true}};
        for (const Case& c : cases)
        {
            const core::string path = Path(c.name);
            TestSerializedFile contents(17, c.swapped);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            OldTestObjectForm old;
            old.value = 1234567;
            if (c.oldTypeTree)
            {
                StreamedBinaryWrite<false> writer(bytes);
                old.Transfer(writer);
                writer.CompleteWriting();
                contents.AddObject(1, TypeOf<PersistentManagerTestObject>(), bytes.data(), bytes.size());
                TypeTree tree;
                GenerateTypeTreeTransfer generator(tree);
                generator.Transfer(old, "Base");
                contents.SetTypeTree(1, tree);
            }
            else
            {
                const LocalSerializedObjectIdentifier reference(0, 2);
                int32_t fileID = reference.localSerializedFileIndex;
                int64_t pathID = reference.localIdentifierInFile;
                int32_t value = old.value;
                if (c.swapped)
                {
                    StreamedBinaryWrite<true> writer(bytes);
                    writer.Transfer(value, "value");
                    writer.Transfer(fileID, "m_FileID");
                    writer.Transfer(pathID, "m_PathID");
                    writer.CompleteWriting();
                }
                else
                {
                    StreamedBinaryWrite<false> writer(bytes);
                    writer.Transfer(value, "value");
                    writer.Transfer(fileID, "m_FileID");
                    writer.Transfer(pathID, "m_PathID");
                    writer.CompleteWriting();
                }
                contents.AddObject(1, TypeOf<PersistentManagerTestObject>(), bytes.data(), bytes.size());
            }
            Store(path, contents);
            PersistentManagerTestObject* object = Read(manager.GetInstanceIDFromPathAndFileID(path, 1));
            CHECK(object != nullptr);
            if (object == nullptr)
                continue;
            CHECK_EQUAL(1234567, object->value);
            // The old layout has no reference; the others name object 2 of the file.
            CHECK_EQUAL(c.oldTypeTree ? 0 : manager.GetInstanceIDFromPathAndFileID(path, 2),
                        object->reference.GetInstanceID());
        }
    }

    TEST_FIXTURE(ReadingFixture, ReadOnASecondThread_StaysHiddenUntilTheMainThreadIntegratesIt)
    {
        const core::string path = Path("second-thread");
        StoreObjects(path, {1, 2, 3});
        LoadingThreadBatch batch;
        batch.manager = &manager;
        batch.ids = IDs(path, {3, 1, 2});
        const int reads = manager.GetReadCount();
        batch.RunOnThread();
        CHECK_EQUAL(reads + 3, manager.GetReadCount());
        CHECK(manager.HasThreadedObjectsToIntegrate());
        for (int id : batch.ids)
        {
            CHECK(Object::IDToPointer(id) == nullptr);
            PersistentManagerTestObject* queued =
                static_cast<PersistentManagerTestObject*>(manager.GetPartiallyLoadedObject(id));
            CHECK(queued != nullptr && queued->threadedAwakeCount == 1 && queued->awakeCount == 0);
        }
        int loaded[] = {batch.ids[0], batch.ids[1], batch.ids[2], 0};
        manager.CheckInstanceIDsLoaded(loaded, 4);
        CHECK(loaded[0] == 0 && loaded[1] == 0 && loaded[2] == 0);

        // A request for one of them integrates it at once, without a read.
        PersistentManagerTestObject* first = Read(batch.ids[0]);
        CHECK(first != nullptr && first->value == 30 && first->awakeCount == 1 && first->registeredWhenWoken);
        CHECK_EQUAL(reads + 3, manager.GetReadCount());
        CHECK(Object::IDToPointer(batch.ids[1]) == nullptr);

        // The rest wake in ascending instance-ID order.
        manager.IntegrateAllThreadedObjects();
        CHECK(!manager.HasThreadedObjectsToIntegrate());
        const std::vector<int>& order = PersistentManagerTestObject::s_AwakeOrder;
        CHECK_EQUAL(3u, order.size());
        CHECK(std::is_sorted(order.begin() + 1, order.end()));
        for (int id : batch.ids)
            CHECK(Object::IDToPointer(id) != nullptr);
    }

    TEST_FIXTURE(ReadingFixture, ComponentRead_PreallocatesItsGameObjectAndTheBatchReadsItBeforeReturning)
    {
        const core::string path = Path("component");
        const int gameObjectID = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int componentID = manager.GetInstanceIDFromPathAndFileID(path, 2);
        {
            GameObject* gameObject = static_cast<GameObject*>(
                Object::Produce(TypeOf<GameObject>(), gameObjectID, kMemBaseObject, kObjectCreationDefault));
            Kavex::Component* component = static_cast<Kavex::Component*>(Object::Produce(
                TypeOf<GameObjectTestPlainComponent>(), componentID, kMemBaseObject, kObjectCreationDefault));
            gameObject->Reset();
            component->Reset();
            gameObject->AddComponentInternal(component);
            CHECK(StoredTestFiles::WriteObject(*gameObject));
            CHECK(StoredTestFiles::WriteObject(*component));
            gameObject->GetComponentContainerInternal().clear();
            UnloadObject(component);
            UnloadObject(gameObject);
        }
        LoadingThreadBatch batch;
        batch.manager = &manager;
        batch.ids.push_back(componentID);
        batch.RunOnThread();
        CHECK(!manager.HasPreallocatedObjects());
        CHECK(manager.GetPartiallyLoadedObject(gameObjectID) != nullptr);
        CHECK(manager.GetPartiallyLoadedObject(componentID) != nullptr);

        manager.IntegrateAllThreadedObjects();
        GameObject* gameObject = dynamic_pptr_cast<GameObject*>(Object::IDToPointer(gameObjectID));
        Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(Object::IDToPointer(componentID));
        CHECK(gameObject != nullptr && component != nullptr);
        if (gameObject == nullptr || component == nullptr)
            return;
        CHECK_EQUAL(gameObject, component->GetGameObjectPtr());
        CHECK_EQUAL(component, gameObject->GetComponentPtrAtIndex(0));
    }

    // Objects written from live objects keep references to their own file
    // as file-local ones and to other files through the file's external
    // list, one entry per file however many objects use it.
    TEST_FIXTURE(ReadingFixture, WrittenObjects_ReadBackWithReferencesIntoTheirFileAndOthers)
    {
        const core::string path = Path("written");
        const core::string other = Path("written-other.assets");
        StoreObjects(other, {4});
        const int target = manager.GetInstanceIDFromPathAndFileID(other, 4);
        const int sibling = manager.GetInstanceIDFromPathAndFileID(path, 2);
        struct Case
        {
            int64_t localID;
            int value;
            int reference;
        };
        const Case cases[] = {{1, 11, target}, {2, 22, 0}, {3, 33, sibling}, {4, 44, target}};
        for (const Case& c : cases)
        {
            const int id = manager.GetInstanceIDFromPathAndFileID(path, c.localID);
            PersistentManagerTestObject* written =
                Object::Produce<PersistentManagerTestObject>(id, kMemBaseObject, kObjectCreationDefault);
            written->Reset();
            written->value = c.value;
            written->reference = PPtr<Object>(c.reference);
            CHECK(StoredTestFiles::WriteObject(*written));
            CHECK(written->IsPersistent());
            UnloadObject(written);
        }
        manager.Lock();
        const SerializedFile* file = manager.GetSerializedFileInternal(path);
        CHECK(file != nullptr && file->GetExternalRefs().size() == 1);
        if (file != nullptr && file->GetExternalRefs().size() == 1)
            CHECK_EQUAL(other, file->GetExternalRefs()[0].pathName);
        manager.Unlock();

        manager.UnloadStreams();
        for (const Case& c : cases)
        {
            PersistentManagerTestObject* read = Read(manager.GetInstanceIDFromPathAndFileID(path, c.localID));
            CHECK(read != nullptr);
            if (read == nullptr)
                continue;
            CHECK_EQUAL(c.value, read->value);
            CHECK_EQUAL(c.reference, read->reference.GetInstanceID());
        }
    }

    TEST_FIXTURE(ReadingFixture, DereferencingInsideARead_IsRefusedAndResolvesToNull)
    {
        const core::string path = Path("recursive");
        TestSerializedFile contents;
        AddObject(contents, 1, 10, LocalSerializedObjectIdentifier(0, 2));
        AddObject(contents, 2, 20);
        Store(path, contents);
        PersistentManagerTestObject::s_DereferenceWhileReading = true;
        PersistentManagerTestObject::s_DereferencedObject = reinterpret_cast<Object*>(1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Recursive Serialization is not supported. You can't dereference a PPtr while "
                                     "loading.");
        PersistentManagerTestObject* object = Read(manager.GetInstanceIDFromPathAndFileID(path, 1));
        PersistentManagerTestObject::s_DereferenceWhileReading = false;
        CHECK(object != nullptr);
        CHECK(PersistentManagerTestObject::s_DereferencedObject == nullptr);
        // The reference itself was read; it loads once the read is over.
        if (object != nullptr)
        {
            PersistentManagerTestObject* target = dynamic_pptr_cast<PersistentManagerTestObject*>(object->reference);
            CHECK(target != nullptr && target->value == 20);
        }
    }

    TEST_FIXTURE(ReadingFixture, LoadObjectsThreaded_SkipsLiveQueuedAndUnknownIDsAndAdvancesProgressForEach)
    {
        const core::string path = Path("batch");
        StoreObjects(path, {1, 2, 3});
        const std::vector<int> ids = IDs(path, {1, 2, 3});
        CHECK(Read(ids[0]) != nullptr);
        LoadingThreadBatch first;
        first.manager = &manager;
        first.ids.push_back(ids[1]);
        first.RunOnThread();
        PersistentManagerTestObject* queued = Queued(ids[1]);

        float output = -1;
        std::vector<int> values;
        LoadingThreadBatch batch;
        batch.manager = &manager;
        batch.ids = {ids[0], 0, ids[1], -44, ids[2], manager.GetInstanceIDFromPathAndFileID(path, 99)};
        batch.progress.progress = &output;
        batch.progress.scale = 0.5f;
        batch.progress.totalItems = 6;
        batch.progress.callbacks.push_back(LoadProgress::CallbackEntry{RecordValue, &values});
        const int reads = manager.GetReadCount();
        batch.RunOnThread();
        CHECK_EQUAL(reads + 1, manager.GetReadCount());
        CHECK(values.size() == 1 && values[0] == 30);
        CHECK_EQUAL(6.0f, batch.progress.processedItems);
        CHECK_EQUAL(0.5f, output);
        CHECK_EQUAL(queued, Queued(ids[1]));
        CHECK_EQUAL(1, queued->threadedAwakeCount);

        // Processed never passes the total; a total of 0 shows as done.
        LoadProgress empty;
        empty.progress = &output;
        empty.ItemProcessed();
        CHECK_EQUAL(1.0f, output);
        CHECK_EQUAL(0.0f, empty.processedItems);
    }

    TEST_FIXTURE(ReadingFixture, LoadFileCompletelyThreaded_ReadsTheFilesOwnListInAscendingOrder)
    {
        const core::string path = Path("whole");
        StoreObjects(path, {30, 1, 7});
        LoadProgress progress;
        std::vector<int> values;
        progress.callbacks.push_back(LoadProgress::CallbackEntry{RecordValue, &values});
        CHECK_EQUAL(1,
                    manager.LoadFileCompletelyThreaded(Path("whole-missing"), nullptr, nullptr, -1, false, progress));
        CHECK_EQUAL(0, manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress));
        const int expected[] = {10, 70, 300};
        CHECK(values.size() == 3 && std::equal(values.begin(), values.end(), expected));
        CHECK_EQUAL(3.0f, progress.totalItems);
        manager.IntegrateAllThreadedObjects();
        for (int64_t localID : {1, 7, 30})
        {
            Object* object = Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID(path, localID));
            CHECK(object != nullptr && object->IsPersistent());
        }
    }

    TEST_FIXTURE(ReadingFixture, PreallocatedIDs_AreUsedOnlyWhenTheFilesIDsFitTheRange)
    {
        struct Case
        {
            const char* name;
            std::initializer_list<int64_t> localIDs;
            bool mappedBefore;
            bool preallocated;
        };
        const Case cases[] = {
            {"fits", {1, 2, 5}, false, true},
            {"beyond-the-range", {1, int64_t(1) << 40}, false, false},
            {"negative", {-5, 3}, false, false},
            {"mapped-before", {1, 2, 5}, true, false},
        };
        for (const Case& c : cases)
        {
            const core::string path = Path(c.name);
            StoreObjects(path, c.localIDs);
            std::vector<int64_t> localIDs(c.localIDs);
            const int mapped = c.mappedBefore ? manager.GetInstanceIDFromPathAndFileID(path, localIDs[1]) : 0;
            std::vector<int> instanceIDs(localIDs.size(), 0);
            LoadProgress progress;
            CHECK_EQUAL(0, manager.LoadFileCompletelyThreaded(path, localIDs.data(), instanceIDs.data(),
                                                              static_cast<int>(localIDs.size()), true, progress));
            manager.IntegrateAllThreadedObjects();
            std::set<int> distinct(instanceIDs.begin(), instanceIDs.end());
            CHECK_EQUAL(localIDs.size(), distinct.size());
            for (size_t i = 0; i < localIDs.size(); ++i)
            {
                PersistentManagerTestObject* object =
                    dynamic_pptr_cast<PersistentManagerTestObject*>(Object::IDToPointer(instanceIDs[i]));
                CHECK(object != nullptr);
                if (object == nullptr)
                    continue;
                Track(object);
                CHECK_EQUAL(static_cast<int>(localIDs[i] * 10), object->value);
                CHECK(instanceIDs[i] > 0 && instanceIDs[i] % 2 == 0);
                // Objects of a range are not mapped: they belong to no file.
                SerializedObjectIdentifier identifier;
                CHECK_EQUAL(!c.preallocated,
                            manager.InstanceIDToSerializedObjectIdentifier(instanceIDs[i], identifier));
                CHECK_EQUAL(!c.preallocated, object->IsPersistent());
                if (c.preallocated)
                    CHECK_EQUAL(instanceIDs[0] + 2 * static_cast<int>(localIDs[i] - localIDs[0]), instanceIDs[i]);
            }
            // Without a range the same call maps the IDs for good, and an ID
            // mapped before is the one the object gets.
            if (!c.preallocated)
                CHECK_EQUAL(instanceIDs[0], manager.GetInstanceIDFromPathAndFileID(path, localIDs[0]));
            if (c.mappedBefore)
                CHECK_EQUAL(mapped, instanceIDs[1]);
        }
        // After a range the next mapped ID lies beyond it.
        const int next = manager.GetInstanceIDFromPathAndFileID(Path("after-range"), 1);
        CHECK(next > 0);
    }

    TEST_FIXTURE(ReadingFixture, AbortFlag_StopsBatchReadsWhichStillReturnNormally)
    {
        const core::string path = Path("aborted");
        StoreObjects(path, {1, 2});
        manager.SetAbortLoading(true);
        const int reads = manager.GetReadCount();
        std::vector<int> ids = IDs(path, {1, 2});
        LoadProgress progress;
        manager.LoadObjectsThreaded(ids.data(), 2, progress);
        CHECK_EQUAL(0, manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress));
        CHECK_EQUAL(reads, manager.GetReadCount());
        CHECK(!manager.HasThreadedObjectsToIntegrate());
        CHECK_EQUAL(0.0f, progress.processedItems);
    }

    TEST_FIXTURE(ReadingFixture, ExtractWithAList_MovesOnlyTheListedQueuedObjects)
    {
        const core::string path = Path("extract");
        StoreObjects(path, {1, 2, 3});
        LoadingThreadBatch batch;
        batch.manager = &manager;
        batch.ids = IDs(path, {1, 2, 3});
        batch.RunOnThread();
        const int listed[] = {batch.ids[2], -8, batch.ids[0]};
        AwakeFromLoadQueue queue(kMemTempAlloc);
        manager.ExtractAwakeFromLoadQueue(listed, 3, queue);
        CHECK_EQUAL(2u, queue.GetItemCount());
        CHECK(manager.GetFromActivationQueue(batch.ids[0]) == nullptr);
        CHECK(manager.GetFromActivationQueue(batch.ids[1]) != nullptr);
        CHECK(manager.GetFromActivationQueue(batch.ids[2]) == nullptr);
        queue.RegisterObjectInstanceIDs();
        queue.PersistentManagerAwakeFromLoad();
        CHECK(Object::IDToPointer(batch.ids[0]) != nullptr && Object::IDToPointer(batch.ids[2]) != nullptr);
    }

    TEST_FIXTURE(ReadingFixture, BuiltinResources_ReadAsHiddenObjects)
    {
        const core::string builtin("Library/Kavex Default Resources");
        paths.push_back(builtin);
        const core::string plain = Path("plain");
        StoreObjects(builtin, {5});
        StoreObjects(plain, {5});
        PersistentManagerTestObject* hidden = Read(manager.GetInstanceIDFromPathAndFileID(builtin, 5));
        PersistentManagerTestObject* shown = Read(manager.GetInstanceIDFromPathAndFileID(plain, 5));
        CHECK(hidden != nullptr && hidden->GetHideFlags() == 63);
        CHECK(shown != nullptr && shown->GetHideFlags() == 0);
    }

    TEST_FIXTURE(ReadingFixture, ReloadFromDisk_RestoresStoredDataAndRefusesObjectsWithoutIt)
    {
        const core::string path = Path("reload");
        StoreObjects(path, {1, 2});
        PersistentManagerTestObject* object = Read(manager.GetInstanceIDFromPathAndFileID(path, 1));
        CHECK(object != nullptr);
        if (object == nullptr)
            return;
        object->value = -1;
        CHECK(manager.ReloadFromDisk(*object));
        CHECK_EQUAL(10, object->value);
        CHECK_EQUAL(2, object->awakeCount);

        PersistentManagerTestObject* runTime = Make<PersistentManagerTestObject>();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Trying to reload asset from disk that is not stored on disk");
        CHECK(!manager.ReloadFromDisk(*runTime));

        PersistentManagerTestObject* gone = Read(manager.GetInstanceIDFromPathAndFileID(path, 2));
        CHECK(gone != nullptr);
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        Store(path, contents);
        manager.UnloadStreams();
        gone->value = 5;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Trying to reload asset but can't find object on disk");
        CHECK(!manager.ReloadFromDisk(*gone));
        CHECK_EQUAL(5, gone->value);
    }

    TEST_FIXTURE(ReadingFixture, ScriptBehaviour_IsBoundToItsScriptReferenceRelativeToItsFile)
    {
        const core::string path = Path("script");
        const core::string scripts = Path("scripts.assets");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            MonoBehaviour* written = Make<MonoBehaviour>();
            StreamedBinaryWrite<false> writer(bytes);
            written->VirtualRedirectTransfer(writer);
            writer.CompleteWriting();
            DestroySingleObject(written);
        }
        // Object 1's stored script reference names the same script as its
        // class record: file 1 (the first external), path ID 77. It follows
        // the behaviour's 16 bytes (game object reference, enabled byte,
        // padding).
        dynamic_array<uint8_t> bound(bytes);
        const int32_t fileID = 1;
        const int64_t pathID = 77;
        memcpy(bound.data() + 16, &fileID, sizeof(fileID));
        memcpy(bound.data() + 20, &pathID, sizeof(pathID));
        TestSerializedFile contents;
        contents.AddObject(1, TypeOf<MonoBehaviour>(), bound.data(), bound.size());
        contents.AddObject(2, TypeOf<MonoBehaviour>(), bytes.data(), bytes.size());
        contents.AddExternal(FileIdentifier(scripts));
        // Object 1's class record names script 77 of the referenced file;
        // object 2's names a file the list does not have.
        contents.AddScriptType(1, 77);
        contents.AddScriptType(5, 77);
        contents.FindObject(1)->type = contents.AddType(kMonoBehaviourPersistentTypeID, false, 0);
        contents.FindObject(2)->type = contents.AddType(kMonoBehaviourPersistentTypeID, false, 1);
        Store(path, contents);

        // Neither script can be loaded: the behaviours stay unbound, which
        // a playing world reports, first with the file and the reference.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The MonoBehaviour (path ID 1 in 'PersistentManagerTests/script') names a script "
                                     "that is missing (path ID 77 in 'PersistentManagerTests/scripts.assets').");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour is missing!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object '<null>') is missing!");
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(
            ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 1)));
        CHECK(behaviour != nullptr);
        if (behaviour != nullptr)
        {
            CHECK_EQUAL(manager.GetInstanceIDFromPathAndFileID(scripts, 77), behaviour->GetScriptInstanceID());
            CHECK(behaviour->GetClass() == nullptr);
        }
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The MonoBehaviour (path ID 2 in 'PersistentManagerTests/script') names a script "
                                     "that is missing (no file).");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour is missing!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object '<null>') is missing!");
        MonoBehaviour* unresolved = dynamic_pptr_cast<MonoBehaviour*>(
            ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 2)));
        CHECK(unresolved != nullptr && unresolved->GetScriptInstanceID() == 0);
    }

    TEST_FIXTURE(ReadingFixture, UnproducibleClasses_AreReportedAndLeaveNoEntry)
    {
        const core::string path = Path("unproducible");
        TestSerializedFile contents;
        const uint8_t bytes[4] = {};
        contents.AddObject(1, nullptr, bytes, sizeof(bytes));
        contents.AddObject(2, Kavex::Type::FindTypeByPersistentTypeID(1480428607), bytes, sizeof(bytes));
        Store(path, contents);
        // Each refusal names the file and the object first.
        const core::string named = Format("The serialized file '%s' holds an object of path ID ", path.c_str());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (named + "1 of a class this player cannot make (no type).").c_str());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not produce class with NULL type.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (named + "2 of a class this player cannot make (ID 1480428607).").c_str());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not produce class with ID 1480428607.");
        CHECK(ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 1)) == nullptr);
        CHECK(ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 2)) == nullptr);
        CHECK(!manager.HasThreadedObjectsToIntegrate());
    }
}

namespace
{
// The loading thread's side of the concurrent tests: batch after batch of
// IDs, and at the end the whole second file.
struct ConcurrentLoader
{
    PersistentManager* manager;
    std::vector<int> ids;
    core::string wholeFile;
    int batchSize;

    static void* Run(void* data)
    {
        ConcurrentLoader& loader = *static_cast<ConcurrentLoader*>(data);
        for (size_t start = 0; start < loader.ids.size(); start += loader.batchSize)
        {
            LoadProgress progress;
            const int count = static_cast<int>(std::min<size_t>(loader.batchSize, loader.ids.size() - start));
            loader.manager->LoadObjectsThreaded(loader.ids.data() + start, count, progress);
        }
        LoadProgress progress;
        loader.manager->LoadFileCompletelyThreaded(loader.wholeFile, nullptr, nullptr, -1, false, progress);
        return nullptr;
    }
};
} // namespace

INTEGRATION_TEST_SUITE(PersistentManagerIntegration)
{
    TEST_FIXTURE(ReadingFixture, LoadingThreadAndMainThread_ReadEachObjectOnceAndWakeItOnceOnTheMainThread)
    {
        const int kObjects = 240;
        const core::string path = Path("concurrent");
        const core::string whole = Path("concurrent-whole");
        TestSerializedFile contents;
        TestSerializedFile wholeContents;
        for (int i = 1; i <= kObjects; ++i)
        {
            // Every object names the next one, which a main-thread read of
            // the reference then loads while the loading thread is busy.
            AddObject(contents, i, i * 10, LocalSerializedObjectIdentifier(0, i % kObjects + 1));
            AddObject(wholeContents, i, i * 10);
        }
        Store(path, contents);
        Store(whole, wholeContents);

        ConcurrentLoader loader;
        loader.manager = &manager;
        loader.wholeFile = whole;
        loader.batchSize = 12;
        for (int i = 1; i <= kObjects; ++i)
            loader.ids.push_back(manager.GetInstanceIDFromPathAndFileID(path, i));
        const int reads = manager.GetReadCount();

        Thread thread;
        thread.Run(ConcurrentLoader::Run, &loader);
        // The main thread asks for objects from the far end, integrates what
        // it may take without waiting, and follows references.
        for (int i = kObjects - 1; i >= 0; i -= 7)
        {
            PersistentManagerTestObject* object = Read(loader.ids[i]);
            CHECK(object != nullptr && object->value == (i + 1) * 10);
            if (object != nullptr)
                CHECK(object->reference.operator Object*() != nullptr);
            if (manager.TryLockIntegrationMutex())
                manager.IntegrateObjectAndUnlockIntegrationMutexInternal(loader.ids[(i * 5) % kObjects]);
        }
        thread.WaitForExit(false);
        manager.IntegrateAllThreadedObjects();

        CHECK_EQUAL(reads + 2 * kObjects, manager.GetReadCount());
        for (int i = 1; i <= kObjects; ++i)
        {
            const core::string* files[] = {&path, &whole};
            for (const core::string* file : files)
            {
                PersistentManagerTestObject* object = dynamic_pptr_cast<PersistentManagerTestObject*>(
                    Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID(*file, i)));
                CHECK(object != nullptr);
                if (object == nullptr)
                    continue;
                CHECK_EQUAL(i * 10, object->value);
                CHECK_EQUAL(1, object->threadedAwakeCount);
                CHECK_EQUAL(1, object->awakeCount);
                CHECK(object->registeredWhenWoken);
            }
        }
        CHECK_EQUAL(static_cast<size_t>(2 * kObjects), PersistentManagerTestObject::s_AwakeOrder.size());
    }
}
