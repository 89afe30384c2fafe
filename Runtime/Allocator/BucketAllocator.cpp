#include "Runtime/Allocator/BucketAllocator.h"

#include <climits>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
// Index of the highest set bit of each nibble value (0 for 0).
const int gHighestBitLut[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

int HighestBit(uint32_t value)
{
    int base = 0;
    int result = 0;
    while (value != 0)
    {
        if ((value & 15u) != 0)
            result = base + gHighestBitLut[value & 15u];
        value >>= 4;
        base += 4;
    }
    return result;
}

// A free block's first word is its free-list link, and a thread whose view
// of the free list is stale may still read that link while the block's new
// owner writes the header over it. Storing the first 8 bytes of the header
// as one atomic word keeps that benign race defined. The caller's own bytes
// start 12 or more bytes into the block and never overlap the link.
void* WriteBlockHeader(void* blockStart, size_t size, int align)
{
    const size_t padding = AllocationHeader::GetRequiredPadding(blockStart, static_cast<size_t>(align));
    uint64_t* head = static_cast<uint64_t*>(blockStart);
    uint64_t word;
    if (padding != 0)
    {
        // Blocks are 16-byte aligned: the padding is exactly the 4 bytes that
        // hold its own length.
        const uint32_t sizeWord = static_cast<uint32_t>(size << 1) | 1u;
        word = static_cast<uint64_t>(padding) | (static_cast<uint64_t>(sizeWord) << 32);
    }
    else
    {
        // The upper half belongs to the profiler header; keep it.
        const uint32_t sizeWord = static_cast<uint32_t>(size << 1);
        word = (atomic_load_explicit(head, Kavex::memory_order_relaxed) & 0xffffffff00000000ull) | sizeWord;
    }
    atomic_store_explicit(head, word, Kavex::memory_order_relaxed);
    return static_cast<char*>(blockStart) + padding + AllocationHeader::kHeaderSize;
}

void* GetBlockStart(const void* p)
{
    return AllocationHeader::GetRawPtr(p);
}

// Raises peak to at least value.
void RaiseToAtLeast(Kavex::atomic_word* peak, Kavex::atomic_word value)
{
    Kavex::atomic_word current = atomic_load_explicit(peak, Kavex::memory_order_seq_cst);
    while (current < value && !atomic_compare_exchange_weak_explicit(peak, &current, value, Kavex::memory_order_seq_cst,
                                                                     Kavex::memory_order_seq_cst))
    {
    }
}

static_assert(sizeof(AtomicNode) <= 32, "the free-list link must fit the smallest block stride of 32 bytes");
} // namespace

BucketAllocator::Buckets::Buckets(uint32_t size, uint32_t realSize)
    : usedBlockCount(0), pageCount(0), peakUsedBlockCount(0), canGrow(1), bucketSize(size), realBlockSize(realSize)
{
}

BucketAllocator::BucketAllocator(const char* name, size_t blockSize, size_t bucketsCount, size_t largeBlockSize,
                                 size_t maxLargeBlocks)
    : BaseAllocator(name), m_BucketGranularity(static_cast<uint32_t>(blockSize)),
      m_BucketGranularityBitShift(HighestBit(static_cast<uint32_t>(blockSize))),
      m_MaxBucketSize(static_cast<uint32_t>(blockSize * bucketsCount)), m_LargeBlockSize(largeBlockSize),
      m_LargeBlocks(nullptr), m_LargeBlockCount(0), m_PageCursor(0),
      m_MaxLargeBlocks(static_cast<int>(maxLargeBlocks < static_cast<size_t>(kMaxLargeBlocksLimit)
                                            ? maxLargeBlocks
                                            : static_cast<size_t>(kMaxLargeBlocksLimit))),
      m_Buckets(nullptr), m_BucketsCount(static_cast<int>(bucketsCount))
{
    // The page cursor is a signed 32-bit offset: a large block it cannot
    // address is refused, which leaves the allocator unable to grow.
    if (largeBlockSize > static_cast<size_t>(INT_MAX) - kPageSize)
        m_MaxLargeBlocks = 0;

    m_Buckets = static_cast<Buckets**>(KAVEX_MALLOC(kMemDynamicArray, sizeof(Buckets*) * bucketsCount));
    for (int i = 0; i < m_BucketsCount; ++i)
    {
        const uint32_t bucketSize = static_cast<uint32_t>((i + 1) * blockSize);
        m_Buckets[i] = KAVEX_NEW_ALIGNED(Buckets, kMemDefault, 16)(bucketSize, GetRealBucketSize(bucketSize));
    }

    if (m_MaxLargeBlocks > 0)
        m_LargeBlocks = static_cast<LargeBlock*>(
            KAVEX_MALLOC_ALIGNED(kMemDefault, sizeof(LargeBlock) * static_cast<size_t>(m_MaxLargeBlocks), 16));

    if (m_LargeBlocks == nullptr || !AddLargeBlock())
    {
        for (int i = 0; i < m_BucketsCount; ++i)
            atomic_store_explicit(&m_Buckets[i]->canGrow, 0, Kavex::memory_order_seq_cst);
    }
}

