#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/Blobification/BlobBuilder.h"
#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const int kBlobNative32 = -2;
const int kBlob64 = 19;

struct alignas(16) BlobTestFloat4
{
    float x, y, z, w;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct BlobTestNested
{
    int a;
    float b;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// A constant of every kind the writer lays out: scalars, vectors, null and
// set pointers, variable arrays (of numbers, empty, of structures, of
// pointers) and an inline array.
struct BlobTestRoot
{
    int first;
    BlobTestFloat4 vector;
    Vector3f position;
    OffsetPtr<float> nothing;
    OffsetPtr<float> number;
    uint32_t doubleCount;
    OffsetPtr<double> doubles;
    uint32_t emptyCount;
    OffsetPtr<int> empty;
    uint32_t nestedCount;
    OffsetPtr<BlobTestNested> nested;
    uint32_t pointerCount;
    OffsetPtr<OffsetPtr<BlobTestNested>> pointers;
    BlobTestNested inlined[2];
    int last;

    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(vector, "vector");
        transfer.Transfer(position, "position");
        transfer.Transfer(nothing, "nothing");
        transfer.Transfer(number, "number");
        transfer.Transfer(doubleCount, "doubleCount");
        OffsetPtrArrayTransfer<double> doubleArray(doubles, doubleCount);
        transfer.Transfer(doubleArray, "doubles");
        transfer.Transfer(emptyCount, "emptyCount");
        OffsetPtrArrayTransfer<int> emptyArray(empty, emptyCount);
        transfer.Transfer(emptyArray, "empty");
        transfer.Transfer(nestedCount, "nestedCount");
        OffsetPtrArrayTransfer<BlobTestNested> nestedArray(nested, nestedCount);
        transfer.Transfer(nestedArray, "nested");
        transfer.Transfer(pointerCount, "pointerCount");
        OffsetPtrArrayTransfer<OffsetPtr<BlobTestNested>> pointerArray(pointers, pointerCount);
        transfer.Transfer(pointerArray, "pointers");
        transfer.Transfer(inlined, "inlined");
        transfer.Transfer(last, "last");
    }
};

// The source graph, in ordinary memory.
struct BlobTestSource
{
    BlobTestRoot root;
    float number = 5.5f;
    double doubles[3] = {6.5, 7.5, 8.5};
    int notCounted = 99;
    BlobTestNested nested[4] = {{1, 1.5f}, {2, 2.5f}, {3, 3.5f}, {4, 4.5f}};
    OffsetPtr<BlobTestNested> pointers[2];
    BlobTestNested pointed[2] = {{10, 10.5f}, {20, 20.5f}};

    BlobTestSource()
    {
        root.first = 1;
        root.vector = BlobTestFloat4{2, 3, 4, 5};
        root.position = Vector3f(6, 7, 8);
        root.number.Set(&number);
        root.doubleCount = 3;
        root.doubles.Set(doubles);
        // A count of 0 wins over a pointer that is set.
        root.emptyCount = 0;
        root.empty.Set(&notCounted);
        root.nestedCount = 4;
        root.nested.Set(nested);
        pointers[0].Set(&pointed[0]);
        pointers[1].Set(&pointed[1]);
        root.pointerCount = 2;
        root.pointers.Set(pointers);
        root.inlined[0] = BlobTestNested{30, 30.5f};
        root.inlined[1] = BlobTestNested{40, 40.5f};
        root.last = 50;
    }
};

void CheckBlobTestRoot(const BlobTestRoot& root, const char* what)
{
    bool same = root.first == 1 && root.vector.x == 2 && root.vector.w == 5 && root.position.x == 6 &&
                root.position.z == 8 && root.nothing.IsNull() && root.number.Get() != nullptr &&
                *root.number.Get() == 5.5f && root.doubleCount == 3 && root.doubles[0] == 6.5 &&
                root.doubles[1] == 7.5 && root.doubles[2] == 8.5 && root.emptyCount == 0 && root.empty.IsNull() &&
                root.nestedCount == 4 && root.pointerCount == 2 && root.inlined[0].a == 30 &&
                root.inlined[1].b == 40.5f && root.last == 50;
    for (int i = 0; same && i < 4; ++i)
        same = root.nested[i].a == i + 1 && root.nested[i].b == i + 1.5f;
    same = same && root.pointers[0]->a == 10 && root.pointers[1]->b == 20.5f;
    CHECK_MSG(same, what);
}

template<class T>
void WriteTestBlob(T& root, dynamic_array<unsigned char, 16>& out, uint32_t flags, int platform, bool reduce = false)
{
    BlobWrite writer(out, flags, platform);
    writer.SetReduceCopy(reduce);
    writer.Transfer(root, "Base");
    CHECK_EQUAL(0u, writer.GetContextDepth());
}

uint32_t ReadBlobU32(const dynamic_array<unsigned char, 16>& blob, size_t at)
{
    uint32_t value;
    memcpy(&value, blob.data() + at, 4);
    return value;
}

struct BlobTestPointerFirst
{
    OffsetPtr<float> p;
    int pad[2];
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(p, "p");
        transfer.Transfer(pad, "pad");
    }
};

