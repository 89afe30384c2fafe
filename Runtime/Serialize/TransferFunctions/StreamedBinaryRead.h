#pragma once

#include <cstring>

#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

namespace Kavex
{
class Type;
}

// Reads what StreamedBinaryWrite wrote: the field values back to back, no
// names, types or versions, through a CachedReader; with kSwap every value's
// bytes are reversed (data of the other byte order).
//
// The layout (shared with the writer):
// - basic values as their bytes (1, 2, 4 or 8);
// - a string: its length (32-bit), its characters, alignment to 4;
// - an array: its count (32-bit), its elements, alignment to 4;
// - a map: its pair count (32-bit), then key and value of every pair;
// - typeless data: its byte count (32-bit), its bytes, alignment to 4;
// - a resource reference: its StreamingInfo (offset, size, path).
//
// A stored count or length is bounded by the bytes left in the range before
// anything is allocated for it: one that cannot fit fails the read (the
// reader's out-of-bounds message) and leaves the container empty. Every other
// failure is the reader's: out-of-range reads yield zeros, and HasError()
// tells the caller.
//
// The owner sets the run up: constructs the transfer, sets its flags and
// label, and starts GetCachedReader() with InitRead over the object's bytes.
// Code that holds the bytes in memory uses the (data, size) form instead.
template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() : TransferBase(kTransferNone), m_MemorySource(nullptr, 0, 4) {}
    // Reads [data, data + size) (which outlives the reader) through a memory
    // source of the reader's own, the whole run as one block.
    StreamedBinaryRead(const void* data, size_t size, uint32_t flags = kTransferNone)
        : TransferBase(flags), m_MemorySource(data, size, MemoryBlockSize(size))
    {
        m_Cache.InitRead(m_MemorySource, 0, size);
    }
    StreamedBinaryRead(const StreamedBinaryRead&) = delete;
    StreamedBinaryRead& operator=(const StreamedBinaryRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsReadingPPtr() { return true; }
    static constexpr bool IsWritingPPtr() { return false; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    CachedReader& GetCachedReader() { return m_Cache; }
    // Whether the read failed (out of range, a count that cannot fit, a
    // failed block).
    bool HasError() const { return m_Cache.IsFailed(); }
    // The absolute position in the source.
    size_t GetPosition() const { return m_Cache.GetPosition(); }
    size_t GetBytesLeft() const { return m_Cache.GetBytesLeft(); }

    template<class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = kMetaNone)
    {
        if constexpr (IsBasicTransferType<T>::value)
            ReadBasic(data);
        else if constexpr (std::is_same<T, ConstantString>::value)
        {
            core::string text(kMemString);
            Transfer(text, name, metaFlags);
            data.assign(text.c_str(), kMemString);
        }
        else if constexpr (std::is_same<T, core::string>::value)
            ReadString(data);
        else if constexpr (IsSTLStyleArray<T>::value)
            TransferSTLStyleArray(data);
        else if constexpr (IsSTLStyleMap<T>::value)
            TransferSTLStyleMap(data);
        else
            data.Transfer(*this);
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* = nullptr, uint32_t = kMetaNone)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        ReadBasic(data);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t = kMetaNone)
    {
        typedef typename Container::value_type Element;
        const size_t count = ReadCount(IsBasicTransferType<Element>::value ? sizeof(Element) : 1);
        ResizeTransferredContainer(data, count);
        if constexpr (IsBasicTransferType<Element>::value && !std::is_same<Element, bool>::value)
        {
            // Numbers move as one block; swapped ones are reversed in place.
            const size_t taken = data.size();
            if (taken != 0)
                m_Cache.Read(data.data(), taken * sizeof(Element));
            if constexpr (kSwap && sizeof(Element) > 1)
                for (Element& element : data)
                    SwapBytes(element);
            // A fixed array that took fewer elements skips the others.
            if (count > taken)
                m_Cache.Skip((count - taken) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
        Align();
    }

    template<class Map>
    void TransferSTLStyleMap(Map& data, uint32_t = kMetaNone)
    {
        typedef std::pair<typename Map::key_type, typename Map::mapped_type> Pair;
        const size_t count = ReadCount(1);
        data.clear();
        for (size_t i = 0; i < count && !HasError(); ++i)
        {
            Pair pair;
            Transfer(pair, "data");
            data.insert(std::move(pair));
        }
    }

    void Align() { m_Cache.Align4Read(); }

    // Raw bytes through the reader.
    void ReadDirect(void* data, int size) { m_Cache.Read(data, static_cast<size_t>(size)); }

    // The byte count of a raw block; the caller provides the storage before
    // TransferTypelessData. A count beyond the bytes left fails the read and
    // reads as 0.
    void TransferTypeless(unsigned int* byteCount, const char* = nullptr, uint32_t = kMetaNone)
    {
        *byteCount = static_cast<unsigned int>(ReadCount(1));
    }
    // The block's bytes (skipped when data is null), then alignment; a count
    // of 0 reads nothing and does not align.
    void TransferTypelessData(unsigned int byteCount, void* data, int = 0)
    {
        if (byteCount == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteCount);
        else
            m_Cache.Skip(byteCount);
        Align();
    }

    // A reference to data in a side file, stored as its StreamingInfo; the
    // other arguments are for transfers that load the payload.
    void TransferResourceImage(ActiveResourceImage, const char*, StreamingInfo& info, void*, unsigned int, int,
                               const Kavex::Type*)
    {
        Transfer(info, "m_StreamData");
    }

private:
    static size_t MemoryBlockSize(size_t size) { return size < 4 ? 4 : (size + 3) & ~size_t(3); }

    template<class T>
    static void SwapBytes(T& value)
    {
        if constexpr (sizeof(T) == 2)
        {
            uint16_t bits;
            memcpy(&bits, &value, 2);
            bits = __builtin_bswap16(bits);
            memcpy(&value, &bits, 2);
        }
        else if constexpr (sizeof(T) == 4)
        {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            bits = __builtin_bswap32(bits);
            memcpy(&value, &bits, 4);
        }
        else if constexpr (sizeof(T) == 8)
        {
            uint64_t bits;
            memcpy(&bits, &value, 8);
            bits = __builtin_bswap64(bits);
            memcpy(&value, &bits, 8);
        }
    }

    template<class T>
    void ReadBasic(T& value)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            // Any stored byte other than 0 is true; a bool never holds
            // another bit pattern.
            uint8_t byte = 0;
            m_Cache.Read(byte);
            value = byte != 0;
        }
        else
        {
            m_Cache.Read(value);
            if constexpr (kSwap && sizeof(T) > 1)
                SwapBytes(value);
        }
    }

    // A stored 32-bit count of elements of at least `minimumElementSize`
    // bytes; 0 when it cannot fit in the bytes left (the read failed).
    size_t ReadCount(size_t minimumElementSize)
    {
        int32_t count = 0;
        ReadBasic(count);
        if (HasError())
            return 0;
        if (count < 0)
        {
            m_Cache.CheckCountFits(~size_t(0), 1);
            return 0;
        }
        return m_Cache.CheckCountFits(static_cast<size_t>(count), minimumElementSize) ? static_cast<size_t>(count)
                                                                                        : 0;
    }

    void ReadString(core::string& data)
    {
        const size_t length = ReadCount(1);
        data.resize(length);
        if (length != 0)
            m_Cache.Read(&*data.begin(), length);
        Align();
    }

    MemoryCacheReader m_MemorySource;
    CachedReader m_Cache;
};
