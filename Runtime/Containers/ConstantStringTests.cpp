#include "Runtime/Containers/ConstantString.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonString.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

using namespace Kavex::CommonString;

namespace
{
// Makes sure the process-wide table exists for the test, and removes it
// again when the test made it.
struct CommonStringTableFixture
{
    CommonStringTableFixture() : createdTable(GetCommonStringTablePtr() == nullptr)
    {
        if (createdTable)
            CommonStringTable::StaticInitialize(nullptr);
    }
    ~CommonStringTableFixture()
    {
        if (createdTable)
            CommonStringTable::StaticCleanup(nullptr);
    }

    // Bytes held under the label. Until the memory manager has set up its
    // allocators it serves every label from its fallback heap and keeps no
    // per-label figures; the fallback heap's total then stands in for them,
    // which is exact only for the return to an earlier value.
    static bool HasLabelStatistics() { return GetMemoryManager().IsInitialized(); }
    static size_t Allocated(const MemLabelId& label)
    {
        MemoryManager& manager = GetMemoryManager();
        if (HasLabelStatistics())
            return manager.GetAllocatedMemory(label);
        return manager.GetFallbackAllocator()->GetAllocatedMemorySize();
    }

    // The heap block of a text starts 8 bytes before its first character.
    static size_t BlockSize(const char* text)
    {
        const void* block = text - 8;
        return GetMemoryManager().GetAllocatorContainingPtr(block)->GetRequestedPtrSize(block);
    }

    void CheckGrewByOneBlock(const MemLabelId& label, size_t before, size_t blockSize)
    {
        if (HasLabelStatistics())
            CHECK_EQUAL(before + blockSize, Allocated(label));
        else
            CHECK(Allocated(label) >= before + blockSize);
    }

    bool createdTable;
};

// A text the compiler cannot fold into a literal, so that it is certainly
// not the buffer's copy.
std::string HeapCopy(const char* text)
{
    return std::string(text);
}

// Hands a reader a stored text, or records what a writer passes.
struct FakeStringTransfer
{
    core::string stored;
    bool reading;

    template<class T>
    void Transfer(T& data, const char*)
    {
        if (reading)
            data = stored;
        else
            stored = data;
    }
};
} // namespace

