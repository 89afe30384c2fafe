#include "Runtime/Allocator/PageAllocator.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
const char* const kPageSource = "Runtime/Allocator/PageAllocator";
} // namespace

AtomicPageAllocator::AtomicPageAllocator(const char* name, const MemLabelId& label)
    : m_Label(label), m_Name(name), m_PageCount(0)
{
}

AtomicPageAllocator::~AtomicPageAllocator()
{
    Clear();
}

void* AtomicPageAllocator::AllocatePage(size_t size)
{
    const int index = atomic_fetch_add_explicit(&m_PageCount, 1, Kavex::memory_order_seq_cst);
    if (index < kMaxPages)
    {
        void* page = malloc_internal(size, 64, m_Label, kAllocateOptionNone, kPageSource, __LINE__);
        m_Pages[index] = page;
        return page;
    }

    // The limit is a page count; the text gives it in bytes of default pages
    // (268,435,456 bytes).
    char message[256];
    snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
             "256.0 MB");
    DebugStringToFile(message, 0, kPageSource, __LINE__, kLogFlagError);
    return nullptr;
}

void AtomicPageAllocator::Clear()
{
    const int count = std::min(GetPageCount(), int(kMaxPages));
    for (int i = 0; i < count; ++i)
        free_alloc_internal(m_Pages[i], m_Label);
    atomic_store_explicit(&m_PageCount, 0, Kavex::memory_order_seq_cst);
}

PerThreadPageAllocator::PerThreadPageAllocator() : m_CurrentPage(nullptr), m_Used(0), m_PageSize(0), m_Source(nullptr)
{
}

PerThreadPageAllocator::PerThreadPageAllocator(AtomicPageAllocator& source)
    : m_CurrentPage(nullptr), m_Used(0), m_PageSize(0), m_Source(nullptr)
{
    Initialize(source);
}

void PerThreadPageAllocator::Initialize(AtomicPageAllocator& source)
{
    m_Source = &source;
    AcquireNewPage(AtomicPageAllocator::kDefaultPageSize);
}

void PerThreadPageAllocator::AcquireNewPage(size_t size)
{
    AssertMsg(m_Source != nullptr, "a page cursor used before Initialize gave it a page source");
    m_Used = 0;
    m_CurrentPage = static_cast<char*>(m_Source->AllocatePage(size));
    // Without a page nothing fits, so the next request asks for a page
    // again instead of handing out addresses past null.
    m_PageSize = m_CurrentPage != nullptr ? size : 0;
}

void* PerThreadPageAllocator::Allocate(size_t size)
{
    if (m_Used + size > m_PageSize)
        AcquireNewPage(std::max(size, size_t(AtomicPageAllocator::kDefaultPageSize)));
    if (m_CurrentPage == nullptr)
        return nullptr;
    char* result = m_CurrentPage + m_Used;
    m_Used += size;
    return result;
}
