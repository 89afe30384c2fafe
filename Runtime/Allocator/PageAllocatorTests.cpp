#include <cstdint>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/KavexDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char* const kLimitError = "TestQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB";

uintptr_t PageTestAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Pages under a label of their own, served by a private heap once the
// manager routes labels and by its fallback heap before.
struct PageFixture
{
    PageFixture() : heap("TestPages"), label(GetMemoryManager().AddCustomAllocator(&heap)), source("TestQueue", label)
    {
    }
    ~PageFixture()
    {
        source.Clear();
        GetMemoryManager().RemoveCustomAllocator(label);
    }
    BaseAllocator& ServingAllocator()
    {
        MemoryManager& manager = GetMemoryManager();
        return manager.IsInitialized() ? heap : *manager.GetFallbackAllocator();
    }

    KavexDefaultAllocator<LowLevelAllocator> heap;
    MemLabelId label;
    AtomicPageAllocator source;
};
} // namespace

UNIT_TEST_SUITE(PageAllocator)
{
    TEST_FIXTURE(PageFixture, PerThreadPages_AreCarvedBackToBack)
    {
        PerThreadPageAllocator pages(source);
        CHECK_EQUAL(32768u, pages.GetPageSize());
        CHECK_EQUAL(0u, pages.GetUsedSize());
        CHECK_EQUAL(1, source.GetPageCount());
        const char* first = pages.GetCurrentPage();
        CHECK_EQUAL(0u, PageTestAddress(first) % 64);

        char* a = static_cast<char*>(pages.Allocate(100));
        char* b = static_cast<char*>(pages.Allocate(28));
        CHECK_EQUAL(PageTestAddress(first), PageTestAddress(a));
        CHECK_EQUAL(PageTestAddress(a + 100), PageTestAddress(b));
        CHECK(pages.Allocate(32768 - 128) != nullptr);
        CHECK_EQUAL(1, source.GetPageCount());

        // One byte more than is left starts a page of the default size.
        char* c = static_cast<char*>(pages.Allocate(1));
        CHECK_EQUAL(2, source.GetPageCount());
        CHECK_EQUAL(PageTestAddress(pages.GetCurrentPage()), PageTestAddress(c));
        CHECK_EQUAL(32768u, pages.GetPageSize());

        // A larger request gets a page of exactly its size.
        char* d = static_cast<char*>(pages.Allocate(40000));
        CHECK_EQUAL(40000u, pages.GetPageSize());
        CHECK_EQUAL(40000u, pages.GetUsedSize());
        CHECK_EQUAL(PageTestAddress(pages.GetCurrentPage()), PageTestAddress(d));
        CHECK_EQUAL(3, source.GetPageCount());

        source.Clear();
        CHECK_EQUAL(0, source.GetPageCount());
        pages.Initialize(source);
        CHECK_EQUAL(1, source.GetPageCount());
    }

    TEST_FIXTURE(PageFixture, PageLimit_RefusesFurtherPagesWithNullAndClearFreesTheRecordedOnes)
    {
        PerThreadPageAllocator pages;
        for (int i = 0; i < AtomicPageAllocator::kMaxPages - 1; ++i)
            CHECK_NOT_NULL(source.AllocatePage(64));
        pages.Initialize(source);
        CHECK_NOT_NULL(pages.Allocate(16));
        CHECK_EQUAL(8192, source.GetPageCount());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kLimitError);
        CHECK_NULL(source.AllocatePage(64));
        CHECK_EQUAL(8193, source.GetPageCount());

        // The cursor that needs a page at the limit hands out null, and
        // keeps doing so rather than addresses past a null page.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kLimitError);
        CHECK_NULL(pages.Allocate(32768));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kLimitError);
        CHECK_NULL(pages.Allocate(16));
        CHECK_EQUAL(0u, pages.GetPageSize());

        const int blocksBefore = ServingAllocator().GetNumberOfAllocations();
        source.Clear();
        CHECK_EQUAL(8192, blocksBefore - ServingAllocator().GetNumberOfAllocations());
        CHECK_EQUAL(0, source.GetPageCount());
    }

    TEST_FIXTURE(PageFixture, RefusedPage_IsRetriedByTheNextRequest)
    {
        PerThreadPageAllocator pages(source);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Overflow in memory allocator.");
        CHECK_NULL(pages.Allocate(size_t(1) << 40));
        CHECK_EQUAL(0u, pages.GetPageSize());
        char* p = static_cast<char*>(pages.Allocate(16));
        CHECK_NOT_NULL(p);
        CHECK_EQUAL(PageTestAddress(pages.GetCurrentPage()), PageTestAddress(p));
        CHECK_EQUAL(32768u, pages.GetPageSize());
    }
}