struct BlobTestSmall
{
    int a;
    OffsetPtr<float> p;
    int b;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(p, "p");
        transfer.Transfer(b, "b");
    }
};

struct BlobTestRepeats
{
    int seven;
    OffsetPtr<int> again;
    OffsetPtr<double> one;
    OffsetPtr<double> two;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(seven, "seven");
        transfer.Transfer(again, "again");
        transfer.Transfer(one, "one");
        transfer.Transfer(two, "two");
    }
};
} // namespace

UNIT_TEST_SUITE(Blobs)
{
    TEST(BlobWrite_64BitBlobOfEveryKindReadsBackInPlace)
    {
        BlobTestSource source;
        dynamic_array<unsigned char, 16> blob(kMemTest);
        WriteTestBlob(source.root, blob, 0, kBlob64);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(blob.data()) % 16);
        // The 64-bit layout is this player's own structure layout.
        CHECK_EQUAL(sizeof(BlobTestRoot), BlobSize::Of(source.root, true));
        CheckBlobTestRoot(*reinterpret_cast<const BlobTestRoot*>(blob.data()), "written");

        // Relocatable: a copy elsewhere reads the same.
        dynamic_array<unsigned char, 16> moved(kMemTest);
        moved.resize_initialized(blob.size() + 16, 0);
        memcpy(moved.data() + 16, blob.data(), blob.size());
        CheckBlobTestRoot(*reinterpret_cast<const BlobTestRoot*>(moved.data() + 16), "moved");
    }

    TEST(BlobWrite_PlacesTargetsAfterTheStructureDepthFirstAligned)
    {
        BlobTestSource source;
        dynamic_array<unsigned char, 16> blob(kMemTest);
        WriteTestBlob(source.root, blob, 0, kBlob64);
        const BlobTestRoot& root = *reinterpret_cast<const BlobTestRoot*>(blob.data());
        auto offsetOf = [&](const void* p)
        { return static_cast<size_t>(static_cast<const unsigned char*>(p) - blob.data()); };
        // Targets in the order of the pointer members, each aligned.
        const size_t number = offsetOf(root.number.Get());
        const size_t doubles = offsetOf(root.doubles.Get());
        const size_t nested = offsetOf(root.nested.Get());
        const size_t pointers = offsetOf(root.pointers.Get());
        const size_t first = offsetOf(root.pointers[0].Get());
        const size_t second = offsetOf(root.pointers[1].Get());
        CHECK_EQUAL(sizeof(BlobTestRoot), number);
        CHECK_EQUAL((number + 4 + 7) / 8 * 8, doubles);
        CHECK_EQUAL(doubles + 24, nested);
        CHECK_EQUAL(nested + 4 * sizeof(BlobTestNested), pointers);
        CHECK_EQUAL(pointers + 16, first);
        CHECK_EQUAL(first + sizeof(BlobTestNested), second);
        CHECK_EQUAL(second + sizeof(BlobTestNested), blob.size());
        // Gaps are zeros: the 4 bytes between the float and the doubles.
        CHECK_EQUAL(0u, ReadBlobU32(blob, number + 4));
    }

    PARAMETRIC_TEST_SOURCE(BlobWrite_PointerWidthFollowsThePlatform, (int, uint32_t))
    {
        for (int platform : {-2, 0, 13, 19, 24, 25, 26})
            testCase.WithName(core::string(std::to_string(platform).c_str()))
                .WithValues(platform, IsBuildTarget64BitBlob(platform) ? 8u : 4u);
    }
    PARAMETRIC_TEST(BlobWrite_PointerWidthFollowsThePlatform, (int platform, uint32_t pointerSize))
    {
        CHECK_EQUAL(platform == 19 || platform == 24 || platform == 25, pointerSize == 8);
        BlobTestSmall small;
        float target = 1.25f;
        small.a = 3;
        small.p.Set(&target);
        small.b = 4;
        dynamic_array<unsigned char, 16> blob(kMemTest);
        WriteTestBlob(small, blob, 0, platform);
        // a, the pointer (aligned to 4 in both widths), b, then the float.
        const size_t size = 4 + pointerSize + 4;
        CHECK_EQUAL(size + 4, blob.size());
        CHECK_EQUAL(3u, ReadBlobU32(blob, 0));
        CHECK_EQUAL(static_cast<uint32_t>(size - 4), ReadBlobU32(blob, 4));
        if (pointerSize == 8)
            CHECK_EQUAL(0u, ReadBlobU32(blob, 8));
        CHECK_EQUAL(4u, ReadBlobU32(blob, 4 + pointerSize));
        float read;
        memcpy(&read, blob.data() + size, 4);
        CHECK_EQUAL(1.25f, read);
        BlobTestRoot root;
        // Six pointers of 8 or 4 bytes; the vector keeps the size a multiple
        // of 16.
        CHECK_EQUAL(128u, sizeof(BlobTestRoot));
        CHECK_EQUAL(pointerSize == 8 ? 128u : 112u, BlobSize::Of(root, pointerSize == 8));
    }

    TEST(BlobWrite_SwappedBlobsReverseEachValue)
    {
        BlobTestSmall small;
        float target = 1.0f;
        small.a = 1;
        small.p.Set(&target);
        small.b = 0x01020304;
        dynamic_array<unsigned char, 16> blob(kMemTest);
        WriteTestBlob(small, blob, kTransferSwapEndian, kBlobNative32);
        const unsigned char expected32[] = {0, 0, 0, 1, 0, 0, 0, 8, 1, 2, 3, 4, 0x3F, 0x80, 0, 0};
        CHECK_EQUAL(sizeof(expected32), blob.size());
        CHECK_ARRAY_EQUAL(expected32, blob.data(), static_cast<int>(sizeof(expected32)));

        BlobTestPointerFirst first;
        first.p.Set(&target);
        first.pad[0] = first.pad[1] = 0;
        dynamic_array<unsigned char, 16> wide(kMemTest);
        WriteTestBlob(first, wide, kTransferSwapEndian, kBlob64);
        const unsigned char expected64[] = {0, 0, 0, 0, 0, 0, 0, 0x10};
        CHECK_ARRAY_EQUAL(expected64, wide.data(), 8);
        CHECK_EQUAL(20u, wide.size());
    }

    TEST(BlobWrite_ReduceCopyFoldsRepeatedTargetsOntoEarlierEqualBytes)
    {
        int seven = 7;
        double number = 2.5;
        double same = 2.5;
        BlobTestRepeats repeats;
        repeats.seven = 7;
        repeats.again.Set(&seven);
        repeats.one.Set(&number);
        repeats.two.Set(&same);
        dynamic_array<unsigned char, 16> plain(kMemTest), folded(kMemTest);
        WriteTestBlob(repeats, plain, 0, kBlob64);
        WriteTestBlob(repeats, folded, 0, kBlob64, true);
        // Root 28 (rounded to 4) + int 4 + double at 32 + double at 40.
        CHECK_EQUAL(48u, plain.size());
        // The int folds onto "seven" at offset 0 (backwards), the second
        // double onto the first; only the first double stays, at 32 after a
        // zero gap.
        CHECK_EQUAL(40u, folded.size());
        const BlobTestRepeats& read = *reinterpret_cast<const BlobTestRepeats*>(folded.data());
        CHECK(read.again.Get() == &read.seven);
        CHECK(read.again.GetOffset() < 0);
        CHECK_EQUAL(7, *read.again.Get());
        CHECK_EQUAL(2.5, *read.one.Get());
        CHECK(read.two.Get() == read.one.Get());

        BlobTestSource source;
        dynamic_array<unsigned char, 16> whole(kMemTest), wholeFolded(kMemTest);
        source.pointed[1] = source.pointed[0];
        WriteTestBlob(source.root, whole, 0, kBlob64);
        WriteTestBlob(source.root, wholeFolded, 0, kBlob64, true);
        CHECK(wholeFolded.size() < whole.size());
    }

    TEST(OffsetPtr_ResolvesAnyTargetAddressModuloTheAddressWidth)
    {
        OffsetPtr<int> pointer;
        CHECK(pointer.IsNull() && pointer.Get() == nullptr);
        int* far = reinterpret_cast<int*>(~uintptr_t(0) - 4);
        pointer.Set(far);
        CHECK(pointer.Get() == far);
        int below = 0;
        pointer.Set(&below);
        CHECK(pointer.Get() == &below);
        pointer.Set(nullptr);
        CHECK(pointer.IsNull());
    }

    TEST(BlobBuilder_SingleValuesAndStringsResolveInTheCopiedBlob)
    {
        {
            BlobBuilder builder(kMemTest, 32768);
            *static_cast<int*>(builder.Allocate(4, 4)) = 0x12345678;
            dynamic_array<unsigned char> blob(kMemTest);
            builder.CreateBlob(blob);
            CHECK_EQUAL(4u, blob.size());
            CHECK_EQUAL(0x12345678u, *reinterpret_cast<const uint32_t*>(blob.data()));
        }
        {
            BlobBuilder builder(kMemTest, 32768);
            BlobString* text = static_cast<BlobString*>(builder.Allocate(sizeof(BlobString), 4));
            CopyConstructBlobString(builder, "Hello", *text);
            BlobString* copy = CreateBlobFromBuilder<BlobString>(builder, kMemTest);
            CHECK_EQUAL(4, copy->m_Text.m_Offset);
            CHECK_EQUAL(std::string("Hello"), std::string(copy->c_str()));
            free_alloc_internal(copy, kMemTest);
        }
        {
            BlobBuilder builder(kMemTest, 32768);
            BlobArray<BlobString>* array = static_cast<BlobArray<BlobString>*>(builder.Allocate(8, 4));
            BlobString* strings = builder.AllocateArray(*array, 3);
            const char* const texts[] = {"", "2", "3"};
            for (int i = 0; i < 3; ++i)
                CopyConstructBlobString(builder, texts[i], strings[i]);
            dynamic_array<unsigned char> blob(kMemTest);
            builder.CreateBlob(blob);
            const BlobArray<BlobString>& read = *reinterpret_cast<const BlobArray<BlobString>*>(blob.data());
            CHECK_EQUAL(3u, read.size());
            CHECK(read[0].m_Text.m_Offset != 0);
            for (int i = 0; i < 3; ++i)
                CHECK_EQUAL(std::string(texts[i]), std::string(read[i].c_str()));
        }
    }

    TEST(BlobBuilder_PagesKeepBlobOffsetsAlignedAndContiguous)
    {
        {
            // A large allocation bypasses the first page, which adds nothing.
            BlobBuilder builder(kMemTest, 8);
            unsigned char* bytes = static_cast<unsigned char*>(builder.Allocate(256, 1));
            for (int i = 0; i < 256; ++i)
                bytes[i] = static_cast<unsigned char>(i);
            dynamic_array<unsigned char> blob(kMemTest);
            builder.CreateBlob(blob);
            CHECK_EQUAL(256u, blob.size());
            for (int i = 0; i < 256; ++i)
                CHECK_EQUAL(i, blob[i]);
        }
        {
            BlobBuilder builder(kMemTest, 64);
            BlobOffsetPtr<int>* pointer = static_cast<BlobOffsetPtr<int>*>(builder.Allocate(4, 4));
            int* value = static_cast<int*>(builder.Allocate(4, 64));
            builder.SetOffsetPtr(*pointer, value);
            CHECK_EQUAL(64u, builder.PtrToOffset(value));
            CHECK_EQUAL(68u, builder.CountBlobSize());
            CHECK_EQUAL(0, pointer->m_Offset % 64);
        }
        {
            BlobBuilder builder(kMemTest, 64);
            BlobOffsetPtr<int>* pointers = static_cast<BlobOffsetPtr<int>*>(builder.Allocate(8, 4));
            builder.Allocate(96, 1);
            CHECK_EQUAL(2u, builder.GetPageCount());
            CHECK_EQUAL(8u, builder.GetPage(1).blobOffset);
            CHECK_EQUAL(128u, builder.GetPage(1).size);
            int* last = static_cast<int*>(builder.Allocate(4, 64));
            CHECK_EQUAL(2u, builder.GetPageCount());
            CHECK_EQUAL(128u, builder.PtrToOffset(last));
            builder.SetOffsetPtr(pointers[1], last);
            CHECK_EQUAL(124, pointers[1].m_Offset);
            CHECK_EQUAL(0u, builder.CountUsedSize(-1));
            CHECK_EQUAL(builder.CountBlobSize(), builder.CountUsedSize(static_cast<int>(builder.GetPageCount()) - 1));
            CHECK_EQUAL(0u, builder.PtrToOffset(&pointers[-100]));
        }
        {
            // Exactly filling a page opens the next one.
            BlobBuilder builder(kMemTest, 16);
            builder.Allocate(8, 4);
            builder.Allocate(8, 4);
            CHECK_EQUAL(2u, builder.GetPageCount());
            CHECK_EQUAL(16u, builder.CountBlobSize());
        }
    }

    TEST(BlobBuilder_PointersBackwardsHoldNegativeOffsets)
    {
        BlobBuilder builder(kMemTest, 256);
        float* value = static_cast<float*>(builder.Allocate(4, 4));
        *value = 3.5f;
        BlobOffsetPtr<float>* back = static_cast<BlobOffsetPtr<float>*>(builder.Allocate(4, 4));
        builder.SetOffsetPtr(*back, value);
        CHECK_EQUAL(-4, back->m_Offset);
        dynamic_array<unsigned char> blob(kMemTest);
        builder.CreateBlob(blob);
        CHECK_EQUAL(3.5f, *reinterpret_cast<const BlobOffsetPtr<float>*>(blob.data() + 4)->Get());
    }
}
