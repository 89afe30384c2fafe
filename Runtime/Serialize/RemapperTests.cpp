#include "Runtime/Serialize/Remapper.h"

#include <climits>
#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/ContainerAllocationFailureTesting.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct RemapperFixture
{
    Remapper remapper{kMemSerialization};

    // Both directions agree for every mapping, and the counts match.
    void CheckMapped(int instanceID, const SerializedObjectIdentifier& identifier)
    {
        SerializedObjectIdentifier found;
        CHECK(remapper.InstanceIDToSerializedObjectIdentifier(instanceID, found));
        CHECK(found == identifier);
        CHECK(remapper.IsInstanceIDMappedToAnything(instanceID));
        CHECK(remapper.IsSerializedObjectIdentifierMappedToAnything(identifier));
    }
    void CheckUnmapped(int instanceID)
    {
        SerializedObjectIdentifier found(5, 5);
        CHECK(!remapper.InstanceIDToSerializedObjectIdentifier(instanceID, found));
        CHECK_EQUAL(-1, found.serializedFileIndex);
        CHECK_EQUAL(0, found.localIdentifierInFile);
        CHECK(!remapper.IsInstanceIDMappedToAnything(instanceID));
    }
    void CheckMapSizes(size_t expected)
    {
        CHECK_EQUAL(expected, remapper.GetForwardMapSize());
        CHECK_EQUAL(expected, remapper.GetReverseMapSize());
    }
};

// The child process of the exhaustion test.
void GenerateOnePastTheLargestInstanceID()
{
    Remapper remapper(kMemSerialization);
    remapper.SetHighestMappedInstanceID(Remapper::kLargestInstanceID);
    remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1));
}

// The same through a batch that needs one ID more than is left.
void GenerateABatchOnePastTheLargestInstanceID()
{
    Remapper remapper(kMemSerialization);
    remapper.SetHighestMappedInstanceID(Remapper::kLargestInstanceID - 4);
    const int64_t locals[] = {1, 2, 3};
    int ids[3];
    remapper.GetOrGenerateInstanceIDs(1, locals, 3, ids);
}
} // namespace

