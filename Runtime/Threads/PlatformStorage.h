#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Room inside a neutral class for the platform object that implements it,
// so that the class's header names no platform type and includes no
// platform header. Only the platform's .cpp knows the type T: it builds the
// object with Construct<T>, reaches it with Get<T> and ends it with
// Destroy<T>. Construct refuses at compile time a T whose size or alignment
// differs from the figures the header gives, so the figures follow the
// platform type when it changes.
template<size_t Size, size_t Alignment>
class PlatformStorage
{
public:
    PlatformStorage() {}

    template<typename T, typename... Args>
    T& Construct(Args&&... args)
    {
        static_assert(sizeof(T) == Size, "the storage size must be the size of the platform object");
        static_assert(alignof(T) == Alignment, "the storage alignment must be the platform object's");
        return *new (m_Bytes) T(std::forward<Args>(args)...);
    }
    template<typename T>
    void Destroy()
    {
        Get<T>().~T();
    }
    template<typename T>
    T& Get()
    {
        return *std::launder(reinterpret_cast<T*>(m_Bytes));
    }
    template<typename T>
    const T& Get() const
    {
        return *std::launder(reinterpret_cast<const T*>(m_Bytes));
    }

    PlatformStorage(const PlatformStorage&) = delete;
    PlatformStorage& operator=(const PlatformStorage&) = delete;

private:
    alignas(Alignment) unsigned char m_Bytes[Size];
};