BucketAllocator::~BucketAllocator()
{
    for (int i = 0; i < m_BucketsCount; ++i)
        KAVEX_DELETE(m_Buckets[i], kMemDefault);
    const int largeBlockCount = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst);
    for (int i = 0; i < largeBlockCount; ++i)
        MemoryManager::LowLevelFree(m_LargeBlocks[i].start, m_LargeBlockSize);
    KAVEX_FREE(kMemDefault, m_LargeBlocks);
    KAVEX_FREE(kMemDynamicArray, m_Buckets);
}

int BucketAllocator::GetBucketIndexForSize(size_t size) const
{
    return size == 0 ? 0 : static_cast<int>((size - 1) >> m_BucketGranularityBitShift);
}

uint32_t BucketAllocator::GetPageBucketSize(const void* p)
{
    const uintptr_t page = reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(kPageMask);
    return *reinterpret_cast<const uint32_t*>(page);
}

BucketAllocator::Buckets* BucketAllocator::GetBucketForPtr(const void* p) const
{
    // A block never crosses its page, so the caller's pointer finds the page
    // as well as the block start does.
    return m_Buckets[GetBucketIndexForSize(GetPageBucketSize(p))];
}

// Called with the large block mutex held, or from the constructor.
bool BucketAllocator::AddLargeBlock()
{
    const int index = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst);
    if (index >= m_MaxLargeBlocks)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(m_LargeBlockSize));
    if (memory == nullptr)
        return false;

    LargeBlock& block = m_LargeBlocks[index];
    block.start = memory;
    block.end = memory + m_LargeBlockSize;
    block.firstPage =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory) + kPageMask) & ~static_cast<uintptr_t>(kPageMask));

    // The page at the first boundary stays unused: the first page handed
    // out is the next one.
    int cursor = atomic_load_explicit(&m_PageCursor, Kavex::memory_order_seq_cst);
    while (!atomic_compare_exchange_weak_explicit(&m_PageCursor, &cursor, kPageSize | index,
                                                  Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst))
    {
    }
    // Published last, so that lock-free readers of the table never see an
    // unfilled entry.
    atomic_fetch_add_explicit(&m_LargeBlockCount, 1, Kavex::memory_order_seq_cst);
    return true;
}

bool BucketAllocator::AddMoreBuckets(Buckets* bucket)
{
    const int cursor = atomic_fetch_add_explicit(&m_PageCursor, kPageSize, Kavex::memory_order_seq_cst) + kPageSize;
    const int index = cursor & 0xff;
    if (static_cast<long long>(cursor) < static_cast<long long>(m_LargeBlockSize))
    {
        char* page = m_LargeBlocks[index].firstPage + ((cursor - kPageSize) & ~0xff);
        atomic_fetch_add_explicit(&bucket->pageCount, 1, Kavex::memory_order_seq_cst);
        AddBlockToBuckets(bucket, page, kPageSize);
        return true;
    }

    // The current large block is used up; only the first thread to see it
    // adds the next one.
    Mutex::AutoLock lock(m_LargeBlockMutex);
    if ((atomic_load_explicit(&m_PageCursor, Kavex::memory_order_seq_cst) & 0xff) != index)
        return true;
    if (AddLargeBlock())
        return true;
    int canGrow = 1;
    atomic_compare_exchange_strong_explicit(&bucket->canGrow, &canGrow, 0, Kavex::memory_order_seq_cst,
                                            Kavex::memory_order_seq_cst);
    return false;
}

