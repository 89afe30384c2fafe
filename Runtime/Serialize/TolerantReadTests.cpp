#include <cstring>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Testing/Testing.h"

// The tolerant reader as the persistent manager runs it: stored fields of
// another basic type go through the standard converter table.
namespace
{
template<class T>
struct OneFieldRecord
{
    T value;
    static const char* GetTypeString() { return "OneField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Reads `bytes` stored as one field of `storedType` into a T that starts as
// `initial`.
template<class T>
T ReadStoredAs(const char* storedType, const void* bytes, size_t size, T initial)
{
    TypeTree tree;
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), "OneField");
    const TypeTreeIterator field = tree.AddChild(tree.Root());
    tree.AssignNameString(field, "value");
    tree.AssignTypeString(field, storedType);
    tree.GetNodeMutable(field).m_ByteSize = static_cast<int32_t>(size);
    OneFieldRecord<T> record{initial};
    SafeBinaryRead reader(tree, bytes, size);
    reader.Transfer(record, "Base");
    return record.value;
}

bool SevenForAnyDouble(void* destination, const StoredFieldBytes&)
{
    *static_cast<int32_t*>(destination) = 7;
    return true;
}

// A Vector3f stored before its "z" existed, with "x" as an integer.
struct OldVector
{
    int32_t x = 0;
    float y = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
} // namespace

UNIT_TEST_SUITE(TolerantRead)
{
    TEST(StoredBasicTypes_ConvertThroughTheStandardConverters)
    {
        const int32_t three = 3;
        CHECK_EQUAL(3.0f, ReadStoredAs<float>("int", &three, sizeof(three), -1.0f));
        const uint64_t wide = 4294967297ull;
        CHECK_EQUAL(1, ReadStoredAs<int32_t>("UInt64", &wide, sizeof(wide), -1));
        const int8_t minusOne = -1;
        CHECK_EQUAL(4294967295u, ReadStoredAs<uint32_t>("SInt8", &minusOne, sizeof(minusOne), 0u));
        const uint8_t two = 2;
        CHECK_EQUAL(2, ReadStoredAs<int32_t>("bool", &two, sizeof(two), -1));

        // A converted bool holds exactly 1, not the stored 2.
        const int32_t storedTwo = 2;
        const bool converted = ReadStoredAs<bool>("int", &storedTwo, sizeof(storedTwo), false);
        uint8_t byte = 0xff;
        memcpy(&byte, &converted, 1);
        CHECK_EQUAL(1, byte);
    }

    TEST(Converters_AreLookedUpForEveryPairTheReaderMeets)
    {
        const double stored = 123.75;
        CHECK_EQUAL(123, ReadStoredAs<int32_t>("double", &stored, sizeof(stored), -1));
        RegisterTypeConverter("double", "int", SevenForAnyDouble);
        CHECK_EQUAL(7, ReadStoredAs<int32_t>("double", &stored, sizeof(stored), -1));
        ClearTypeConverters();
        InitializeStdConverters();
        CHECK(FindTypeConverter("double", "int") == nullptr);
    }

    TEST(Vector3f_AMissingStoredFieldKeepsItsValueAndAnIntegerFieldIsConverted)
    {
        OldVector old;
        old.x = 5;
        old.y = 2.5f;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(old, "m_LocalPosition");
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        old.Transfer(writer);
        writer.CompleteWriting();

        Vector3f read(-1.0f, -1.0f, 9.0f);
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "m_LocalPosition");
        CHECK_EQUAL(5.0f, read.x);
        CHECK_EQUAL(2.5f, read.y);
        CHECK_EQUAL(9.0f, read.z);

        TypeTree current;
        GenerateTypeTreeTransfer currentGenerator(current);
        Vector3f vector(0, 0, 0);
        currentGenerator.Transfer(vector, "m_LocalPosition");
        CHECK_EQUAL("Vector3f", current.Root().Type());
        CHECK((current.Root().GetNode().m_MetaFlag & 0x200000) != 0);
        CHECK_EQUAL(3u, size_t(GetTypeChildrenCount(current.Root())));
        for (TypeTreeIterator child = current.Root().Children(); !child.IsNull(); child = child.Next())
            CHECK(core::string(child.Type()) == "float" && child.GetNode().m_ByteSize == 4 && child.GetNode().m_MetaFlag == 0);
    }

    TEST(ColorRGBA32_KeepsItsChannelBytesInAByteSwappedFile)
    {
        const ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
        ColorRGBA32 written = color;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(written, "m_Color");
        dynamic_array<uint8_t> native(kMemTest);
        StreamedBinaryWrite<false> nativeWriter(native);
        written.Transfer(nativeWriter);
        nativeWriter.CompleteWriting();
        dynamic_array<uint8_t> swapped(kMemTest);
        StreamedBinaryWrite<true> swappedWriter(swapped);
        written.Transfer(swappedWriter);
        swappedWriter.CompleteWriting();
        CHECK(native.size() == 4 && swapped.size() == 4 && memcmp(native.data(), swapped.data(), 4) == 0);

        const bool swaps[] = {false, true};
        for (bool swap : swaps)
        {
            ColorRGBA32 read(0, 0, 0, 0);
            SafeBinaryRead reader(tree, native.data(), native.size(), swap);
            reader.Transfer(read, "m_Color");
            CHECK(read == color);
        }
    }
}
