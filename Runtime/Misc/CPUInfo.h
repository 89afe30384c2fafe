#pragma once

#include <cstdint>

// The raw processor words the feature detection decides from. The platform
// reads them from the processor (CPUID and XGETBV); tests hand in their own.
struct CPUIDWords
{
    uint32_t highestStandardLeaf = 0; // CPUID leaf 0, EAX
    uint32_t leaf1ECX = 0;            // CPUID leaf 1; zero when leaf 1 is absent
    uint32_t leaf1EDX = 0;
    uint32_t leaf7EBX = 0; // CPUID leaf 7 sub-leaf 0; zero when leaf 7 is absent
    uint64_t xcr0 = 0;     // XGETBV register 0; zero when the system does not enable XSAVE
};

// The processor's vector-instruction features, detected once before main by
// a static instance and read directly afterwards. A feature counts only
// when the operating system saves the registers it needs: AVX, AVX2, FMA
// and F16C need the SSE and AVX state enabled in XCR0, AVX-512 the opmask
// and upper ZMM state as well.
class CPUInfo
{
public:
    // Bits of the words above.
    enum : uint32_t
    {
        kLeaf1EDXSSE2 = 1u << 26,
        kLeaf1ECXSSE3 = 1u << 0,
        kLeaf1ECXSSSE3 = 1u << 9,
        kLeaf1ECXFMA = 1u << 12,
        kLeaf1ECXSSE41 = 1u << 19,
        kLeaf1ECXSSE42 = 1u << 20,
        kLeaf1ECXOSXSAVE = 1u << 27,
        kLeaf1ECXAVX = 1u << 28,
        kLeaf1ECXF16C = 1u << 29,
        kLeaf7EBXAVX2 = 1u << 5,
        kLeaf7EBXAVX512F = 1u << 16,
    };
    static constexpr uint64_t kXCR0SSEAndAVXState = 0x6; // XMM and YMM registers
    static constexpr uint64_t kXCR0AVX512State = 0xE0;   // opmask, ZMM_Hi256 and Hi16_ZMM

    // Detects the running processor's features.
    CPUInfo();

    // Sets every flag from the words (and m_Initialized); the same words
    // always give the same flags.
    static void Detect(const CPUIDWords& words);
    // The running processor's words (platform code).
    static CPUIDWords ReadProcessorWords();

    static bool m_Initialized;
    static bool m_IsSSE2Supported;
    static bool m_IsSSE3Supported;
    static bool m_IsSupplementalSSE3Supported;
    static bool m_IsSSE41Supported;
    static bool m_IsSSE42Supported;
    static bool m_IsAVXSupported;
    static bool m_IsAVX2Supported;
    static bool m_IsAVX512Supported;
    static bool m_IsFP16CSupported;
    static bool m_IsFMASupported;
};
