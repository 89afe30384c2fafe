#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Watches destructions: the destroyed callback, event listeners and the
// cleanup of the test class record what they could see at their step.
struct DestructionFixture : ObjectTestFixture
{
    static DestructionFixture* s_Current;

    int destroyedIDs[8];
    int destroyedCount = 0;
    bool destroyedWasStillFound = false;
    int eventCalls = 0;
    void* eventSender = nullptr;
    int eventCode = -1;
    bool eventFoundTheObject = false;
    int cleanupSawID = 0;
    bool cleanupFoundTheObject = true;
    core::string path = "destruction-test-file";

    DestructionFixture()
    {
        s_Current = this;
        Object::RegisterDestroyedCallback(Destroyed);
        ObjectTestBase::s_CleanupObserver = Cleanup;
    }
    ~DestructionFixture()
    {
        Object::RegisterDestroyedCallback(nullptr);
        ObjectTestBase::s_CleanupObserver = nullptr;
        StoredTestFiles::Forget(path);
        s_Current = nullptr;
    }

    static void Destroyed(int instanceID)
    {
        DestructionFixture& self = *s_Current;
        if (self.destroyedCount < 8)
            self.destroyedIDs[self.destroyedCount] = instanceID;
        ++self.destroyedCount;
        self.destroyedWasStillFound |= Object::IDToPointer(instanceID) != nullptr;
    }
    static void Cleanup(Object& object)
    {
        s_Current->cleanupSawID = object.GetInstanceID();
        s_Current->cleanupFoundTheObject = Object::IDToPointer(object.GetInstanceID()) != nullptr;
    }
    static void Listener(void* userData, void* sender, int code)
    {
        DestructionFixture& self = *static_cast<DestructionFixture*>(userData);
        ++self.eventCalls;
        self.eventSender = sender;
        self.eventCode = code;
        Object* object = static_cast<Object*>(sender);
        self.eventFoundTheObject = Object::IDToPointer(object->GetInstanceID()) == object;
    }
    static void RemovingListener(void* userData, void* sender, int)
    {
        // Removes itself and the listener the walk reaches next.
        Object* object = static_cast<Object*>(sender);
        object->RemoveEvent(RemovingListener, userData);
        object->RemoveEvent(Listener, userData);
    }

    // A stored object of the file, unloaded; returns its instance ID.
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
DestructionFixture* DestructionFixture::s_Current = nullptr;
} // namespace

