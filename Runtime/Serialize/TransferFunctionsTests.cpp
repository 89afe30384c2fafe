#include <vector>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// What the streamed reader reports for any read beyond its bytes.
const char* const kTransferTestsCorruptStream =
    "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!\n[Position out of bounds!]";

// A record that flags itself, as vectors mark their flow style.
struct FlaggedTransferRecord
{
    float x = 0;
    float y = 0;
    static const char* GetTypeString() { return "Flagged"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.AddMetaFlag(1u << 21);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct FlaggedHolderRecord
{
    FlaggedTransferRecord flagged;
    int32_t after = 0;
    static const char* GetTypeString() { return "FlaggedHolder"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(flagged, "flagged");
        transfer.Transfer(after, "after");
    }
};

// The stored and current forms of a record that renamed a field.
template<bool kOtherClass>
struct OldNameRecord
{
    int32_t kept = 0;
    int32_t position = 0;
    static const char* GetTypeString() { return kOtherClass ? "OtherClass" : "Renamer"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(kept, "kept");
        transfer.Transfer(position, "m_Position");
    }
};

template<bool kOtherClass>
void StoreOldNameRecord(TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    OldNameRecord<kOtherClass> stored;
    stored.kept = 7;
    stored.position = 42;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(stored, "Base");
    StreamedBinaryWrite<false> writer(bytes);
    stored.Transfer(writer);
    writer.CompleteWriting();
}

struct NewNameRecord
{
    int32_t kept = 0;
    int32_t anchored = -1;
    static const char* GetTypeString() { return "Renamer"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(kept, "kept");
        transfer.Transfer(anchored, "m_AnchoredPosition");
    }
};

struct InnerTransferRecord
{
    int16_t small = 0;
    std::vector<float> values;
    static const char* GetTypeString() { return "Inner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(values, "values");
    }
    bool operator==(const InnerTransferRecord& o) const { return small == o.small && values == o.values; }
};

// The stored form of the tolerant-reader cases.
struct StoredTransferRecord
{
    int32_t number = 0;
    float ratio = 0;
    core::string text;
    std::vector<InnerTransferRecord> inner;
    std::pair<int32_t, uint64_t> pair{0, 0};
    dynamic_array<int32_t> ids{kMemTest};
    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(number, "number");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(text, "text");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(pair, "pair");
        transfer.Transfer(ids, "ids");
    }
};

// What a later version of the record reads: a field renamed away, one of
// another type, one that is new.
struct ChangedTransferRecord
{
    int64_t number = -1;
    double ratio = -1;
    core::string text;
    int32_t added = 55;
    std::vector<InnerTransferRecord> inner;
    dynamic_array<int32_t> ids{kMemTest};
    bool addedWasRead = true;
    bool versionOneOrOlder = true;
    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& transfer)
    {
        versionOneOrOlder = transfer.IsVersionSmallerOrEqual(1);
        transfer.Transfer(text, "text");
        transfer.Transfer(number, "number");
        transfer.Transfer(added, "added");
        addedWasRead = transfer.DidReadLastProperty();
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(ids, "ids");
        transfer.Transfer(inner, "inner");
    }
};

StoredTransferRecord MakeStoredRecord()
{
    StoredTransferRecord record;
    record.number = -70000;
    record.ratio = 0.25f;
    record.text = "tolerant";
    InnerTransferRecord a;
    a.small = 3;
    a.values = {1.5f, 2.5f};
    InnerTransferRecord b;
    b.small = -4;
    record.inner = {a, b};
    record.pair = {9, 0x1122334455667788ull};
    record.ids.push_back(-12);
    record.ids.push_back(6);
    return record;
}

// A record with a constant string, which every transfer treats as the
// string it holds.
struct ConstantStringTransferRecord
{
    ConstantString name;
    static const char* GetTypeString() { return "Named"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name", kMetaHidden);
    }
};

template<bool kSwap>
dynamic_array<uint8_t> WriteRecord(StoredTransferRecord& record)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<kSwap> writer(bytes);
    record.Transfer(writer);
    writer.CompleteWriting();
    return bytes;
}