UNIT_TEST_SUITE(ConstantStringTests)
{
    TEST(CommonStringBuffer_KeepsItsFileFormatOffsets)
    {
        struct Anchor
        {
            const char* pointer;
            size_t offset;
            const char* text;
        };
        const Anchor anchors[] = {
            {gLiteral_AABB, 0, "AABB"},
            {gLiteral_AnimationClip, 5, "AnimationClip"},
            {gLiteral_m_Name, 427, "m_Name"},
            {gLiteral_PPtr_Component, 548, "PPtr<Component>"},
            {gLiteral_Generic_Mono, 183, "Generic Mono"},
            {gLiteral_long_long, 231, "long long"},
            {gLiteral_unsigned_long_long, 947, "unsigned long long"},
            {gLiteral_TypePtr, 1051, "Type*"},
            {gLiteralEmpty, 1057, ""},
        };
        for (const Anchor& anchor : anchors)
        {
            CHECK_EQUAL(anchor.offset, static_cast<size_t>(anchor.pointer - BufferBegin));
            CHECK_EQUAL(core::string(anchor.text), core::string(anchor.pointer));
        }
        CHECK_EQUAL(1058, BufferEnd - BufferBegin);
    }

    TEST(CommonStringBuffer_HoldsExactlyTheFormatBytes)
    {
        // FNV-1a over all 1058 bytes of the format, terminators included.
        uint32_t hash = 2166136261u;
        for (const char* p = BufferBegin; p < BufferEnd; ++p)
        {
            hash ^= static_cast<unsigned char>(*p);
            hash *= 16777619u;
        }
        CHECK_EQUAL(0x83fe3405u, hash);

        int strings = 0;
        const char* last = nullptr;
        for (const char* p = BufferBegin; p < BufferEnd; p += strlen(p) + 1)
        {
            last = p;
            ++strings;
        }
        CHECK_EQUAL(102, strings);
        CHECK(last == gLiteralEmpty);
    }

    TEST(Hash_IsFnv1aOverUnsignedBytes)
    {
        struct Case
        {
            const char* text;
            uint32_t hash;
        };
        const Case cases[] = {
            {"", 0x811C9DC5u},
            {"a", 0xE40C292Cu},
            {"foobar", 0xBF9CF968u},
            {"\xff", 0x7A0B824Eu},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.hash, CommonStringTable::Hash(c.text));
    }

    TEST_FIXTURE(CommonStringTableFixture, Table_HoldsEveryStringOnceInShrunkBuckets)
    {
        const CommonStringTable& table = GetCommonStringTable();
        CHECK_EQUAL(kMemStringId, table.GetMemoryLabel().identifier);
        size_t entries = 0;
        for (int bucket = 0; bucket < CommonStringTable::kBucketCount; ++bucket)
        {
            CHECK_EQUAL(table.GetBucketSize(bucket), table.GetBucketCapacity(bucket));
            const char* previous = nullptr;
            for (size_t i = 0; i < table.GetBucketSize(bucket); ++i)
            {
                const CommonStringTable::Entry& entry = table.GetBucketEntry(bucket, i);
                CHECK_EQUAL(CommonStringTable::Hash(entry.text), entry.hash);
                CHECK_EQUAL(static_cast<uint32_t>(bucket), entry.hash % CommonStringTable::kBucketCount);
                // Insertion order is buffer order.
                CHECK(previous == nullptr || previous < entry.text);
                previous = entry.text;
            }
            entries += table.GetBucketSize(bucket);
        }
        CHECK_EQUAL(102u, entries);
    }

    TEST_FIXTURE(CommonStringTableFixture, FindCommonString_FindsTheBuffersCopyOfEveryString)
    {
        const CommonStringTable& table = GetCommonStringTable();
        for (const char* p = BufferBegin; p < BufferEnd; p += strlen(p) + 1)
        {
            const std::string copy = HeapCopy(p);
            CHECK(table.FindCommonString(copy.c_str()) == p);
        }
    }

    TEST_FIXTURE(CommonStringTableFixture, FindCommonString_EdgeCases)
    {
        const CommonStringTable& table = GetCommonStringTable();
        const std::string name = HeapCopy("m_Name");
        const std::string upper = HeapCopy("M_Name");
        const std::string prefix = HeapCopy("m_Nam");
        const std::string empty = HeapCopy("");
        CHECK(table.FindCommonString(name.c_str()) == BufferBegin + 427);
        CHECK_NULL(table.FindCommonString(upper.c_str()));
        CHECK_NULL(table.FindCommonString(prefix.c_str()));
        CHECK(table.FindCommonString(empty.c_str()) == gLiteralEmpty);
        CHECK_NULL(table.FindCommonString(nullptr));
        // Any pointer into the buffer is built in, also one mid-string.
        CHECK(table.FindCommonString(BufferBegin + 1) == BufferBegin + 1);
    }

    TEST_FIXTURE(CommonStringTableFixture, AssignCommonString_HoldsTheBufferWithoutAllocating)
    {
        const size_t before = Allocated(kMemString);
        const std::string copy = HeapCopy("PPtr<Component>");
        ConstantString a;
        a = copy.c_str();
        CHECK(a.c_str() == gLiteral_PPtr_Component);
        ConstantString b;
        b.assign(gLiteral_m_Name + 2, kMemDefault);
        CHECK(b.c_str() == gLiteral_m_Name + 2);
        ConstantString c(a);
        CHECK(c.c_str() == gLiteral_PPtr_Component);
        CHECK_EQUAL(before, Allocated(kMemString));
    }

    TEST(DefaultConstructed_HoldsTheBuiltInEmptyString_AndCleanupHoldsNull)
    {
        ConstantString s;
        CHECK(s.c_str() == gLiteralEmpty);
        s.cleanup();
        CHECK_NULL(s.c_str());
        s.create_empty();
        CHECK(s.c_str() == gLiteralEmpty);
        s.assign(nullptr, kMemString);
        CHECK(s.c_str() == gLiteralEmpty);
    }

    TEST_FIXTURE(CommonStringTableFixture, HeapText_IsSharedByCopies_AndFreedByTheLastHolder)
    {
        const size_t before = Allocated(kMemString);
        ConstantString first;
        first = "MyConstantString";
        CHECK_EQUAL(strlen("MyConstantString") + 9, BlockSize(first.c_str()));
        CHECK_EQUAL(0u, (reinterpret_cast<uintptr_t>(first.c_str()) - 8) % 16);
        CheckGrewByOneBlock(kMemString, before, 25);
        const size_t withText = Allocated(kMemString);

        ConstantString copy(first);
        CHECK(copy.c_str() == first.c_str());
        ConstantString assigned;
        assigned = copy;
        CHECK(assigned.c_str() == first.c_str());
        CHECK_EQUAL(withText, Allocated(kMemString));

        copy.cleanup();
        assigned.create_empty();
        CHECK_EQUAL(0, strcmp("MyConstantString", first.c_str()));
        CHECK_EQUAL(withText, Allocated(kMemString));
        first.cleanup();
        CHECK_EQUAL(before, Allocated(kMemString));
    }

    TEST_FIXTURE(CommonStringTableFixture, HeapText_IsChargedToTheLabelItWasAssignedUnder)
    {
        const MemLabelId labels[] = {kMemString, kMemDefault, kMemTest};
        for (const MemLabelId& label : labels)
        {
            const size_t before = Allocated(label);
            const size_t stringBefore = Allocated(kMemString);
            {
                ConstantString s;
                s.assign("not a common name", label);
                CHECK_EQUAL(strlen("not a common name") + 9, BlockSize(s.c_str()));
                CheckGrewByOneBlock(label, before, strlen("not a common name") + 9);
                if (HasLabelStatistics() && label.identifier != kMemStringId)
                    CHECK_EQUAL(stringBefore, Allocated(kMemString));
            }
            CHECK_EQUAL(before, Allocated(label));
        }
    }

    TEST_FIXTURE(CommonStringTableFixture, AssignFromItsOwnText_KeepsTheText)
    {
        const size_t before = Allocated(kMemString);
        ConstantString s;
        s = "MyConstantString";
        s = s.c_str();
        CHECK_EQUAL(core::string("MyConstantString"), core::string(s.c_str()));
        s = s.c_str() + 2;
        CHECK_EQUAL(core::string("ConstantString"), core::string(s.c_str()));
        const ConstantString& self = s;
        s = self;
        CHECK_EQUAL(core::string("ConstantString"), core::string(s.c_str()));
        s.cleanup();
        CHECK_EQUAL(before, Allocated(kMemString));
    }

    TEST_FIXTURE(CommonStringTableFixture, CopiesOnManyThreads_FreeTheSharedTextExactlyOnce)
    {
        const size_t before = Allocated(kMemString);
        {
            ConstantString shared;
            shared = "shared between threads";
            RunOnThreads(4,
                         [&](unsigned)
                         {
                             for (int i = 0; i < 20000; ++i)
                             {
                                 ConstantString copy(shared);
                                 ConstantString other;
                                 other = copy;
                             }
                         });
            CHECK_EQUAL(core::string("shared between threads"), core::string(shared.c_str()));
            CheckGrewByOneBlock(kMemString, before, strlen("shared between threads") + 9);
        }
        CHECK_EQUAL(before, Allocated(kMemString));
    }

    TEST_FIXTURE(CommonStringTableFixture, Ordering_IsBytewise)
    {
        std::map<ConstantString, int, std::less<ConstantString>> sorted;
        const char* texts[] = {"m_Name", "b", "B", "MyConstantString", ""};
        for (int i = 0; i < 5; ++i)
        {
            ConstantString key;
            key = texts[i];
            sorted[key] = i;
        }
        const char* expected[] = {"", "B", "MyConstantString", "b", "m_Name"};
        int index = 0;
        for (const auto& item : sorted)
            CHECK_EQUAL(core::string(expected[index++]), core::string(item.first.c_str()));
    }

    TEST_FIXTURE(CommonStringTableFixture, Transfer_ReaderAssignsWhatItRead_WriterLeavesTheText)
    {
        ConstantString s;
        s = "MyConstantString";
        const char* held = s.c_str();

        FakeStringTransfer writer{core::string(), false};
        s.Transfer(writer);
        CHECK_EQUAL(core::string("MyConstantString"), writer.stored);
        CHECK(s.c_str() == held);

        FakeStringTransfer reader{core::string("m_Name"), true};
        s.Transfer(reader);
        CHECK(s.c_str() == gLiteral_m_Name);
    }
}
