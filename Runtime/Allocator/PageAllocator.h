#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// Hands out whole pages under one label to any number of threads at once
// and frees all of them together. Between two clears at most kMaxPages
// pages are handed out; later requests are refused with an error and get
// null.
class AtomicPageAllocator
{
public:
    enum
    {
        kMaxPages = 8192,
        kDefaultPageSize = 32 * 1024
    };

    AtomicPageAllocator(const char* name, const MemLabelId& label);
    ~AtomicPageAllocator();

    // A 64-byte aligned page, or null at the page limit or out of memory.
    void* AllocatePage(size_t size);
    // Frees every page; must not overlap page requests.
    void Clear();

    // Page requests since the last clear, refused ones included.
    int GetPageCount() const { return atomic_load_explicit(&m_PageCount, Kavex::memory_order_seq_cst); }
    const MemLabelId& GetLabel() const { return m_Label; }

    AtomicPageAllocator(const AtomicPageAllocator&) = delete;
    AtomicPageAllocator& operator=(const AtomicPageAllocator&) = delete;

private:
    MemLabelId m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    int m_PageCount;
};

// A cursor that one thread or job uses to carve pieces out of pages taken
// from an AtomicPageAllocator. There is no free: the pieces live until the
// page source is cleared. No alignment is applied; pages are 64-byte
// aligned and callers request multiples of the alignment they need.
class PerThreadPageAllocator
{
public:
    PerThreadPageAllocator();
    explicit PerThreadPageAllocator(AtomicPageAllocator& source);

    void Initialize(AtomicPageAllocator& source);
    // The rest of the current page is abandoned.
    void AcquireNewPage(size_t size);
    // size bytes of the current page, or of a new one when they do not fit;
    // null when the page source refuses a page.
    void* Allocate(size_t size);

    const char* GetCurrentPage() const { return m_CurrentPage; }
    size_t GetUsedSize() const { return m_Used; }
    size_t GetPageSize() const { return m_PageSize; }

private:
    char* m_CurrentPage;
    size_t m_Used;
    size_t m_PageSize;
    AtomicPageAllocator* m_Source;
};
