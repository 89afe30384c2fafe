#pragma once

#include <cstddef>
#include <cstdint>

// A self-relative pointer of relocatable constant data: the signed distance
// in bytes from the pointer's own address to its target, 0 for null. A block
// of structures linked this way can be copied anywhere and used in place.
//
// In memory the distance takes two 32-bit halves (low first) aligned to 4:
// the form of 64-bit blobs, so that such blobs are read in place. Resolving
// wraps modulo the address width, so any target address round-trips.
template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // The distance is meaningless at another address.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Low == 0 && m_High == 0; }
    T* Get() const
    {
        if (IsNull())
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(GetOffset()));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    void Set(const T* target)
    {
        SetOffset(target == nullptr
                      ? 0
                      : static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this)));
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    int64_t GetOffset() const { return static_cast<int64_t>((static_cast<uint64_t>(m_High) << 32) | m_Low); }
    void SetOffset(int64_t offset)
    {
        m_Low = static_cast<uint32_t>(static_cast<uint64_t>(offset));
        m_High = static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32);
    }

private:
    uint32_t m_Low = 0;
    uint32_t m_High = 0;
};
static_assert(sizeof(OffsetPtr<int>) == 8 && alignof(OffsetPtr<int>) == 4,
              "offset pointers are two 32-bit halves aligned to 4");

// A variable-length array of a structure: its count member (transferred
// first, on its own) and the offset pointer to the elements.
template<class T>
struct OffsetPtrArrayTransfer
{
    typedef T value_type;

    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& count, void* allocator = nullptr)
        : m_Data(&data), m_Count(&count), m_Allocator(allocator)
    {
    }

    OffsetPtr<T>* m_Data;
    uint32_t* m_Count;
    void* m_Allocator;
};

// A fixed-size array stored inline, element after element.
template<class T>
struct StaticArrayTransfer
{
    typedef T value_type;

    StaticArrayTransfer(T* data, uint32_t count) : m_Data(data), m_Count(count) {}

    T* m_Data;
    uint32_t m_Count;
};
