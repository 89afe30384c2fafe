#pragma once

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace core
{
// Collects one narrow text from many small pieces and hands it out as a
// single string. Characters go into a chain of fixed-size blocks; nothing
// written is moved again while the text grows, and the result is allocated
// once, at its final length.
//
// A builder belongs to one thread. Under the default temporary label its
// blocks come from that thread's temporary allocator, so it must be filled
// and destroyed there; the string ToString returns is independent of it.
class StringBuilder
{
public:
    // Every block opened from now on has blockSize bytes; at least 1.
    explicit StringBuilder(const MemLabelId& label = kMemTempAlloc, size_t blockSize = 512)
        : m_ClosedLength(0), m_BlockSize(CheckedBlockSize(blockSize)), m_Blocks(SetCurrentMemoryOwner(label))
    {
    }
    StringBuilder(const char* text, const MemLabelId& label = kMemTempAlloc, size_t blockSize = 512);
    StringBuilder(const core::string& text, const MemLabelId& label = kMemTempAlloc, size_t blockSize = 512);
    ~StringBuilder() { FreeBlockBytes(); }

    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    // The plain char is a character; signed and unsigned chars are numbers.
    StringBuilder& append(char c)
    {
        char* end = nullptr;
        char* write = UpdateWritePtr(end, true);
        while (write == end)
            write = UpdateWritePtr(end, true);
        *write++ = c;
        UpdateWritePtr(write, false);
        return *this;
    }

    // The characters up to the terminator.
    StringBuilder& append(const char* text) { return append(text, strlen(text)); }

    // Exactly length bytes, null bytes included.
    StringBuilder& append(const char* data, size_t length)
    {
        if (length == 0)
            return *this;
        char* end = nullptr;
        char* write = UpdateWritePtr(end, true);
        for (;;)
        {
            const size_t room = static_cast<size_t>(end - write);
            const size_t count = room < length ? room : length;
            memcpy(write, data, count);
            write += count;
            data += count;
            length -= count;
            if (write == end)
                write = UpdateWritePtr(end, length != 0);
            if (length == 0)
                break;
        }
        UpdateWritePtr(write, false);
        return *this;
    }

    StringBuilder& append(const core::string& text) { return append(text.c_str(), text.size()); }

    // Decimal text as printf's "%i", "%u", "%lli", "%llu" and "%f" give it;
    // narrower integers are widened to int or unsigned int first, a float
    // to double.
    StringBuilder& append(signed char value);
    StringBuilder& append(unsigned char value);
    StringBuilder& append(short value);
    StringBuilder& append(unsigned short value);
    StringBuilder& append(int value);
    StringBuilder& append(unsigned int value);
    StringBuilder& append(long long value);
    StringBuilder& append(unsigned long long value);
    StringBuilder& append(float value);
    StringBuilder& append(double value);

    size_t size() const { return m_ClosedLength + (m_Blocks.empty() ? 0 : m_Blocks.back().used); }

    size_t capacity() const
    {
        size_t total = 0;
        for (size_t i = 0; i < m_Blocks.size(); ++i)
            total += m_Blocks[i].capacity != 0 ? m_Blocks[i].capacity : m_Blocks[i].used;
        return total;
    }

    // The whole text as one new string; the builder is unchanged. The string
    // takes the builder's label, except that a builder under a temporary
    // label gives a string under kMemString: temporary memory belongs to
    // one thread's stack and must not outlive the scope that filled it.
    core::string ToString() const
    {
        const MemLabelId& label = m_Blocks.get_memory_label();
        core::string result = label.IsTemporary() ? core::string() : core::string(label);
        result.resize(size());
        char* out = result.begin();
        for (size_t i = 0; i < m_Blocks.size(); ++i)
        {
            memcpy(out, m_Blocks[i].data, m_Blocks[i].used);
            out += m_Blocks[i].used;
        }
        return result;
    }

    // Empties the builder for reuse: the block bytes are freed, the block
    // records' storage is kept.
    void clear()
    {
        FreeBlockBytes();
        m_Blocks.resize_uninitialized(0);
        m_ClosedLength = 0;
    }

    // The one primitive under every append. cursor is the caller's write
    // position in the last block, or null when it wrote nothing since its
    // last call; it is recorded as the end of the block's text. Returns the
    // position to write at and sets cursor to the end of that block. With
    // needSpace and the last block full (or no block at all), a new block is
    // opened first.
    char* UpdateWritePtr(char*& cursor, bool needSpace)
    {
        if (!m_Blocks.empty())
        {
            Block& last = m_Blocks.back();
            if (cursor != nullptr)
                last.used = static_cast<size_t>(cursor - last.data);
            if (!needSpace || (last.used != last.capacity && last.capacity != 0))
            {
                cursor = last.data + last.capacity;
                return last.data + last.used;
            }
        }
        return OpenBlock(cursor);
    }

    const MemLabelId& get_memory_label() const { return m_Blocks.get_memory_label(); }

private:
    struct Block
    {
        char* data;
        size_t used;
        size_t capacity; // 0: owns no bytes, never written into or freed
    };

    static size_t CheckedBlockSize(size_t blockSize);
    // Opens a new last block of m_BlockSize bytes: sets cursor to its end
    // and returns its first byte.
    char* OpenBlock(char*& cursor);
    // Appends the bytes of a formatted number. The text lies in a buffer
    // with at least kNumberCopySize readable bytes from its start; when the
    // last block has that much room, one fixed-size copy writes it (the
    // bytes past the text land in the block's unused part).
    enum
    {
        kNumberCopySize = 32
    };
    StringBuilder& AppendNumberText(const char* text, size_t length)
    {
        if (length <= kNumberCopySize && !m_Blocks.empty())
        {
            Block& last = m_Blocks.back();
            if (last.capacity - last.used >= kNumberCopySize && last.capacity != 0)
            {
                memcpy(last.data + last.used, text, kNumberCopySize);
                last.used += length;
                return *this;
            }
        }
        return append(text, length);
    }
    void FreeBlockBytes()
    {
        for (size_t i = 0; i < m_Blocks.size(); ++i)
            if (m_Blocks[i].capacity != 0)
                free_alloc_internal(m_Blocks[i].data, m_Blocks.get_memory_label());
    }

    size_t m_ClosedLength; // characters in all blocks but the last
    size_t m_BlockSize;
    dynamic_array<Block> m_Blocks; // under the builder's label
};
} // namespace core
