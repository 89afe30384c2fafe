#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>

#include "Runtime/Allocator/LargePageAdvice.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uintptr_t kLargePage = 2u * 1024u * 1024u;

// Whether the mapping that holds the address carries the large-page advice
// ("hg" among its VmFlags).
bool IsAdvised(uintptr_t address)
{
    FILE* smaps = fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return false;
    char line[512];
    bool inside = false, advised = false;
    while (fgets(line, sizeof(line), smaps) != nullptr)
    {
        unsigned long long begin, end;
        if (sscanf(line, "%llx-%llx ", &begin, &end) == 2 && strchr(line, '-') < strchr(line, ' '))
            inside = begin <= address && address < end;
        else if (inside && strncmp(line, "VmFlags:", 8) == 0)
        {
            advised = strstr(line, " hg") != nullptr;
            break;
        }
    }
    fclose(smaps);
    return advised;
}

// Whether the small page at the address is resident.
bool IsResident(void* region, uintptr_t address)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(region);
    unsigned char residency = 0;
    const uintptr_t page = (address - base) & ~static_cast<uintptr_t>(kSmallPageSize - 1);
    if (mincore(reinterpret_cast<void*>(base + page), kSmallPageSize, &residency) != 0)
        return false;
    return (residency & 1) != 0;
}
} // namespace

UNIT_TEST_SUITE(LargePageAdvice)
{
    TEST(AdvisesTheWholeLargePagesInsideTheBlockOnly)
    {
        // A mapping of its own, so that no other memory shares its flags.
        const size_t mapped = 8 * kLargePage;
        void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        CHECK(region != MAP_FAILED);
        if (region == MAP_FAILED)
            return;
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(region) + kLargePage - 1) & ~(kLargePage - 1);
        // The block starts 16 bytes into a large page and ends 16 bytes into
        // the third after it: only the two whole pages between are advised.
        const uintptr_t block = aligned + 16;
        AdviseLargePages(reinterpret_cast<void*>(block), 3 * kLargePage);
        struct Case
        {
            uintptr_t address;
            bool advised;
        };
        const Case cases[] = {{block, false},
                              {aligned + kLargePage, true},
                              {aligned + 2 * kLargePage + kLargePage / 2, true},
                              {aligned + 3 * kLargePage, false}};
        for (const Case& c : cases)
            CHECK_EQUAL(c.advised, IsAdvised(c.address));

        // Smaller than a large page: nothing to advise.
        AdviseLargePages(reinterpret_cast<void*>(aligned + 4 * kLargePage + 16), kLargePage);
        CHECK(!IsAdvised(aligned + 4 * kLargePage + 16));
        munmap(region, mapped);
    }

    TEST(PopulatesTheWholeSmallPagesInsideTheBlockOnlyAndKeepsTheirBytes)
    {
        const size_t mapped = 16 * kSmallPageSize;
        void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        CHECK(region != MAP_FAILED);
        if (region == MAP_FAILED)
            return;
        char* const base = static_cast<char*>(region);
        // Bytes already written in a page the block covers whole.
        base[6 * kSmallPageSize + 100] = 42;
        // From 16 bytes into page 2 to 16 bytes into page 8: pages 3 to 7.
        PopulatePages(base + 2 * kSmallPageSize + 16, 6 * kSmallPageSize);
        struct Case
        {
            size_t page;
            bool resident;
        };
        const Case cases[] = {{1, false}, {2, false}, {3, true}, {5, true}, {7, true}, {8, false}, {12, false}};
        // A kernel without the request (before Linux 5.14, 23 is
        // MADV_POPULATE_WRITE) backs nothing; the bytes stay either way.
        const bool kernelPopulates = madvise(base + 15 * kSmallPageSize, kSmallPageSize, 23) == 0;
        if (kernelPopulates)
            for (const Case& c : cases)
                CHECK_EQUAL(c.resident,
                            IsResident(region, reinterpret_cast<uintptr_t>(base + c.page * kSmallPageSize)));
        CHECK_EQUAL(42, base[6 * kSmallPageSize + 100]);
        CHECK_EQUAL(0, base[4 * kSmallPageSize + 7]);

        // Less than a whole page: nothing.
        PopulatePages(base + 12 * kSmallPageSize + 8, kSmallPageSize);
        CHECK(!IsResident(region, reinterpret_cast<uintptr_t>(base + 12 * kSmallPageSize)));
        munmap(region, mapped);
    }
}
