#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// The interface of every allocator the memory manager routes labels to, with
// the common counters. Counters are sizes, so they take the width of size_t.
class BaseAllocator
{
public:
    typedef void (*WalkAllocationsCallback)(const void* p, size_t size, void* const* frames, size_t frameCount);

    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* p, size_t size, int align) = 0;
    virtual void Deallocate(void* p) = 0;
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) const = 0;
    virtual size_t GetPtrSize(const void* p) const = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual size_t GetAllocatedMemorySize() const { return ReadCounter(m_TotalRequestedBytes); }
    virtual size_t GetReservedMemorySize() const { return ReadCounter(m_TotalReservedBytes); }
    virtual size_t GetPeakAllocatedMemorySize() const { return ReadCounter(m_PeakRequestedBytes); }
    virtual size_t GetBookKeepingMemorySize() const { return ReadCounter(m_BookKeepingMemoryUsage); }
    virtual int GetNumberOfAllocations() const { return ReadCounter(m_NumAllocations); }
    virtual void GetFreeBlockCount(int*, int) {}
    virtual void GetUsedBlockCount(int*, int) {}
    virtual void ThreadInitialize(BaseAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool) {}
    virtual ProfilerAllocationHeader* GetProfilerHeader(const void* p) const = 0;
    virtual size_t GetRequestedPtrSize(const void* p) const = 0;
    virtual bool ValidateIntegrity(const void*) const { return true; }
    virtual void WalkAllocations(WalkAllocationsCallback) const {}
    virtual bool IsDelayedRelease() const { return false; }
    virtual bool CanStompMemoryOnAlloc() const { return true; }

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

    // The standard WalkAllocations callback: logs each block with its stack.
    static void LogAllocationInfo(const void* p, size_t size, void* const* frames, size_t frameCount);

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

protected:
    // The counters have one writer at a time (an allocator changes them under
    // its own lock) and are read from any thread without it: each is read and
    // written whole, never torn.
    template<typename T>
    static T ReadCounter(const T& counter)
    {
        return atomic_load_explicit(&counter, Kavex::memory_order_relaxed);
    }
    template<typename T>
    static void StoreCounter(T& counter, T value)
    {
        atomic_store_explicit(&counter, value, Kavex::memory_order_relaxed);
    }
    template<typename T, typename D>
    static void AddToCounter(T& counter, D delta)
    {
        StoreCounter(counter, static_cast<T>(counter + static_cast<T>(delta)));
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    int m_NumAllocations;
    size_t m_TotalRequestedBytes;
    size_t m_TotalReservedBytes;
    size_t m_PeakRequestedBytes;
    size_t m_BookKeepingMemoryUsage;
};

// printf-style formatting into a caller's buffer; returns the length the
// whole text needs.
int FormatBuffer(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
