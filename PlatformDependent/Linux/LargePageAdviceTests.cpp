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
}
