#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"

template<class T>
struct IsBlobOffsetPtr : std::false_type
{
};
template<class T>
struct IsBlobOffsetPtr<OffsetPtr<T>> : std::true_type
{
};
template<class T>
struct IsBlobOffsetPtrArray : std::false_type
{
};
template<class T>
struct IsBlobOffsetPtrArray<OffsetPtrArrayTransfer<T>> : std::true_type
{
};
template<class T>
struct IsBlobStaticArray : std::false_type
{
};
template<class T>
struct IsBlobStaticArray<StaticArrayTransfer<T>> : std::true_type
{
};

// Where a value of T may start in a blob: scalars and structures at their
// natural alignment, offset pointers (and the arrays behind them) at 4 in
// both pointer widths, inline arrays at their element's.
template<class T>
constexpr uint32_t BlobAlignOf()
{
    if constexpr (IsBlobOffsetPtr<T>::value || IsBlobOffsetPtrArray<T>::value)
        return 4;
    else if constexpr (IsBlobStaticArray<T>::value)
        return BlobAlignOf<typename T::value_type>();
    else if constexpr (std::is_array<T>::value)
        return BlobAlignOf<std::remove_extent_t<T>>();
    else
        return static_cast<uint32_t>(alignof(T));
}

inline uint32_t BlobRoundUp(uint32_t value, uint32_t align)
{
    return (value + align - 1) & ~(align - 1);
}

// Counts the bytes one structure takes in a blob, without the targets of its
// pointers (they lie elsewhere). The size depends on the type and the
// pointer width only, never on the values.
class BlobSize
{
public:
    explicit BlobSize(bool use64BitOffsets, bool debugPointers = false)
        : m_Size(0), m_DebugPointers(debugPointers), m_Use64BitOffsets(use64BitOffsets)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsBlobTransfer() { return true; }

    template<class T>
    void Transfer(T& value, const char* = nullptr, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value)
        {
            m_Size = BlobRoundUp(m_Size, BlobAlignOf<T>()) + static_cast<uint32_t>(sizeof(T));
        }
        else if constexpr (IsBlobOffsetPtr<T>::value || IsBlobOffsetPtrArray<T>::value)
        {
            m_Size = BlobRoundUp(m_Size, 4) + PointerSize();
        }
        else if constexpr (IsBlobStaticArray<T>::value)
        {
            for (uint32_t i = 0; i < value.m_Count; ++i)
                Transfer(value.m_Data[i], "data");
        }
        else if constexpr (std::is_array<T>::value)
        {
            for (auto& element : value)
                Transfer(element, "data");
        }
        else
        {
            m_Size = BlobRoundUp(m_Size, BlobAlignOf<T>());
            value.Transfer(*this);
            m_Size = BlobRoundUp(m_Size, BlobAlignOf<T>());
        }
    }

    // Calls of the shared protocol that change nothing in a blob.
    void AddMetaFlag(uint32_t) {}
    void SetVersion(int) {}
    void Align() {}

    uint32_t PointerSize() const { return (m_Use64BitOffsets ? 8u : 4u) + (m_DebugPointers ? 4u : 0u); }
    uint32_t GetSize() const { return m_Size; }

    // The blob size of one value of T, rounded up to its alignment.
    template<class T>
    static uint32_t Of(T& value, bool use64BitOffsets)
    {
        BlobSize size(use64BitOffsets);
        size.Transfer(value, "Base");
        return BlobRoundUp(size.GetSize(), BlobAlignOf<T>());
    }

private:
    uint32_t m_Size;
    bool m_DebugPointers;
    bool m_Use64BitOffsets;
};
