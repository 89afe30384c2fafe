#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A self-relative 32-bit pointer of a built blob: the signed distance from
// the field to its target, 0 for null.
template<class T>
struct BlobOffsetPtr
{
    int32_t m_Offset;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(intptr_t(m_Offset)));
    }
    T* operator->() const { return Get(); }
    T& operator[](size_t index) const { return Get()[index]; }
};

// A zero-terminated text stored elsewhere in the blob.
struct BlobString
{
    BlobOffsetPtr<char> m_Text;
    const char* c_str() const { return m_Text.Get(); }
};

// Elements stored elsewhere in the blob and their count.
template<class T>
struct BlobArray
{
    BlobOffsetPtr<T> m_Data;
    uint32_t m_Size;

    uint32_t size() const { return m_Size; }
    T& operator[](size_t index) const { return m_Data[index]; }
};
static_assert(sizeof(BlobArray<int>) == 8, "a blob array is its pointer and its count");

// Builds a blob by hand: structures are allocated from the builder, filled in
// place and linked with offsets computed in blob space (offsets from the start
// of the final block), then copied out as one block. Pages are never moved,
// so what the builder hands out stays valid until it is destroyed.
class BlobBuilder
{
public:
    struct Page
    {
        unsigned char* data;
        uint32_t blobOffset;
        uint32_t used;
        uint32_t size;
    };

    BlobBuilder(MemLabelId label, unsigned long pageSize);
    BlobBuilder(const BlobBuilder&) = delete;
    BlobBuilder& operator=(const BlobBuilder&) = delete;
    ~BlobBuilder();

    // The two operations of the animation allocator interface, in its order.
    virtual void* Allocate(unsigned long size, unsigned long align);
    virtual void Deallocate(void*) {}

    Page& AllocatePage(unsigned long size, unsigned long blobOffset);

    // The blob offset of an address the builder handed out (one past the end
    // of a page included); 0 for any other address.
    uint32_t PtrToOffset(const void* pointer) const;
    // The bytes of pages 0 to `page` inclusive; 0 for a negative index.
    uint32_t CountUsedSize(int page) const;
    uint32_t CountBlobSize() const;

    void CreateBlob(dynamic_array<unsigned char>& out) const;
    void CopyBlob(unsigned char* destination) const;

    // Points `field` (itself in the builder's pages) at `target`.
    template<class T>
    void SetOffsetPtr(BlobOffsetPtr<T>& field, const T* target) const
    {
        field.m_Offset = target == nullptr
                             ? 0
                             : static_cast<int32_t>(PtrToOffset(target)) - static_cast<int32_t>(PtrToOffset(&field));
    }
    template<class T>
    T* AllocateArray(BlobArray<T>& array, uint32_t count)
    {
        T* elements = count != 0 ? static_cast<T*>(Allocate(sizeof(T) * count, alignof(T))) : nullptr;
        SetOffsetPtr(array.m_Data, elements);
        array.m_Size = count;
        return elements;
    }

    size_t GetPageCount() const { return m_Pages.size(); }
    const Page& GetPage(size_t index) const { return m_Pages[index]; }

private:
    uint32_t m_PageSize;
    MemLabelId m_Label;
    dynamic_array<Page> m_Pages;
};

// Stores a copy of text in the blob and points `out` at it.
void CopyConstructBlobString(BlobBuilder& builder, const char* text, BlobString& out);

// The blob in one block of `label`, aligned to 16, as its root structure
// (the one at blob offset 0); the caller frees it with that label.
template<class Root>
Root* CreateBlobFromBuilder(const BlobBuilder& builder, const MemLabelId& label)
{
    void* block = malloc_internal(builder.CountBlobSize() != 0 ? builder.CountBlobSize() : 1, 16, label,
                                  kAllocateOptionNone, __FILE__, __LINE__);
    builder.CopyBlob(static_cast<unsigned char*>(block));
    return static_cast<Root*>(block);
}