template<bool kSwap>
void CheckRoundTrip()
{
    StoredTransferRecord record = MakeStoredRecord();
    dynamic_array<uint8_t> bytes = WriteRecord<kSwap>(record);
    StoredTransferRecord read;
    StreamedBinaryRead<kSwap> reader(bytes.data(), bytes.size());
    read.Transfer(reader);
    CHECK(!reader.HasError());
    CHECK_EQUAL(bytes.size(), reader.GetPosition());
    CHECK_EQUAL(record.number, read.number);
    CHECK_EQUAL(record.ratio, read.ratio);
    CHECK_EQUAL(record.text, read.text);
    CHECK(record.inner == read.inner);
    CHECK(record.pair == read.pair);
    CHECK(read.ids.size() == 2 && read.ids[0] == -12 && read.ids[1] == 6);
}
} // namespace

UNIT_TEST_SUITE(TransferFunctions)
{
    TEST(StreamedBinary_RoundTripsNativeAndSwapped)
    {
        CheckRoundTrip<false>();
        CheckRoundTrip<true>();
    }

    TEST(ConstantString_IsStoredAndDescribedAsAString)
    {
        ConstantStringTransferRecord record;
        record.name.assign("abc", kMemString);
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        record.Transfer(writer);
        writer.CompleteWriting();
        const uint8_t expected[] = {3, 0, 0, 0, 'a', 'b', 'c', 0};
        CHECK(bytes.size() == sizeof(expected) && memcmp(bytes.data(), expected, sizeof(expected)) == 0);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(record, "Base");
        const TypeTreeIterator name = tree.Root().FindChild("m_Name");
        CHECK(!name.IsNull() && core::string(name.Type()) == "string" && size_t(GetTypeChildrenCount(name)) == 1 &&
              core::string(name.Child(0).Name()) == "Array" && !name.Child(0).FindChild("data").IsNull());

        ConstantStringTransferRecord streamed;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        streamed.Transfer(reader);
        CHECK_EQUAL("abc", core::string(streamed.name.c_str()));

        ConstantStringTransferRecord tolerant;
        SafeBinaryRead safe(tree, bytes.data(), bytes.size());
        safe.Transfer(tolerant, "Base");
        CHECK_EQUAL("abc", core::string(tolerant.name.c_str()));
    }

    TEST(StreamedBinary_SwappedStreamHoldsEightByteNumbersSwappedWhole)
    {
        StoredTransferRecord record = MakeStoredRecord();
        dynamic_array<uint8_t> native = WriteRecord<false>(record);
        dynamic_array<uint8_t> swapped = WriteRecord<true>(record);
        CHECK_EQUAL(native.size(), swapped.size());
        uint64_t value = record.pair.second;
        uint64_t swappedValue = __builtin_bswap64(value);
        bool found = false;
        for (size_t i = 0; i + 8 <= swapped.size() && !found; ++i)
            found = memcmp(swapped.data() + i, &swappedValue, 8) == 0;
        CHECK(found);
    }

    // Counts and lengths that the rest of the stream cannot hold are refused
    // before anything is allocated, and the read stops there.
    PARAMETRIC_TEST_SOURCE(StreamedBinaryRead_RefusesCountsBeyondTheBytesLeft, (int32_t, int))
    {
        testCase.WithName("HugeCount").WithValues(0x7FFFFFFF, 16);
        testCase.WithName("NegativeCount").WithValues(-1, 16);
        testCase.WithName("OneElementTooMany").WithValues(5, 16);
        testCase.WithName("EmptyStreamAfterCount").WithValues(1, 0);
    }
    PARAMETRIC_TEST(StreamedBinaryRead_RefusesCountsBeyondTheBytesLeft, (int32_t count, int bytesAfter))
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        writer.Transfer(count, "count");
        writer.CompleteWriting();
        for (int i = 0; i < bytesAfter; ++i)
            bytes.push_back(0x41);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kTransferTestsCorruptStream);
        {
            std::vector<int32_t> numbers;
            StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
            reader.Transfer(numbers, "numbers");
            CHECK(reader.HasError());
            CHECK(numbers.empty());
        }
        // A string's characters are one byte each.
        const bool textFails = count < 0 || count > bytesAfter;
        if (textFails)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kTransferTestsCorruptStream);
        core::string text;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        reader.Transfer(text, "text");
        CHECK_EQUAL(textFails, reader.HasError());
        CHECK_EQUAL(textFails ? 0u : static_cast<size_t>(count), text.length());
    }

    TEST(StreamedBinaryRead_PastTheEndGivesZeroAndAnError)
    {
        const uint8_t bytes[] = {1, 2};
        int32_t value = 7;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kTransferTestsCorruptStream);
        StreamedBinaryRead<false> reader(bytes, sizeof(bytes));
        reader.Transfer(value, "value");
        CHECK_EQUAL(0, value);
        CHECK(reader.HasError());
    }

    TEST(TypeTree_DescribesFieldsSizesAndVersion)
    {
        StoredTransferRecord record;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(record, "Base");
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Record", root.Type());
        CHECK_EQUAL(2, root.GetNode().m_Version);
        CHECK_EQUAL(6u, size_t(GetTypeChildrenCount(root)));
        const TypeTreeIterator pair = root.FindChild("pair");
        CHECK(!pair.IsNull() && !pair.FindChild("second").IsNull() &&
              core::string(pair.FindChild("second").Type()) == "UInt64" &&
              pair.FindChild("second").GetNode().m_ByteSize == 8);
        const TypeTreeIterator inner = root.FindChild("inner");
        CHECK(!inner.IsNull() && core::string(inner.Type()) == "vector");
        const TypeTreeIterator array = !inner.IsNull() ? inner.FindChild("Array") : TypeTreeIterator();
        CHECK(!array.IsNull() && array.GetNode().IsArray() && !array.FindChild("data").IsNull() &&
              core::string(array.FindChild("data").Type()) == "Inner");
    }

    TEST(SafeBinaryRead_MatchesFieldsByNameAndConvertsNumbers)
    {
        StoredTransferRecord stored = MakeStoredRecord();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(stored, "Base");
        dynamic_array<uint8_t> bytes = WriteRecord<false>(stored);

        ChangedTransferRecord read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        CHECK(!reader.HasError());
        CHECK_EQUAL("tolerant", read.text);
        CHECK_EQUAL(-70000, read.number);
        CHECK_EQUAL(0.25, read.ratio);
        CHECK_EQUAL(55, read.added);
        CHECK(!read.addedWasRead);
        CHECK(!read.versionOneOrOlder);
        CHECK(read.inner == stored.inner);
        CHECK(read.ids.size() == 2 && read.ids[1] == 6);
    }

    TEST(SafeBinaryRead_ACountBeyondTheBytesLeftStopsTheRead)
    {
        StoredTransferRecord stored = MakeStoredRecord();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(stored, "Base");
        dynamic_array<uint8_t> bytes = WriteRecord<false>(stored);
        // The count of "text" follows number and ratio.
        const int32_t huge = 0x40000000;
        memcpy(bytes.data() + 8, &huge, sizeof(huge));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Serialized data is corrupt: a count is larger than the bytes left in the stream");
        ChangedTransferRecord read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        CHECK(reader.HasError());
        CHECK(read.text.empty());
        CHECK(read.inner.empty());
    }

    TEST(TypeTree_ARecordsOwnMetaFlagMarksItsNodeOnly)
    {
        FlaggedHolderRecord holder;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(holder, "Base");
        const TypeTreeIterator flagged = tree.Root().FindChild("flagged");
        CHECK(!flagged.IsNull() && (flagged.GetNode().m_MetaFlag & (1u << 21)) != 0);
        CHECK(!flagged.IsNull() && !flagged.FindChild("x").IsNull() &&
              (flagged.FindChild("x").GetNode().m_MetaFlag & (1u << 21)) == 0);
        const TypeTreeIterator after = tree.Root().FindChild("after");
        CHECK(!after.IsNull() && (after.GetNode().m_MetaFlag & (1u << 21)) == 0);
        CHECK_EQUAL(0u, tree.Root().GetNode().m_MetaFlag & (1u << 21));
    }

    TEST(SafeBinaryRead_ARenamedFieldReadsFromItsOldNameInItsClassOnly)
    {
        struct Case
        {
            bool otherClass;
            bool registered;
            int32_t expected;
        };
        const Case cases[] = {{false, true, 42}, {false, false, -1}, {true, true, -1}};
        for (const Case& c : cases)
        {
            // Renames are keyed by the class the code reads: one registered
            // for another class does not apply.
            const char* renamingClass = c.otherClass ? "OtherClass" : "Renamer";
            if (c.registered)
                RegisterAllowNameConversion(renamingClass, "m_Position", "m_AnchoredPosition");
            TypeTree tree;
            dynamic_array<uint8_t> bytes(kMemTest);
            StoreOldNameRecord<false>(tree, bytes);

            NewNameRecord read;
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.Transfer(read, "Base");
            CHECK_EQUAL(7, read.kept);
            CHECK_EQUAL(c.expected, read.anchored);
            UnregisterAllowNameConversion(renamingClass, "m_Position", "m_AnchoredPosition");
        }
    }
}
