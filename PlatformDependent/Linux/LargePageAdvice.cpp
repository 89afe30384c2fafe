#include "Runtime/Allocator/LargePageAdvice.h"

#include <cstdint>
#include <sys/mman.h>

// Linux 5.14; older headers lack the name, older kernels refuse it (EINVAL).
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace
{
// Transparent huge pages of x86-64.
const uintptr_t kLargePageSize = 2u * 1024u * 1024u;
} // namespace

void AdviseLargePages(void* memory, size_t bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t begin = (start + kLargePageSize - 1) & ~(kLargePageSize - 1);
    const uintptr_t end = (start + bytes) & ~(kLargePageSize - 1);
    // Only whole large pages: the advice must not reach memory beyond the
    // block. A refusal (no transparent huge pages) changes nothing.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void PopulatePages(void* memory, size_t bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t begin = (start + kSmallPageSize - 1) & ~(kSmallPageSize - 1);
    const uintptr_t end = (start + bytes) & ~(kSmallPageSize - 1);
    // A refusal (an old kernel, no memory left to back them now) changes
    // nothing: the pages fault in when written, as without the request.
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}
