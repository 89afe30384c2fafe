#include <cpuid.h>

#include "Runtime/Misc/CPUInfo.h"

CPUIDWords CPUInfo::ReadProcessorWords()
{
    CPUIDWords words;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    words.highestStandardLeaf = eax;
    if (words.highestStandardLeaf == 0)
        return words;

    __cpuid(1, eax, ebx, ecx, edx);
    words.leaf1ECX = ecx;
    words.leaf1EDX = edx;
    // XGETBV faults unless the system has enabled XSAVE (OSXSAVE).
    if ((words.leaf1ECX & kLeaf1ECXOSXSAVE) != 0)
    {
        uint32_t low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        words.xcr0 = (static_cast<uint64_t>(high) << 32) | low;
    }
    if (words.highestStandardLeaf >= 7)
    {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        words.leaf7EBX = ebx;
    }
    return words;
}