UNIT_TEST_SUITE(Remapper)
{
    TEST_FIXTURE(RemapperFixture, Generate_HandsOutPositiveEvenIDsOncePerIdentifier)
    {
        CheckMapSizes(0);
        CHECK_EQUAL(2, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 0)));
        CHECK_EQUAL(4, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)));
        CHECK_EQUAL(6, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 2)));
        CHECK_EQUAL(4, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)));
        CheckMapSizes(3);
        CheckMapped(4, SerializedObjectIdentifier(1, 1));

        // No file: no ID and no mapping.
        CHECK_EQUAL(0, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(-1, 7)));
        CheckMapSizes(3);
        CHECK_EQUAL(6, remapper.GetHighestMappedInstanceID());

        CheckUnmapped(100);
        CHECK(!remapper.IsSerializedObjectIdentifierMappedToAnything(SerializedObjectIdentifier(1, 3)));
    }

    TEST_FIXTURE(RemapperFixture, Generate_OrdersIdentifiersByFileThenSignedLocalID)
    {
        // Negative local IDs sort before positive ones of the same file, and
        // every file's run is contiguous whatever order IDs were handed out.
        const int b = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, 5));
        const int a = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, -5));
        remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 9));
        remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(3, -9));
        const int c = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, INT64_MAX));
        std::vector<int> removed;
        remapper.RemoveCompleteSerializedFileIndex(2, removed);
        CHECK_EQUAL(3u, removed.size());
        if (removed.size() == 3)
        {
            CHECK_EQUAL(a, removed[0]);
            CHECK_EQUAL(b, removed[1]);
            CHECK_EQUAL(c, removed[2]);
        }
        CheckMapSizes(2);
    }

    TEST_FIXTURE(RemapperFixture, SetupRemapping_DropsTheOldPartnerOfEitherSide)
    {
        const SerializedObjectIdentifier first(1, 1), second(1, 2);
        const int id = remapper.GetOrGenerateInstanceID(first);

        remapper.SetupRemapping(id, second);
        CheckMapped(id, second);
        CHECK(!remapper.IsSerializedObjectIdentifierMappedToAnything(first));
        CheckMapSizes(1);

        remapper.SetupRemapping(id + 10, second);
        CheckMapped(id + 10, second);
        CheckUnmapped(id);
        CheckMapSizes(1);
        CHECK_EQUAL(id, remapper.GetHighestMappedInstanceID());
    }

    TEST_FIXTURE(RemapperFixture, Remove_DropsBothSidesAndIgnoresUnknownIDs)
    {
        const int id = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1));
        remapper.Remove(id + 2);
        CheckMapSizes(1);
        remapper.Remove(id);
        CheckMapSizes(0);
        CheckUnmapped(id);
        CHECK(!remapper.IsSerializedObjectIdentifierMappedToAnything(SerializedObjectIdentifier(1, 1)));
        // A removed identifier comes back under a new ID.
        CHECK(remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)) > id);
    }

    TEST_FIXTURE(RemapperFixture, RemoveCompleteFile_ReportsItsIDsAndKeepsTheNeighbourFiles)
    {
        const int zero = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(0, 3));
        const int ids[] = {remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)),
                           remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 2)),
                           remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3))};
        const int two = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, 1));

        std::vector<int> removed(1, -7);
        remapper.RemoveCompleteSerializedFileIndex(1, removed);
        CHECK_EQUAL(4u, removed.size());
        if (removed.size() == 4)
        {
            CHECK_EQUAL(-7, removed[0]);
            CHECK_EQUAL(ids[0], removed[1]);
            CHECK_EQUAL(ids[1], removed[2]);
            CHECK_EQUAL(ids[2], removed[3]);
        }
        for (int id : ids)
            CheckUnmapped(id);
        CheckMapped(zero, SerializedObjectIdentifier(0, 3));
        CheckMapped(two, SerializedObjectIdentifier(2, 1));
        CheckMapSizes(2);

        removed.clear();
        remapper.RemoveCompleteSerializedFileIndex(1, removed);
        CHECK(removed.empty());
    }

    TEST_FIXTURE(RemapperFixture, LoadedObjectsOfFile_AreTheMappedIDsWithALiveObject)
    {
        ObjectTestFixture objects;
        // IDs far above anything the running player has handed out.
        remapper.SetHighestMappedInstanceID(1 << 29);
        const int liveInFile = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1));
        remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 2));
        remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3));
        const int liveElsewhere = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, 1));
        CHECK_NOT_NULL(objects.Make<ObjectTestBase>(liveInFile));
        CHECK_NOT_NULL(objects.Make<ObjectTestBase>(liveElsewhere));

        std::set<int> loaded;
        remapper.GetAllLoadedObjectsForSerializedFileIndex(1, &loaded);
        CHECK_EQUAL(1u, loaded.size());
        CHECK_EQUAL(1u, loaded.count(liveInFile));
    }

    // (highest mapped ID before, highest local ID, first, last); first and
    // last are 0 when the range does not fit.
    PARAMETRIC_TEST_SOURCE(Preallocate_ReservesARangeOnlyWhenItFits, (int, int64_t, int, int))
    {
        testCase.WithName("Fresh").WithValues(0, int64_t(10), 2, 22);
        testCase.WithName("SingleObject").WithValues(6, int64_t(0), 8, 8);
        testCase.WithName("EndsOnTheLargestID").WithValues(0, int64_t(INT_MAX / 2 - 1), 2, INT_MAX - 1);
        testCase.WithName("OnePastTheLargestID").WithValues(2, int64_t(INT_MAX / 2 - 1), 0, 0);
        testCase.WithName("LocalIDBeyond32Bits").WithValues(0, int64_t(1) << 32, 0, 0);
        testCase.WithName("LowBitsAloneWouldFit").WithValues(0, (int64_t(1) << 32) + 10, 0, 0);
        testCase.WithName("NegativeLocalID").WithValues(0, int64_t(-1), 0, 0);
        testCase.WithName("NoIDsLeft").WithValues(Remapper::kLargestInstanceID, int64_t(0), 0, 0);
    }
    PARAMETRIC_TEST(Preallocate_ReservesARangeOnlyWhenItFits,
                    (int highestBefore, int64_t highestLocalID, int expectedFirst, int expectedLast))
    {
        const bool fits = expectedFirst != 0;
        Remapper remapper(kMemSerialization);
        remapper.SetHighestMappedInstanceID(highestBefore);
        int first = -1, last = -1;
        CHECK_EQUAL(fits, remapper.PreallocateIDs(highestLocalID, 1, first, last));
        CHECK_EQUAL(expectedFirst, first);
        CHECK_EQUAL(expectedLast, last);
        CHECK_EQUAL(fits ? expectedLast : highestBefore, remapper.GetHighestMappedInstanceID());
        CHECK_EQUAL(fits, remapper.IsPreallocatedID(expectedLast));
        CHECK_EQUAL(0u, remapper.GetForwardMapSize());
        if (!fits && highestBefore < Remapper::kLargestInstanceID)
        {
            // Without a range the file's objects are mapped one by one.
            CHECK_EQUAL(highestBefore + 2, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 0)));
            CHECK_EQUAL(1u, remapper.GetForwardMapSize());
        }
    }

    TEST_FIXTURE(RemapperFixture, Preallocated_StoredIdentifiersFarBeyondTheRange_AreMappedOneByOne)
    {
        // A damaged file may name any 64-bit local ID; scaling one into the
        // range must not overflow.
        int first = 0, last = 0;
        CHECK(remapper.PreallocateIDs(10, 1, first, last));
        const int64_t far[] = {int64_t(1) << 62, INT64_MAX, int64_t(1) << 40, int64_t(INT_MAX)};
        for (int64_t local : far)
        {
            const int id = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, local));
            CHECK(id > last);
        }
        CheckMapSizes(4);
    }

    TEST_FIXTURE(RemapperFixture, Preallocated_RangeIsFoundByArithmeticAndNeverCollides)
    {
        const int before = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 100));
        int first = 0, last = 0;
        CHECK(remapper.PreallocateIDs(10, 1, first, last));
        CHECK(first > before && last == first + 20);

        // Inside the range: arithmetic, no map entry; mapped identifiers of
        // the file outside the range keep their IDs.
        CHECK_EQUAL(first, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 0)));
        CHECK_EQUAL(first + 6, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3)));
        CHECK_EQUAL(last, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 10)));
        CHECK_EQUAL(before, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 100)));
        CheckMapSizes(1);

        SerializedObjectIdentifier identifier;
        CHECK(remapper.InstanceIDToSerializedObjectIdentifier(first, identifier));
        CHECK(identifier == SerializedObjectIdentifier(1, 0));
        CHECK(remapper.InstanceIDToSerializedObjectIdentifier(last, identifier));
        CHECK(identifier == SerializedObjectIdentifier(1, 10));
        CHECK(!remapper.IsInstanceIDMappedToAnything(first));
        CHECK(remapper.IsPreallocatedID(first) && remapper.IsPreallocatedID(last));
        CHECK(!remapper.IsPreallocatedID(first - 2) && !remapper.IsPreallocatedID(last + 2));

        // Local IDs of the file beyond the range, and other files, are mapped
        // one by one after it.
        const int beyond = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 11));
        const int negative = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, -1));
        const int wide = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, (int64_t(1) << 32) + 1));
        const int other = remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(2, 0));
        CHECK_EQUAL(last + 2, beyond);
        CHECK_EQUAL(last + 4, negative);
        CHECK_EQUAL(last + 6, wide);
        CHECK_EQUAL(last + 8, other);
        CheckMapSizes(5);

        remapper.ClearPreallocateIDs();
        CHECK(!remapper.IsPreallocatedID(first));
        CheckUnmapped(first);
        CHECK_EQUAL(last + 10, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 0)));
        CheckMapSizes(6);
    }

    TEST(Generate_UpToTheLargestIDThenFatal)
    {
        Remapper remapper(kMemSerialization);
        remapper.SetHighestMappedInstanceID(Remapper::kLargestInstanceID - 2);
        CHECK_EQUAL(Remapper::kLargestInstanceID, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)));
        CHECK_EQUAL(Remapper::kLargestInstanceID, remapper.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 1)));

        const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(GenerateOnePastTheLargestInstanceID);
        CHECK(outcome.aborted);
        CHECK(!outcome.returned);
        CHECK(outcome.fatalMessages.find("Out of instance IDs") != std::string::npos);
    }
}

