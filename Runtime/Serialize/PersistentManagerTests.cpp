#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestFixtures.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct PersistentFileFixture : ObjectTestFixture
{
    core::string path = "persistent-manager-test-file";
    ~PersistentFileFixture() { StoredTestFiles::Forget(path); }

    int Store(int64_t fileID, int value)
    {
        const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID);
        ObjectTestBase* object = Make<ObjectTestBase>(id);
        object->value = value;
        StoredTestFiles::WriteObject(*object);
        UnloadObject(object);
        return id;
    }
};

} // namespace

UNIT_TEST_SUITE(PersistentManager)
{
    TEST_FIXTURE(PersistentFileFixture, InstanceIDs_ArePositiveStableAndNeverReserved)
    {
        const int a = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
        const int b = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2);
        CHECK(a > 0 && b > 0 && a != b);
        CHECK_EQUAL(a, GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
        CHECK(a % 2 == 0 && b % 2 == 0);
    }

    TEST_FIXTURE(PersistentFileFixture, Identifiers_ConvertBothWaysAndUnknownIsZero)
    {
        const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 42);
        ActiveSerializedFileScope inFile(path);
        LocalSerializedObjectIdentifier identifier;
        CHECK(GetPersistentManager().InstanceIDToLocalSerializedObjectIdentifier(id, identifier));
        CHECK(identifier.localSerializedFileIndex == 0 && identifier.localIdentifierInFile == 42);
        int back = 0;
        CHECK(GetPersistentManager().LocalSerializedObjectIdentifierToInstanceID(identifier, back));
        CHECK_EQUAL(id, back);

        const int unknownIDs[] = {0, -12, 999999};
        for (int unknown : unknownIDs)
        {
            LocalSerializedObjectIdentifier none;
            none.localSerializedFileIndex = 7;
            none.localIdentifierInFile = 7;
            CHECK(!GetPersistentManager().InstanceIDToLocalSerializedObjectIdentifier(unknown, none));
            CHECK(none.localSerializedFileIndex == 0 && none.localIdentifierInFile == 0);
        }
        LocalSerializedObjectIdentifier zero;
        CHECK(!GetPersistentManager().LocalSerializedObjectIdentifierToInstanceID(zero, back));
        CHECK_EQUAL(0, back);
    }

    TEST_FIXTURE(PersistentFileFixture, LoadFileCompletely_LoadsEveryObjectOfTheFile)
    {
        const int a = Store(1, 10);
        const int b = Store(2, 20);
        CHECK_EQUAL(0, GetPersistentManager().LoadFileCompletely(path));
        ObjectTestBase* loadedA = Object::IDToPointer<ObjectTestBase>(a);
        ObjectTestBase* loadedB = Object::IDToPointer<ObjectTestBase>(b);
        CHECK(loadedA != nullptr && loadedA->value == 10 && loadedA->IsPersistent());
        CHECK(loadedB != nullptr && loadedB->value == 20);
        Track(loadedA);
        Track(loadedB);
        CHECK(GetPersistentManager().LoadFileCompletely("no-such-file") != 0);
    }

    TEST_FIXTURE(PersistentFileFixture, LoadFileCompletely_MapsAFreshFileInOneRunThatAReadAgainKeeps)
    {
        const int count = static_cast<int>(Object::kMinFlatBlockObjects) + 44;
        for (int i = 1; i <= count; ++i)
            Store(i, i * 10);
        // Forgotten, so that the load maps the whole file afresh.
        GetPersistentManager().RemoveObjectsFromPath(path);
        const size_t blocks = Object::GetFlatBlockCount();
        CHECK_EQUAL(0, GetPersistentManager().LoadFileCompletely(path));
        dynamic_array<int> ids(kMemTest);
        for (int i = 1; i <= count; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, i));
        for (int i = 0; i < count; ++i)
        {
            // The IDs of one-by-one mapping in file order: consecutive.
            CHECK_EQUAL(ids[0] + 2 * i, ids[i]);
            ObjectTestBase* object = Object::IDToPointer<ObjectTestBase>(ids[i]);
            CHECK(object != nullptr && object->value == (i + 1) * 10 && object->IsPersistent());
        }
        CHECK_EQUAL(blocks + 1, Object::GetFlatBlockCount());

        // Unloaded and read again: the same IDs, the block made anew.
        for (int id : ids)
            UnloadObject(Object::IDToPointer(id));
        CHECK_EQUAL(blocks, Object::GetFlatBlockCount());
        CHECK_EQUAL(0, GetPersistentManager().LoadFileCompletely(path));
        for (int i = 0; i < count; ++i)
        {
            CHECK_EQUAL(ids[i], GetPersistentManager().GetInstanceIDFromPathAndFileID(path, i + 1));
            ObjectTestBase* object = Object::IDToPointer<ObjectTestBase>(ids[i]);
            CHECK(object != nullptr && object->value == (i + 1) * 10);
            Track(object);
        }
        CHECK_EQUAL(blocks + 1, Object::GetFlatBlockCount());
    }

    TEST_FIXTURE(PersistentFileFixture, MakeObjectUnpersistent_LeavesObjectsOfNoFileAlone)
    {
        const int id = Store(3, 30);
        Object* loaded = Track(ReadObjectFromPersistentManager(id));
        GetPersistentManager().MakeObjectUnpersistent(id, kDontDestroyFromFile);
        CHECK(!loaded->IsPersistent());
        CHECK(!GetPersistentManager().IsObjectAvailable(id));

        ObjectTestBase* runTime = Make<ObjectTestBase>();
        GetPersistentManager().MakeObjectUnpersistent(runTime->GetInstanceID(), kDestroyFromFile);
        CHECK(!runTime->IsPersistent());
        CHECK(!StoredTestFiles::WriteObject(*runTime));
    }
}