void BucketAllocator::AddBlockToBuckets(Buckets* bucket, void* page, int pageSize)
{
    char* const pageStart = static_cast<char*>(page);
    *reinterpret_cast<uint32_t*>(pageStart) = bucket->bucketSize;

    // Link the page's blocks into one chain first, then publish it with one
    // swap.
    const uint32_t stride = bucket->realBlockSize;
    char* const last = pageStart + pageSize - stride;
    AtomicNode* first = nullptr;
    AtomicNode* previous = nullptr;
    for (char* block = pageStart + kPageHeaderSize; block <= last; block += stride)
    {
        AtomicNode* node = reinterpret_cast<AtomicNode*>(block);
        if (previous == nullptr)
            first = node;
        else
            atomic_node_detail::StoreNext(previous, node);
        previous = node;
    }
    if (first != nullptr)
        bucket->freeList.PushAll(first, previous);
}

void* BucketAllocator::Allocate(size_t size, int align)
{
    if (align > kMaxAlignment || size > m_MaxBucketSize)
        return nullptr;

    Buckets* bucket = m_Buckets[GetBucketIndexForSize(size)];
    AtomicNode* block = bucket->freeList.Pop();
    while (block == nullptr)
    {
        if (atomic_load_explicit(&bucket->canGrow, Kavex::memory_order_seq_cst) == 0)
            return nullptr;
        const int pageCount = atomic_load_explicit(&bucket->pageCount, Kavex::memory_order_seq_cst);
        bucket->growMutex.Lock();
        if (pageCount == atomic_load_explicit(&bucket->pageCount, Kavex::memory_order_seq_cst))
        {
            const bool grown = AddMoreBuckets(bucket);
            bucket->growMutex.Unlock();
            if (!grown)
                return nullptr;
        }
        else
        {
            // Another thread added a page while this one waited.
            bucket->growMutex.Unlock();
        }
        block = bucket->freeList.Pop();
    }

    RaiseToAtLeast(&bucket->peakUsedBlockCount,
                   atomic_fetch_add_explicit(&bucket->usedBlockCount, 1, Kavex::memory_order_seq_cst) + 1);
    return WriteBlockHeader(block, size, align);
}

void BucketAllocator::DeallocateToBucket(void* p)
{
    void* blockStart = GetBlockStart(p);
    Buckets* bucket = GetBucketForPtr(p);
    bucket->freeList.Push(static_cast<AtomicNode*>(blockStart));
    atomic_fetch_sub_explicit(&bucket->usedBlockCount, 1, Kavex::memory_order_seq_cst);
}

void BucketAllocator::Deallocate(void* p)
{
    DeallocateToBucket(p);
}

bool BucketAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    DeallocateToBucket(p);
    return true;
}

void* BucketAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }

    void* blockStart = GetBlockStart(p);
    const uint32_t bucketSize = GetPageBucketSize(p);
    // An alignment above 16 cannot be met in place; Allocate refuses it too.
    if (bucketSize < size || align > kMaxAlignment)
    {
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, bucketSize < size ? bucketSize : size);
        DeallocateToBucket(p);
        return moved;
    }

    // The block stays. A new alignment can move the caller's bytes by the
    // padding: move the contents before the header is written over them.
    const size_t padding = AllocationHeader::GetRequiredPadding(blockStart, static_cast<size_t>(align));
    char* const newBlock = static_cast<char*>(blockStart) + padding + AllocationHeader::kHeaderSize;
    if (newBlock != p)
    {
        const size_t oldSize = AllocationHeader::GetRequestedSize(p);
        memmove(newBlock, p, oldSize < size ? oldSize : size);
    }
    return WriteBlockHeader(blockStart, size, align);
}

bool BucketAllocator::Contains(const void* p) const
{
    const char* address = static_cast<const char*>(p);
    const int count = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst);
    for (int i = 0; i < count; ++i)
    {
        if (m_LargeBlocks[i].start <= address && address < m_LargeBlocks[i].end)
            return true;
    }
    return false;
}

size_t BucketAllocator::GetPtrSize(const void* p) const
{
    if (!Contains(p))
        return 0;
    return GetPageBucketSize(p);
}

size_t BucketAllocator::GetRequestedPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}

ProfilerAllocationHeader* BucketAllocator::GetProfilerHeader(const void* p) const
{
    return AllocationHeader::GetProfilerHeader(p);
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<size_t>(m_Buckets[i]->bucketSize) *
                 static_cast<size_t>(atomic_load_explicit(&m_Buckets[i]->usedBlockCount, Kavex::memory_order_seq_cst));
    return total;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total +=
            static_cast<size_t>(m_Buckets[i]->bucketSize) *
            static_cast<size_t>(atomic_load_explicit(&m_Buckets[i]->peakUsedBlockCount, Kavex::memory_order_seq_cst));
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    return m_LargeBlockSize *
           static_cast<size_t>(atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst));
}
