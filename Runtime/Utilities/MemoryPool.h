#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Hands out blocks of one fixed size from large allocations ("bubbles").
// Free blocks form a list threaded through their own first word, so a block
// in use carries no header. Bubbles are only returned all at once.
class MemoryPool
{
public:
    // A free block holds the next-free pointer, so no block is smaller than
    // a pointer.
    enum
    {
        kMinBlockSize = static_cast<int>(sizeof(void*)),
        kBubbleGranularity = 4096
    };

    MemoryPool(const MemLabelId& label, bool threadCheck, const char* name, int blockSize, int bubbleSize,
               int bubbleAlignment = 16);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate(size_t size);
    void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    void Deallocate(void* block);

    void AllocNewBubble();
    void PreallocateMemory(int size);
    void Reset();
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // The registry of pools that live as long as the runtime. It takes
    // ownership of pools allocated under kMemPoolAlloc.
    static void RegisterStaticMemoryPool(MemoryPool* pool);
    static void StaticInitialize(void* userData);
    static void StaticDestroy(void* userData);
    static size_t GetStaticMemoryPoolCount();

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    FreeBlock* m_FreeList;
    bool m_AllowGrowth;
    int m_BubbleAlignment;
    MemLabelId m_Label;
};

// Fills count bytes with the value's byte image, repeated without a break;
// the tail of fewer than four bytes takes the image's first bytes.
void memset32(void* destination, uint32_t value, size_t count);

// The shared pool of all node allocations of N bytes, made on first use and
// owned by the static pool registry.
struct AutoPoolWrapper
{
    explicit AutoPoolWrapper(int blockSize);
    MemoryPool* pool;
};

template<size_t N>
struct memory_pool_impl
{
    static MemoryPool& GetPool()
    {
        static AutoPoolWrapper s_Wrapper(static_cast<int>(N));
        return *s_Wrapper.pool;
    }
};

// Allocator for node-based standard containers: one node at a time from the
// shared pool of the node's size.
template<typename T>
class memory_pool
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<typename U>
    struct rebind
    {
        typedef memory_pool<U> other;
    };

    memory_pool() = default;
    template<typename U>
    memory_pool(const memory_pool<U>&)
    {
    }

    T* allocate(size_t n)
    {
        if (n == 1)
            return static_cast<T*>(memory_pool_impl<sizeof(T)>::GetPool().Allocate(sizeof(T)));
        return static_cast<T*>(malloc_internal(n * sizeof(T), alignof(T), kMemPoolAlloc, kAllocateOptionNone, __FILE__,
                                               __LINE__));
    }

    void deallocate(T* p, size_t n)
    {
        if (n == 1)
            memory_pool_impl<sizeof(T)>::GetPool().Deallocate(p);
        else
            free_alloc_internal(p, kMemPoolAlloc);
    }

    template<typename U>
    bool operator==(const memory_pool<U>&) const
    {
        return true;
    }
    template<typename U>
    bool operator!=(const memory_pool<U>&) const
    {
        return false;
    }
};

// Allocator over a given pool; all copies share it.
template<typename T>
class memory_pool_explicit
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<typename U>
    struct rebind
    {
        typedef memory_pool_explicit<U> other;
    };

    explicit memory_pool_explicit(MemoryPool& pool) : m_Pool(&pool) {}
    template<typename U>
    memory_pool_explicit(const memory_pool_explicit<U>& other) : m_Pool(other.GetPool())
    {
    }

    T* allocate(size_t n)
    {
        if (n == 1)
            return static_cast<T*>(m_Pool->Allocate(sizeof(T)));
        return static_cast<T*>(malloc_internal(n * sizeof(T), alignof(T), m_Pool->GetMemoryLabel(),
                                               kAllocateOptionNone, __FILE__, __LINE__));
    }

    void deallocate(T* p, size_t n)
    {
        if (n == 1)
            m_Pool->Deallocate(p);
        else
            free_alloc_internal(p, m_Pool->GetMemoryLabel());
    }

    MemoryPool* GetPool() const { return m_Pool; }

    template<typename U>
    bool operator==(const memory_pool_explicit<U>& other) const
    {
        return m_Pool == other.GetPool();
    }
    template<typename U>
    bool operator!=(const memory_pool_explicit<U>& other) const
    {
        return m_Pool != other.GetPool();
    }

private:
    MemoryPool* m_Pool;
};
