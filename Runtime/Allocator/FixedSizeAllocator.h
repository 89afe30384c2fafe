#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

// Hands out slots of exactly N bytes from blocks of 255 slots. A free slot
// keeps the index of the next free slot of its block in its first byte, so
// slots carry no header. Blocks stay until the allocator is destroyed. Not
// synchronised: its user serialises every call.
template<size_t N>
class FixedSizeAllocator
{
public:
    enum
    {
        kSlotsPerBlock = 255
    };

    explicit FixedSizeAllocator(const MemLabelId& label)
        : m_Head(nullptr), m_AllocBlock(nullptr), m_ReleaseBlock(nullptr), m_Label(label)
    {
    }

    ~FixedSizeAllocator()
    {
        for (Block* block = m_Head; block != nullptr;)
        {
            Block* next = block->next;
            free_alloc_internal(block, m_Label);
            block = next;
        }
        m_Head = m_AllocBlock = m_ReleaseBlock = nullptr;
    }

    FixedSizeAllocator(const FixedSizeAllocator&) = delete;
    FixedSizeAllocator& operator=(const FixedSizeAllocator&) = delete;

    void* alloc()
    {
        if (m_AllocBlock == nullptr || m_AllocBlock->freeCount == 0)
        {
            for (m_AllocBlock = m_Head; m_AllocBlock != nullptr; m_AllocBlock = m_AllocBlock->next)
                if (m_AllocBlock->freeCount != 0)
                    break;
        }
        if (m_AllocBlock == nullptr)
            AddBlock();
        Block* block = m_AllocBlock;
        uint8_t* slot = block->slots + block->firstFree * N;
        block->firstFree = *slot;
        --block->freeCount;
        return slot;
    }

    // p must come from this allocator's alloc and not be freed since.
    void free(void* p)
    {
        uint8_t* slot = static_cast<uint8_t*>(p);
        if (m_ReleaseBlock == nullptr || !m_ReleaseBlock->Contains(slot))
        {
            for (m_ReleaseBlock = m_Head; m_ReleaseBlock != nullptr; m_ReleaseBlock = m_ReleaseBlock->next)
                if (m_ReleaseBlock->Contains(slot))
                    break;
        }
        Block* block = m_ReleaseBlock;
        AssertMsg(block != nullptr, "a slot freed to an allocator that did not hand it out");
        AssertMsg((slot - block->slots) % N == 0, "a freed pointer is not the start of a slot");
        AssertMsg(block->freeCount < kSlotsPerBlock, "a slot freed to a block whose slots are all free");
        *slot = block->firstFree;
        block->firstFree = static_cast<uint8_t>((slot - block->slots) / N);
        ++block->freeCount;
    }

    // Every slot becomes free again; no block is released.
    void reset()
    {
        for (Block* block = m_Head; block != nullptr; block = block->next)
            block->MakeFresh();
        m_AllocBlock = m_ReleaseBlock = m_Head;
    }

    size_t capacity() const
    {
        size_t blocks = 0;
        for (const Block* block = m_Head; block != nullptr; block = block->next)
            ++blocks;
        return blocks * kSlotsPerBlock * N;
    }

    size_t total_free() const
    {
        size_t slots = 0;
        for (const Block* block = m_Head; block != nullptr; block = block->next)
            slots += block->freeCount;
        return slots * N;
    }

    size_t total_allocated() const { return capacity() - total_free(); }

private:
    struct Block
    {
        uint8_t slots[kSlotsPerBlock * N];
        Block* next;
        uint8_t firstFree;
        uint8_t freeCount;

        bool Contains(const uint8_t* p) const { return p >= slots && p < slots + kSlotsPerBlock * N; }

        void MakeFresh()
        {
            firstFree = 0;
            freeCount = kSlotsPerBlock;
            for (int i = 0; i < kSlotsPerBlock - 1; ++i)
                slots[i * N] = static_cast<uint8_t>(i + 1);
        }
    };

    void AddBlock()
    {
        Block* block = static_cast<Block*>(
            malloc_internal(sizeof(Block), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        block->MakeFresh();
        block->next = nullptr;
        if (m_Head == nullptr)
        {
            m_Head = block;
        }
        else
        {
            Block* tail = m_Head;
            while (tail->next != nullptr)
                tail = tail->next;
            tail->next = block;
        }
        m_AllocBlock = m_ReleaseBlock = block;
    }

    Block* m_Head;
    Block* m_AllocBlock;
    Block* m_ReleaseBlock;
    MemLabelId m_Label;
};
