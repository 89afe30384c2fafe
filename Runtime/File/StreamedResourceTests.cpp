#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
StreamedResource MakeStreamedResource(const char* source, size_t sourceLength, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = core::string(source, sourceLength);
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}

template<bool kSwap>
dynamic_array<uint8_t> WriteStreamedResource(StreamedResource& resource)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite<kSwap> writer(bytes);
    resource.Transfer(writer);
    writer.CompleteWriting();
    return bytes;
}

uint64_t ByteSwap64(uint64_t value)
{
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i)
        swapped |= ((value >> (8 * i)) & 0xff) << (8 * (7 - i));
    return swapped;
}

struct StreamedResourceEqualityCase
{
    const char* name;
    StreamedResource other;
    bool equal;
};
} // namespace

UNIT_TEST_SUITE(StreamedResource)
{
    TEST(Equality_ComparesEverySourceByteAndBothNumbersWhole)
    {
        const uint64_t kHigh = 1ull << 32;
        const StreamedResource base = MakeStreamedResource("clip\0a", 6, 0x10, 0x200);
        const StreamedResourceEqualityCase cases[] = {
            {"Same", MakeStreamedResource("clip\0a", 6, 0x10, 0x200), true},
            {"OffsetDiffersInTheHighWord", MakeStreamedResource("clip\0a", 6, 0x10 + kHigh, 0x200), false},
            {"SizeDiffersInTheHighWord", MakeStreamedResource("clip\0a", 6, 0x10, 0x200 + kHigh), false},
            {"SourceDiffersAfterAZeroByte", MakeStreamedResource("clip\0b", 6, 0x10, 0x200), false},
            {"SourceIsAPrefix", MakeStreamedResource("clip", 4, 0x10, 0x200), false},
        };
        for (const StreamedResourceEqualityCase& c : cases)
        {
            CHECK_MSG((base == c.other) == c.equal, c.name);
            CHECK_MSG((base != c.other) != c.equal, c.name);
        }
    }

    TEST(BinaryStream_RoundTripsAndAlignsAfterTheSource)
    {
        StreamedResource written = MakeStreamedResource("audio", 5, 0x0102030405060708ull, 0x1122334455667788ull);
        const dynamic_array<uint8_t> bytes = WriteStreamedResource<false>(written);
        // A 32-bit length, five bytes, three of padding, two 8-byte numbers.
        CHECK_EQUAL(4u + 8u + 8u + 8u, bytes.size());
        CHECK_EQUAL(0x08, bytes[12]);
        CHECK_EQUAL(0x01, bytes[19]);

        StreamedResource read;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        read.Transfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(0u, reader.GetBytesLeft());
        CHECK(read == written);

        // Big-endian data written by a swapping writer reads back the same
        // through a swapping reader.
        const dynamic_array<uint8_t> swappedBytes = WriteStreamedResource<true>(written);
        CHECK_EQUAL(0x01, swappedBytes[12]);
        StreamedResource readSwapped;
        StreamedBinaryRead<true> swappedReader(swappedBytes.data(), swappedBytes.size());
        readSwapped.Transfer(swappedReader);
        CHECK(readSwapped == written);
    }

    TEST(SwappingReader_SwapsBothNumbersWhole)
    {
        StreamedResource written = MakeStreamedResource("", 0, 0x0102030405060708ull, 0x00000000000000ffull);
        const dynamic_array<uint8_t> bytes = WriteStreamedResource<false>(written);
        StreamedResource read;
        StreamedBinaryRead<true> reader(bytes.data(), bytes.size());
        read.Transfer(reader);
        CHECK_EQUAL(ByteSwap64(written.m_Offset), read.m_Offset);
        CHECK_EQUAL(0xff00000000000000ull, read.m_Size);
    }

    TEST(TypeTree_NamesTheFieldsAndHidesThemDownToTheCharacters)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        StreamedResource resource;
        generator.Transfer(resource, "m_Resource");

        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("StreamedResource", root.Type());
        CHECK_EQUAL(3u, size_t(GetTypeChildrenCount(root)));
        const TypeTreeIterator source = root.FindChild("m_Source");
        const TypeTreeIterator offset = root.FindChild("m_Offset");
        const TypeTreeIterator size = root.FindChild("m_Size");
        CHECK(!source.IsNull() && !offset.IsNull() && !size.IsNull());
        if (source.IsNull() || offset.IsNull() || size.IsNull())
            return;
        CHECK(root.Child(0) == source && root.Child(1) == offset && root.Child(2) == size);

        CHECK_EQUAL("string", source.Type());
        CHECK_EQUAL(kMetaHidden, source.GetNode().m_MetaFlag & kMetaHidden);
        const TypeTreeIterator array = source.FindChild("Array");
        CHECK(!array.IsNull() && array.GetNode().IsArray());
        if (array.IsNull())
            return;
        CHECK_EQUAL(kMetaHidden, array.GetNode().m_MetaFlag & kMetaHidden);
        CHECK(array.GetNode().m_MetaFlag & kMetaAlignAfter);
        const TypeTreeIterator element = array.FindChild("data");
        CHECK(!element.IsNull());
        if (!element.IsNull())
        {
            CHECK_EQUAL("char", element.Type());
            CHECK_EQUAL(1, element.GetNode().m_ByteSize);
            CHECK_EQUAL(kMetaHidden, element.GetNode().m_MetaFlag & kMetaHidden);
        }
        for (const TypeTreeIterator number : {offset, size})
        {
            CHECK_EQUAL("UInt64", number.Type());
            CHECK_EQUAL(8, number.GetNode().m_ByteSize);
            CHECK_EQUAL(static_cast<uint32_t>(kMetaHidden), number.GetNode().m_MetaFlag);
        }
    }
}