namespace
{
// A remapper given a file's local IDs in one batch beside one given them one
// by one: every answer of the two must be the same.
struct RemapperPairFixture
{
    Remapper batch{kMemSerialization};
    Remapper single{kMemSerialization};

    void Generate(int fileIndex, const std::vector<int64_t>& localIDs)
    {
        std::vector<int> ids(localIDs.size());
        batch.GetOrGenerateInstanceIDs(fileIndex, localIDs.data(), static_cast<int>(localIDs.size()), ids.data());
        for (size_t i = 0; i < localIDs.size(); ++i)
            CHECK_EQUAL(single.GetOrGenerateInstanceID(SerializedObjectIdentifier(fileIndex, localIDs[i])), ids[i]);
    }
    void CheckSame(int fileIndex, const std::vector<int64_t>& localIDs)
    {
        CHECK_EQUAL(single.GetHighestMappedInstanceID(), batch.GetHighestMappedInstanceID());
        CHECK_EQUAL(single.GetForwardMapSize(), batch.GetForwardMapSize());
        CHECK_EQUAL(single.GetReverseMapSize(), batch.GetReverseMapSize());
        for (int64_t local : localIDs)
        {
            const SerializedObjectIdentifier identifier(fileIndex, local);
            CHECK_EQUAL(single.IsSerializedObjectIdentifierMappedToAnything(identifier),
                        batch.IsSerializedObjectIdentifierMappedToAnything(identifier));
        }
        for (int id = 0; id <= single.GetHighestMappedInstanceID() + 2; ++id)
        {
            SerializedObjectIdentifier fromSingle, fromBatch;
            CHECK_EQUAL(single.InstanceIDToSerializedObjectIdentifier(id, fromSingle),
                        batch.InstanceIDToSerializedObjectIdentifier(id, fromBatch));
            CHECK(fromSingle == fromBatch);
            CHECK_EQUAL(single.IsInstanceIDMappedToAnything(id), batch.IsInstanceIDMappedToAnything(id));
        }
    }
    void RemoveFile(int fileIndex)
    {
        std::vector<int> fromSingle, fromBatch;
        single.RemoveCompleteSerializedFileIndex(fileIndex, fromSingle);
        batch.RemoveCompleteSerializedFileIndex(fileIndex, fromBatch);
        CHECK(fromSingle == fromBatch);
    }
};
} // namespace

