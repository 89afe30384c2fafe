// Every allocation of the process, including those of the C++ library and of
// libraries loaded later, goes through the memory manager under
// kMemNewDelete. A pointer the manager did not hand out goes to the system.
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* NewBlock(size_t size, size_t align, const char* file, AllocateOptions options)
{
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, options, file, 0);
}

void* NewOrThrow(size_t size, size_t align, const char* file)
{
    void* p = NewBlock(size == 0 ? 4 : size, align, file, kAllocateOptionNone);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void DeleteBlock(void* p)
{
    GetMemoryManager().Deallocate(p, kMemNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewOrThrow(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, 16, "Overloaded New", kAllocateOptionNone);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, 16, "Overloaded New[]", kAllocateOptionNone);
}

void* operator new(size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t align)
{
    return NewOrThrow(size, static_cast<size_t>(align), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(align), "Overloaded New", kAllocateOptionNone);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewBlock(size, static_cast<size_t>(align), "Overloaded New[]", kAllocateOptionNone);
}

void operator delete(void* p) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p) noexcept
{
    DeleteBlock(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    DeleteBlock(p);
}

void operator delete(void* p, size_t) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p, size_t) noexcept
{
    DeleteBlock(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    DeleteBlock(p);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    DeleteBlock(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(p);
}
