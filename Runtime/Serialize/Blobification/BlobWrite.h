#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Target platforms whose blobs use 8-byte offset pointers.
bool IsBuildTarget64BitBlob(int platform);
// Whether the run asks for blobs (the build pipeline decides the flag).
bool DoesBuildTargetSupportBlobification(int platform, uint32_t flags);

// Writes a live graph of plain structures as one relocatable blob: laid out
// as the structures lie in memory on the target (32-bit or 64-bit offset
// pointers, this machine's byte order or the other), pointer targets placed
// at the end of the block depth first, linked by self-relative offsets.
class BlobWrite
{
public:
    // Pointer bookkeeping of a null pointer.
    static constexpr uint32_t kNoReduceOffset = 0xfffff;

    struct TypeContext
    {
        uint32_t m_Offset;
        uint32_t m_Cursor;
        const void* m_Source;
        uint32_t m_Size;
    };

    struct ReduceCopyData
    {
        uint32_t m_PointerOffset;
        uint32_t m_DataOffset;
        uint32_t m_SizeBefore;
    };

    BlobWrite(dynamic_array<unsigned char, 16>& output, uint32_t flags, int platform);

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsBlobTransfer() { return true; }

    uint32_t GetFlags() const { return m_Flags; }
    bool Uses64BitOffsets() const { return m_Use64BitOffsets; }
    // Fold pointer targets whose bytes equal earlier bytes of the blob.
    void SetReduceCopy(bool reduce) { m_ReduceCopy = reduce; }
    bool HasOffsetPtrWithDebugPtr() const { return false; }
    // Only a 32-bit blob has the player's own structure layout to compare.
    bool AllowDataLayoutValidation() const { return !m_Use64BitOffsets; }
    void ValidateSerializedLayout(const void*, const char*) {}
    size_t GetContextDepth() const { return m_Contexts.size(); }

    void AddMetaFlag(uint32_t) {}
    void SetVersion(int) {}
    void Align() {}

    template<class T>
    void Transfer(T& value, const char* name = nullptr, uint32_t = 0)
    {
        const uint32_t align = BlobAlignOf<T>();
        const bool pushed = m_PushNext;
        if (pushed)
            Push(SizeOf(value), &value, align);
        AlignCursor(align);

        if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value)
            WriteScalar(&value, sizeof(T));
        else if constexpr (IsBlobOffsetPtr<T>::value)
        {
            typedef typename T::value_type Target;
            ReduceCopyData reduce;
            TransferPtrImpl(!value.IsNull(), &reduce, BlobAlignOf<Target>());
            if (!value.IsNull())
                Transfer(*value.Get(), "data");
            ReduceCopyImpl(reduce, BlobAlignOf<Target>());
        }
        else if constexpr (IsBlobOffsetPtrArray<T>::value)
        {
            typedef typename T::value_type Element;
            const uint32_t count = *value.m_Count;
            const uint32_t elementAlign = BlobAlignOf<Element>();
            ReduceCopyData reduce;
            TransferPtrImpl(count != 0, &reduce, elementAlign);
            if (count != 0)
            {
                Element* elements = value.m_Data->Get();
                Push(count * SizeOf(elements[0]), elements, elementAlign);
                for (uint32_t i = 0; i < count; ++i)
                    Transfer(elements[i], "data");
                m_Contexts.pop_back();
            }
            ReduceCopyImpl(reduce, elementAlign);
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
            ValidateSerializedLayout(&value, name);
            value.Transfer(*this);
            // A structure takes its whole rounded size.
            AlignCursor(align);
        }

        if (pushed)
            m_Contexts.pop_back();
    }

    void Push(unsigned long size, const void* source, unsigned long align);
    void TransferPtrImpl(bool hasTarget, ReduceCopyData* reduce, unsigned long align);
    void ReduceCopyImpl(const ReduceCopyData& reduce, unsigned long align);
    void WritePtrValueAtLocation(unsigned long offset, long long value);

private:
    template<class T>
    uint32_t SizeOf(T& value) const
    {
        if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value)
            return static_cast<uint32_t>(sizeof(T));
        else
            return BlobSize::Of(value, m_Use64BitOffsets);
    }

    void AlignCursor(uint32_t align);
    void WriteScalar(const void* value, size_t size);

    uint32_t m_Flags;
    dynamic_array<unsigned char, 16>& m_Output;
    bool m_PushNext = true;
    bool m_ReduceCopy = false;
    bool m_Use64BitOffsets;
    bool m_SwapEndian;
    std::deque<TypeContext> m_Contexts;
};