UNIT_TEST_SUITE(Remapper)
{
    // (local IDs, whether they make a run)
    PARAMETRIC_TEST_SOURCE(GenerateBatch_GivesTheOneByOneIDs, (std::vector<int64_t>, bool))
    {
        testCase.WithName("gapless").WithValues(std::vector<int64_t>{1, 2, 3, 4, 5, 6}, true);
        testCase.WithName("with gaps").WithValues(std::vector<int64_t>{-7, 0, 3, 1000, INT64_MAX}, true);
        testCase.WithName("one").WithValues(std::vector<int64_t>{42}, true);
        testCase.WithName("unordered").WithValues(std::vector<int64_t>{3, 1, 2}, false);
        testCase.WithName("repeated").WithValues(std::vector<int64_t>{1, 2, 2, 3}, false);
    }
    PARAMETRIC_TEST(GenerateBatch_GivesTheOneByOneIDs, (std::vector<int64_t> localIDs, bool makesRun))
    {
        RemapperPairFixture fixture;
        // Another file mapped before, one by one in both.
        fixture.batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(3, 100));
        fixture.single.GetOrGenerateInstanceID(SerializedObjectIdentifier(3, 100));
        fixture.Generate(1, localIDs);
        CHECK_EQUAL(makesRun ? 1u : 0u, fixture.batch.GetRunCount());
        fixture.CheckSame(1, localIDs);
        // Asked again, one by one or in a batch: the same IDs, no new run.
        fixture.Generate(1, localIDs);
        CHECK_EQUAL(makesRun ? 1u : 0u, fixture.batch.GetRunCount());
        for (int64_t local : localIDs)
            CHECK_EQUAL(fixture.single.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, local)),
                        fixture.batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, local)));
        fixture.CheckSame(1, localIDs);
        fixture.RemoveFile(1);
        CHECK_EQUAL(0u, fixture.batch.GetRunCount());
        fixture.CheckSame(1, localIDs);
    }

    TEST_FIXTURE(RemapperPairFixture, GenerateBatch_HolesRemappingAndAFileRemovedAndLoadedAgain)
    {
        const std::vector<int64_t> locals = {1, 2, 3, 4, 5, 6, 7, 8};
        Generate(1, locals);
        const int third = batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3));

        // A hole, then the identifier asked again: a new ID, as one by one.
        batch.Remove(third);
        single.Remove(third);
        CheckSame(1, locals);
        CHECK_EQUAL(single.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3)),
                    batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 3)));
        // Remapping an ID of the run and an identifier of the run.
        const int fifth = batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, 5));
        batch.SetupRemapping(fifth, SerializedObjectIdentifier(2, 9));
        single.SetupRemapping(fifth, SerializedObjectIdentifier(2, 9));
        batch.SetupRemapping(500, SerializedObjectIdentifier(1, 6));
        single.SetupRemapping(500, SerializedObjectIdentifier(1, 6));
        CheckSame(1, locals);
        // A batch over mapped identifiers maps one by one: no second run.
        Generate(1, {0, 1, 2, 9});
        CHECK_EQUAL(1u, batch.GetRunCount());
        CheckSame(1, locals);

        // Removed in identifier order across the run and the maps, then read
        // again: a fresh run with fresh IDs.
        RemoveFile(1);
        CHECK_EQUAL(0u, batch.GetRunCount());
        Generate(1, locals);
        CHECK_EQUAL(1u, batch.GetRunCount());
        CheckSame(1, locals);

        // Every entry of a run dropped: the run goes.
        for (int64_t local : locals)
        {
            const int id = batch.GetOrGenerateInstanceID(SerializedObjectIdentifier(1, local));
            batch.Remove(id);
            single.Remove(id);
        }
        CHECK_EQUAL(0u, batch.GetRunCount());
        CheckSame(1, locals);
    }

    TEST_FIXTURE(RemapperPairFixture, GenerateBatch_UpToTheLargestIDAndAroundAnActiveRange)
    {
        // A run that ends on the largest ID is made; one past it is not (its
        // single calls would reach the fatal limit where they always did).
        batch.SetHighestMappedInstanceID(Remapper::kLargestInstanceID - 6);
        single.SetHighestMappedInstanceID(Remapper::kLargestInstanceID - 6);
        Generate(1, {10, 11, 12});
        CHECK_EQUAL(1u, batch.GetRunCount());
        CHECK_EQUAL(Remapper::kLargestInstanceID, batch.GetHighestMappedInstanceID());
        SerializedObjectIdentifier identifier;
        CHECK(batch.InstanceIDToSerializedObjectIdentifier(Remapper::kLargestInstanceID, identifier));
        CHECK(identifier == SerializedObjectIdentifier(1, 12));

        const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(GenerateABatchOnePastTheLargestInstanceID);
        CHECK(outcome.aborted);
        CHECK(outcome.fatalMessages.find("Out of instance IDs") != std::string::npos);

        const int64_t locals[] = {1, 2};
        int ids[2] = {0, 0};

        // While a range of the file is active its IDs win, one by one.
        Remapper ranged(kMemSerialization);
        int first = 0, last = 0;
        CHECK(ranged.PreallocateIDs(4, 1, first, last));
        ranged.GetOrGenerateInstanceIDs(1, locals, 2, ids);
        CHECK_EQUAL(first + 2, ids[0]);
        CHECK_EQUAL(first + 4, ids[1]);
        CHECK_EQUAL(0u, ranged.GetRunCount());
        // No file: 0 for each, nothing entered.
        ranged.GetOrGenerateInstanceIDs(-1, locals, 2, ids);
        CHECK_EQUAL(0, ids[0]);
        CHECK_EQUAL(0u, ranged.GetForwardMapSize());
    }
}
