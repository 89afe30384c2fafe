#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
dynamic_array<uint8_t> WriteNamed(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    object.VirtualRedirectTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}

// The bytes of a name as the binary streams hold it: count, characters,
// zero padding to 4.
dynamic_array<uint8_t> NameBytes(const char* name, bool swapped)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    const uint32_t length = static_cast<uint32_t>(strlen(name));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(length >> (swapped ? 24 - 8 * i : 8 * i)));
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<uint8_t>(name[i]));
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(NamedObject)
{
    TEST_FIXTURE(ObjectTestFixture, NewNamedObject_HasTheEmptyName)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        CHECK(named->GetName() != nullptr);
        CHECK_EQUAL("", core::string(named->GetName()));
        named->SetName(nullptr);
        CHECK_EQUAL("", core::string(named->GetName()));
    }

    TEST_FIXTURE(ObjectTestFixture, SetName_KeepsTheTextWhenUnchanged)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        named->SetName("A rather long name for one object");
        const char* text = named->GetName();
        named->SetName("A rather long name for one object");
        CHECK_EQUAL(text, named->GetName());
        named->SetName("Other");
        CHECK_EQUAL("Other", core::string(named->GetName()));
    }

    PARAMETRIC_TEST_SOURCE(BinaryWrite_CountCharactersAndPadding, (const char*, size_t))
    {
        testCase.WithValues("abc", size_t(8));
        testCase.WithValues("", size_t(4));
        testCase.WithValues("abcd", size_t(8));
        testCase.WithValues("abcde", size_t(12));
    }
    PARAMETRIC_TEST(BinaryWrite_CountCharactersAndPadding, (const char* name, size_t size))
    {
        ObjectTestFixture fixture;
        ObjectTestNamed* named = fixture.Make<ObjectTestNamed>();
        named->SetName(name);
        dynamic_array<uint8_t> bytes = WriteNamed(*named);
        dynamic_array<uint8_t> expected = NameBytes(name, false);
        CHECK_EQUAL(size, bytes.size());
        CHECK(bytes.size() == expected.size() && memcmp(bytes.data(), expected.data(), bytes.size()) == 0);

        ObjectTestNamed* copy = fixture.Make<ObjectTestNamed>();
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        copy->VirtualRedirectTransfer(reader);
        CHECK_EQUAL(name, core::string(copy->GetName()));
        CHECK_EQUAL(bytes.size(), reader.GetPosition());
    }

    TEST_FIXTURE(ObjectTestFixture, SwappedStream_ReadsTheSameName)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        dynamic_array<uint8_t> swapped = NameBytes("Swapped", true);
        StreamedBinaryRead<true> reader(swapped.data(), swapped.size());
        named->VirtualRedirectTransfer(reader);
        CHECK_EQUAL("Swapped", core::string(named->GetName()));

        // Written with byte swapping, the object gives those bytes again,
        // and they read back into another object.
        dynamic_array<uint8_t> out(kMemTest);
        StreamedBinaryWrite<true> writer(out);
        named->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK(out.size() == swapped.size() && memcmp(out.data(), swapped.data(), out.size()) == 0);
        ObjectTestNamed* copy = Make<ObjectTestNamed>();
        StreamedBinaryRead<true> again(out.data(), out.size());
        copy->VirtualRedirectTransfer(again);
        CHECK(!again.HasError());
        CHECK_EQUAL("Swapped", core::string(copy->GetName()));
    }

    TEST_FIXTURE(ObjectTestFixture, ReadName_IsChargedToTheObjectsLabel_AsASetNameIs)
    {
        MemoryManager& manager = GetMemoryManager();
        CHECK(manager.IsInitialized());
        if (!manager.IsInitialized())
            return;
        // Long enough for a heap block: no common name, no short-string buffer.
        const char* const text = "A name long enough to need a block of its own";
        dynamic_array<uint8_t> bytes = NameBytes(text, false);
        ObjectTestNamed* set = Make<ObjectTestNamed>();
        ObjectTestNamed* read = Make<ObjectTestNamed>();
        const MemLabelId label = set->GetMemoryLabel();
        // The label's total is the process's: objects earlier tests destroyed
        // may still be freed by the batch-delete worker, whose frees would
        // land inside the measured spans.
        WaitForBatchDeleteObjects();

        size_t before = manager.GetAllocatedMemory(label);
        set->SetName(text);
        const size_t charged = manager.GetAllocatedMemory(label) - before;
        CHECK(charged > strlen(text));

        before = manager.GetAllocatedMemory(label);
        const size_t stringsBefore = manager.GetAllocatedMemory(kMemString);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        read->VirtualRedirectTransfer(reader);
        CHECK_EQUAL(text, core::string(read->GetName()));
        CHECK_EQUAL(charged, manager.GetAllocatedMemory(label) - before);
        CHECK_EQUAL(stringsBefore, manager.GetAllocatedMemory(kMemString));
    }

    TEST_FIXTURE(ObjectTestFixture, TruncatedName_ReadsNothingAndReportsTheCorruption)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        named->SetName("kept");
        // A count of 1000 with three characters behind it.
        const uint8_t bytes[] = {0xE8, 0x03, 0, 0, 'a', 'b', 'c', 0};
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!\n[Position out of bounds!]");
        StreamedBinaryRead<false> reader(bytes, sizeof(bytes));
        named->VirtualRedirectTransfer(reader);
        CHECK(reader.HasError());
        CHECK_EQUAL("", core::string(named->GetName()));
    }

    TEST_FIXTURE(ObjectTestFixture, TypeTree_HasTheNameAsAStringOfChars)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        named->VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Base", root.Name());
        CHECK_EQUAL("ObjectTestNamed", root.Type());
        const TypeTreeIterator name = root.FindChild("m_Name");
        CHECK(!name.IsNull());
        if (name.IsNull())
            return;
        CHECK_EQUAL("string", name.Type());
        // Hidden, and the character array below it aligns (0x8000).
        CHECK_EQUAL(static_cast<uint32_t>(kMetaHidden) | 0x8000u, name.GetNode().m_MetaFlag);
        CHECK_EQUAL(1u, size_t(GetTypeChildrenCount(name)));
        const TypeTreeIterator array = name.FindChild("Array");
        CHECK(!array.IsNull() && core::string(array.Type()) == "Array" && array.GetNode().IsArray());
        const TypeTreeIterator data = !array.IsNull() ? array.FindChild("data") : TypeTreeIterator();
        CHECK(!data.IsNull() && core::string(data.Type()) == "char" && data.GetNode().m_ByteSize == 1 &&
              data.GetNode().m_MetaFlag == kMetaHidden);
    }

    TEST_FIXTURE(ObjectTestFixture, SafeRead_FollowsTheStoredTree)
    {
        ObjectTestNamed* named = Make<ObjectTestNamed>();
        named->SetName("Stored name");
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        named->VirtualRedirectTransfer(generator);
        dynamic_array<uint8_t> bytes = WriteNamed(*named);

        ObjectTestNamed* copy = Make<ObjectTestNamed>();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        copy->VirtualRedirectTransfer(reader);
        CHECK_EQUAL("Stored name", core::string(copy->GetName()));
        CHECK(!reader.HasError());
    }
}