UNIT_TEST_SUITE(ObjectDestruction)
{
    TEST(NullObjects_AreIgnored)
    {
        const size_t before = Object::GetLoadedObjectCount();
        DestroySingleObject(nullptr);
        UnloadObject(nullptr);
        {
            AutoLockObjectCreation lock;
            delete_object_internal(nullptr);
        }
        DestroyWithoutLoadingButDontDestroyFromFile(-999992);
        CHECK_EQUAL(before, Object::GetLoadedObjectCount());
    }

    TEST_FIXTURE(DestructionFixture, DestroySingleObject_RunsTheStepsInOrder)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int id = object->GetInstanceID();
        object->AddEvent(Listener, this);
        const int liveEntries = GetEventManager().GetLiveEntryCount();

        DestroySingleObject(object);
        // Listeners still found the object; the destroyed callback and the
        // cleanup came after it left the map.
        CHECK_EQUAL(1, eventCalls);
        CHECK_EQUAL(static_cast<int>(kWillDestroySingleObject), eventCode);
        CHECK(eventSender == static_cast<Object*>(object) && eventFoundTheObject);
        CHECK_EQUAL(1, destroyedCount);
        CHECK_EQUAL(id, destroyedIDs[0]);
        CHECK(!destroyedWasStillFound);
        CHECK_EQUAL(id, cleanupSawID);
        CHECK(!cleanupFoundTheObject);
        CHECK(Object::IDToPointer(id) == nullptr);
        CHECK_EQUAL(liveEntries - 1, GetEventManager().GetLiveEntryCount());
    }

    TEST_FIXTURE(DestructionFixture, ListenersRemovingEntriesDuringDestruction_DoNotDisturbTheWalk)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int liveEntries = GetEventManager().GetLiveEntryCount();
        object->AddEvent(Listener, this);
        object->AddEvent(RemovingListener, this);
        DestroySingleObject(object);
        CHECK_EQUAL(0, eventCalls);
        CHECK_EQUAL(1, destroyedCount);
        CHECK_EQUAL(liveEntries, GetEventManager().GetLiveEntryCount());
    }

    TEST_FIXTURE(DestructionFixture, DestroyedCallback_HearsEveryObjectOnce)
    {
        const int first = Make<ObjectTestBase>()->GetInstanceID();
        const int second = Make<ObjectTestSibling>()->GetInstanceID();
        DestroySingleObject(Object::IDToPointer(second));
        DestroySingleObject(Object::IDToPointer(first));
        CHECK_EQUAL(2, destroyedCount);
        CHECK(destroyedIDs[0] == second && destroyedIDs[1] == first);
    }

    TEST_FIXTURE(DestructionFixture, Wrapper_LosesItsNativeObjectAndTheHandleIsReleased)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int handles = ScriptingGCHandle::GetLiveHandleCountForTesting();
        ScriptingObjectPtr wrapper = TestScripts::NewEngineObjectWrapper();
        object->SetCachedScriptingObject(wrapper);
        DestroySingleObject(object);
        CHECK(Scripting::GetCachedPtrFromScriptingWrapper(wrapper) == nullptr);
        CHECK_EQUAL(handles, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }

    TEST_FIXTURE(DestructionFixture, DestroySingleObject_OfAFileObjectForgetsItsFile)
    {
        const int id = StoreUnloaded(11, 5);
        Object* loaded = ReadObjectFromPersistentManager(id);
        CHECK(loaded != nullptr && loaded->IsPersistent());
        DestroySingleObject(loaded);
        CHECK(Object::IDToPointer(id) == nullptr);
        CHECK(!IsObjectAvailable(id));
        CHECK(ReadObjectFromPersistentManager(id) == nullptr);
        LocalSerializedObjectIdentifier identifier;
        CHECK(!InstanceIDToLocalSerializedObjectIdentifier(id, identifier));
    }

    TEST_FIXTURE(DestructionFixture, UnloadObject_LeavesTheFileToLoadAFreshCopy)
    {
        const int id = StoreUnloaded(12, 77);
        ObjectTestBase* loaded = static_cast<ObjectTestBase*>(ReadObjectFromPersistentManager(id));
        loaded->value = 1;
        UnloadObject(loaded);
        CHECK(Object::IDToPointer(id) == nullptr);
        ObjectTestBase* again = static_cast<ObjectTestBase*>(ReadObjectFromPersistentManager(id));
        CHECK(again != nullptr && again->value == 77);
        Track(again);
    }

    TEST_FIXTURE(DestructionFixture, DestroyWithoutLoading_KeepsTheObjectInItsFile)
    {
        const int id = StoreUnloaded(13, 8);
        Track(ReadObjectFromPersistentManager(id));
        DestroyWithoutLoadingButDontDestroyFromFile(id);
        CHECK(Object::IDToPointer(id) == nullptr);
        CHECK(!IsObjectAvailable(id));
        // The file still holds it under a new instance ID.
        const int newID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 13);
        CHECK(newID != id);
        ObjectTestBase* again = static_cast<ObjectTestBase*>(ReadObjectFromPersistentManager(newID));
        CHECK(again != nullptr && again->value == 8);
        Track(again);
    }

    TEST_FIXTURE(DestructionFixture, SplitSteps_LeaveTheObjectUnreachableBetweenThem)
    {
        ObjectTestBase* object = Make<ObjectTestBase>();
        const int id = object->GetInstanceID();
        {
            AutoLockObjectCreation lock;
            delete_object_internal_step1(object);
        }
        CHECK_EQUAL(0, object->GetInstanceID());
        CHECK(Object::IDToPointer(id) == nullptr);
        CHECK_EQUAL(1, destroyedCount);
        delete_object_internal_step2(object);
    }

    TEST_FIXTURE(DestructionFixture, EveryConcreteClass_CanBeDestroyedUnawoken)
    {
        dynamic_array<const Kavex::Type*> types(kMemTest);
        TypeOf<Object>()->FindAllDerivedClasses(types, Kavex::Type::kOnlyNonAbstract);
        CHECK(!types.empty());
        for (const Kavex::Type* type : types)
        {
            Object* object = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
            CHECK(object != nullptr);
            if (object == nullptr)
                continue;
            object->Reset();
            const int id = object->GetInstanceID();
            DestroySingleObject(object);
            CHECK(Object::IDToPointer(id) == nullptr);
        }
    }
}
