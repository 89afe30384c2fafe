#pragma once

#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// An allocator over plain system blocks, each with the allocation header in
// front. Every live block address is recorded in a sparse page table of bits
// at 16-byte resolution, so Contains is exact without walking anything. The
// table covers 48-bit addresses: two levels of 256 entries over bits 40..47
// and 32..39 sit above the levels over the low 32 bits.
template<class LLAllocator>
class KavexDefaultAllocator : public BaseAllocator
{
public:
    explicit KavexDefaultAllocator(const char* name);
    ~KavexDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;
    size_t GetRequestedPtrSize(const void* p) const override;
    bool ValidateIntegrity(const void*) const override { return true; }

    static size_t GetOverheadSize(const void*) { return kOverheadSize; }
    void* AddHeaderAndFooter(void* raw, size_t size, int align) const;
    void RegisterAllocation(const void* p);
    void RegisterDeallocation(const void* p);

    // Header plus the largest padding at the default alignment of 16.
    static constexpr size_t kOverheadSize = 27;

private:
    enum RequestType
    {
        kRegister = 0,
        kUnregister = 1
    };
    enum
    {
        kLevelCount = 6
    };

    struct PageAllocationElement
    {
        uint32_t m_HighBits;
        void* m_Root;
    };

    void AllocationPage(const void* p, RequestType request);

    PageAllocationElement m_PageAllocationList[5];
    mutable Mutex m_Mutex;
};
