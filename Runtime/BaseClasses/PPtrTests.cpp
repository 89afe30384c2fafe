#include <cstring>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestFixtures.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct PPtrHolder
{
    PPtr<ObjectTestBase> reference;
    static const char* GetTypeString() { return "PPtrHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(reference, "reference");
    }
};

struct PPtrFileFixture : ObjectTestFixture
{
    core::string path = "pptr-test-file";
    ~PPtrFileFixture() { StoredTestFiles::Forget(path); }
};

// Adds 1000 to every ID it is shown, and remembers what it saw.
struct ShiftingRemapper : GenerateIDFunctor
{
    int seen = 0;
    uint32_t flags = 0;
    int GenerateInstanceID(int oldInstanceID, uint32_t metaFlags) override
    {
        seen = oldInstanceID;
        flags = metaFlags;
        return oldInstanceID + 1000;
    }
};

dynamic_array<uint8_t> WritePPtrHolder(PPtrHolder& holder, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes, flags);
    holder.Transfer(writer);
    writer.CompleteWriting();
    return bytes;
}

template<class T>
T ReadPPtrField(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

UNIT_TEST_SUITE(PPtr)
{
    TEST(Construction_KeepsTheInstanceIDThroughEveryForm)
    {
        PPtr<ObjectTestDerived> derived(1);
        PPtr<ObjectTestBase> fromDerived(derived);
        PPtr<ObjectTestBase> assigned;
        assigned = 1;
        PPtr<Object> fromNull(static_cast<Object*>(nullptr));
        CHECK_EQUAL(1, derived.GetInstanceID());
        CHECK_EQUAL(1, fromDerived.GetInstanceID());
        CHECK_EQUAL(1, assigned.GetInstanceID());
        CHECK(derived == fromDerived && fromDerived == assigned);
        CHECK(fromNull.IsNull() && fromNull != assigned);
    }

    TEST_FIXTURE(PPtrFileFixture, Resolve_LoadsOnlyPositiveIDsThatAreNotLive)
    {
        const int fileID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 3);
        ObjectTestBase* stored = Make<ObjectTestBase>(fileID);
        stored->value = 12;
        StoredTestFiles::WriteObject(*stored);
        UnloadObject(stored);
        const int reads = GetPersistentManager().GetReadCount();

        CHECK(PPtr<ObjectTestBase>(0).Resolve() == nullptr);
        CHECK(PPtr<ObjectTestBase>(-999996).Resolve() == nullptr);
        CHECK_EQUAL(reads, GetPersistentManager().GetReadCount());

        ObjectTestBase* loaded = PPtr<ObjectTestBase>(fileID);
        CHECK(loaded != nullptr && loaded->value == 12);
        CHECK_EQUAL(reads + 1, GetPersistentManager().GetReadCount());
    }

    TEST_FIXTURE(ObjectTestFixture, Resolve_NullOnceTheTargetIsDestroyed)
    {
        ObjectTestBase* target = Make<ObjectTestBase>();
        PPtr<ObjectTestBase> reference(target);
        PPtr<Object> baseReference(reference);
        CHECK_EQUAL(target, reference.Resolve());
        CHECK_EQUAL(static_cast<Object*>(target), static_cast<Object*>(baseReference));
        DestroySingleObject(target);
        CHECK(reference.Resolve() == nullptr);
        CHECK(baseReference.Resolve() == nullptr);
    }

    TEST_FIXTURE(ObjectTestFixture, Resolve_AnObjectOfAnotherClassIsNullAndAnError)
    {
        ObjectTestSibling* sibling = Make<ObjectTestSibling>();
        PPtr<ObjectTestBase> wrong(sibling->GetInstanceID());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     Format("The object with instance ID %d is of class ObjectTestSibling, not "
                                            "ObjectTestBase as its reference expects",
                                            sibling->GetInstanceID())
                                         .c_str());
        CHECK(wrong.Resolve() == nullptr);
        CHECK_EQUAL(static_cast<Object*>(sibling), PPtr<Object>(sibling->GetInstanceID()).Resolve());
    }

    TEST(Write_InMemoryIsTheInstanceIDAndZeroInTwelveBytes)
    {
        PPtrHolder holder;
        holder.reference = -12345678;
        dynamic_array<uint8_t> bytes = WritePPtrHolder(holder, kTransferNone);
        CHECK_EQUAL(12u, bytes.size());
        CHECK_EQUAL(-12345678, ReadPPtrField<int32_t>(bytes, 0));
        CHECK_EQUAL(0, ReadPPtrField<int64_t>(bytes, 4));

        PPtrHolder read;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        read.Transfer(reader);
        CHECK_EQUAL(-12345678, read.reference.GetInstanceID());
        CHECK_EQUAL(12u, reader.GetPosition());
    }

    TEST_FIXTURE(PPtrFileFixture, Write_ForAFileIsTheFileLocalIdentifier)
    {
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 0x123456789LL);
        // References convert relative to the file being written and read.
        ActiveSerializedFileScope inFile(path);
        LocalSerializedObjectIdentifier identifier;
        CHECK(InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier));

        PPtrHolder holder;
        holder.reference = instanceID;
        dynamic_array<uint8_t> bytes = WritePPtrHolder(holder, kTransferFromSerializedFile);
        CHECK_EQUAL(12u, bytes.size());
        CHECK_EQUAL(identifier.localSerializedFileIndex, ReadPPtrField<int32_t>(bytes, 0));
        CHECK_EQUAL(0x123456789LL, ReadPPtrField<int64_t>(bytes, 4));

        PPtrHolder read;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size(), kTransferFromSerializedFile);
        read.Transfer(reader);
        CHECK_EQUAL(instanceID, read.reference.GetInstanceID());

        // An ID no file knows is stored as no object.
        holder.reference = -999994;
        bytes = WritePPtrHolder(holder, kTransferFromSerializedFile);
        CHECK(ReadPPtrField<int32_t>(bytes, 0) == 0 && ReadPPtrField<int64_t>(bytes, 4) == 0);
    }

    TEST(SwappedRead_SwapsBothFieldsWhole)
    {
        const uint8_t bytes[] = {0x00, 0x00, 0x00, 0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
        PPtrHolder read;
        StreamedBinaryRead<true> reader(bytes, sizeof(bytes));
        read.Transfer(reader);
        CHECK_EQUAL(7, read.reference.GetInstanceID());
        CHECK_EQUAL(12u, reader.GetPosition());
    }

    TEST(Remap_HandsTheIDWithItsFlagsAndStoresTheAnswerWhenAsked)
    {
        PPtrHolder holder;
        holder.reference = 40;
        ShiftingRemapper remapper;
        RemapPPtrTransfer reading(kTransferNone, true);
        reading.SetGenerateIDFunctor(&remapper);
        reading.Transfer(holder, "holder", kMetaHidden);
        CHECK_EQUAL(40, remapper.seen);
        CHECK_EQUAL(static_cast<uint32_t>(kMetaHidden), remapper.flags);
        CHECK_EQUAL(1040, holder.reference.GetInstanceID());

        RemapPPtrTransfer looking(kTransferNone, false);
        looking.SetGenerateIDFunctor(&remapper);
        holder.Transfer(looking);
        CHECK_EQUAL(1040, remapper.seen);
        CHECK_EQUAL(1040, holder.reference.GetInstanceID());
    }

    TEST(TypeTree_NamesTheClassAndBothFields)
    {
        PPtrHolder holder;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(holder, "Base");
        const TypeTreeIterator reference = tree.Root().FindChild("reference");
        CHECK(!reference.IsNull());
        if (reference.IsNull())
            return;
        CHECK_EQUAL("PPtr<ObjectTestBase>", reference.Type());
        CHECK_EQUAL(2u, size_t(GetTypeChildrenCount(reference)));
        const TypeTreeIterator fileID = reference.FindChild("m_FileID");
        const TypeTreeIterator pathID = reference.FindChild("m_PathID");
        CHECK(!fileID.IsNull() && core::string(fileID.Type()) == "int" && fileID.GetNode().m_ByteSize == 4 &&
              fileID.GetNode().m_MetaFlag == 1);
        CHECK(!pathID.IsNull() && core::string(pathID.Type()) == "SInt64" && pathID.GetNode().m_ByteSize == 8 &&
              pathID.GetNode().m_MetaFlag == 1);

        // The tolerant reader reads what the streamed writer wrote.
        holder.reference = -4242;
        dynamic_array<uint8_t> bytes = WritePPtrHolder(holder, kTransferNone);
        PPtrHolder read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        CHECK_EQUAL(-4242, read.reference.GetInstanceID());
    }

    TEST_FIXTURE(ObjectTestFixture, DynamicCast_AcceptsTheClassAndItsBasesOnly)
    {
        ObjectTestDerived* derived = Make<ObjectTestDerived>();
        ObjectTestBase* base = Make<ObjectTestBase>();
        Object* asObject = derived;
        CHECK_EQUAL(static_cast<ObjectTestBase*>(derived), dynamic_pptr_cast<ObjectTestBase*>(asObject));
        CHECK_EQUAL(derived, dynamic_pptr_cast<ObjectTestDerived*>(asObject));
        CHECK_EQUAL(asObject, dynamic_pptr_cast<Object*>(asObject));
        CHECK(dynamic_pptr_cast<ObjectTestDerived*>(static_cast<Object*>(base)) == nullptr);
        CHECK(dynamic_pptr_cast<ObjectTestSibling*>(asObject) == nullptr);
        CHECK(dynamic_pptr_cast<NamedObject*>(asObject) == nullptr);
        CHECK(dynamic_pptr_cast<ObjectTestBase*>(static_cast<Object*>(nullptr)) == nullptr);
        const Object* constObject = derived;
        CHECK(dynamic_pptr_cast<const ObjectTestBase*>(constObject) != nullptr);
        CHECK_EQUAL(static_cast<ObjectTestBase*>(derived),
                    dynamic_pptr_cast<ObjectTestBase*>(PPtr<Object>(derived->GetInstanceID())));
    }
}
