#include "Runtime/Allocator/BaseAllocator.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

static int s_AllocatorIdentifierCounter = 16;

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(Kavex::AtomicIncrement(&s_AllocatorIdentifierCounter)), m_NumAllocations(0),
      m_TotalRequestedBytes(0), m_TotalReservedBytes(0), m_PeakRequestedBytes(0), m_BookKeepingMemoryUsage(0)
{
}

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

int FormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}

void BaseAllocator::LogAllocationInfo(const void* p, size_t size, void* const* frames, size_t frameCount)
{
    char text[4096];
    int length = FormatBuffer(text, sizeof(text), "Allocation of %i bytes at %08llx", static_cast<int>(size),
                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    if (frames != nullptr && frameCount != 0 && length >= 0 && length + 1 < static_cast<int>(sizeof(text)))
    {
        // The readable stack joins here once native stack traces exist.
        text[length] = '\n';
        text[length + 1] = '\0';
    }
    DebugStringToFile(text, 0, "Runtime/Allocator/BaseAllocator", 55, kLogFlagLog);
}
