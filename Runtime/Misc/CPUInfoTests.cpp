#include "Runtime/Misc/CPUInfo.h"

#include <string>

#include "Runtime/Testing/Testing.h"

namespace
{
// The detected features as words, in a fixed order.
std::string DetectedCPUFeatures()
{
    std::string text;
    const std::pair<bool, const char*> flags[] = {{CPUInfo::m_IsSSE2Supported, "SSE2"},
                                                  {CPUInfo::m_IsSSE3Supported, "SSE3"},
                                                  {CPUInfo::m_IsSupplementalSSE3Supported, "SSSE3"},
                                                  {CPUInfo::m_IsSSE41Supported, "SSE41"},
                                                  {CPUInfo::m_IsSSE42Supported, "SSE42"},
                                                  {CPUInfo::m_IsAVXSupported, "AVX"},
                                                  {CPUInfo::m_IsAVX2Supported, "AVX2"},
                                                  {CPUInfo::m_IsAVX512Supported, "AVX512"},
                                                  {CPUInfo::m_IsFP16CSupported, "F16C"},
                                                  {CPUInfo::m_IsFMASupported, "FMA"}};
    for (const auto& flag : flags)
        if (flag.first)
            text += text.empty() ? flag.second : std::string(" ") + flag.second;
    return text;
}

const uint32_t kAllSSEBits =
    CPUInfo::kLeaf1ECXSSE3 | CPUInfo::kLeaf1ECXSSSE3 | CPUInfo::kLeaf1ECXSSE41 | CPUInfo::kLeaf1ECXSSE42;
const uint32_t kAllAVXBits =
    CPUInfo::kLeaf1ECXOSXSAVE | CPUInfo::kLeaf1ECXAVX | CPUInfo::kLeaf1ECXF16C | CPUInfo::kLeaf1ECXFMA;
const uint32_t kLeaf7Bits = CPUInfo::kLeaf7EBXAVX2 | CPUInfo::kLeaf7EBXAVX512F;
const uint64_t kFullXCR0 = 0x7 | CPUInfo::kXCR0AVX512State;

CPUIDWords MakeCPUIDWords(uint32_t leaf, uint32_t ecx, uint32_t edx, uint32_t leaf7, uint64_t xcr0)
{
    CPUIDWords words;
    words.highestStandardLeaf = leaf;
    words.leaf1ECX = ecx;
    words.leaf1EDX = edx;
    words.leaf7EBX = leaf7;
    words.xcr0 = xcr0;
    return words;
}

// Injected words change process-wide flags: put the processor's back.
struct CPUInfoFixture
{
    ~CPUInfoFixture() { CPUInfo::Detect(CPUInfo::ReadProcessorWords()); }
};
} // namespace

UNIT_TEST_SUITE(CPUInfo)
{
    // Highest leaf, leaf 1 ECX and EDX, leaf 7 EBX, XCR0, the features.
    PARAMETRIC_TEST_SOURCE(Detect_DecidesFromTheRawWords, (CPUIDWords, const char*))
    {
        const uint32_t sse2 = CPUInfo::kLeaf1EDXSSE2;
        testCase.WithName("Everything")
            .WithValues(MakeCPUIDWords(13u, kAllSSEBits | kAllAVXBits, sse2, kLeaf7Bits, kFullXCR0),
                        "SSE2 SSE3 SSSE3 SSE41 SSE42 AVX AVX2 AVX512 F16C FMA");
        testCase.WithName("HighestLeafZeroIgnoresEveryOtherWord")
            .WithValues(MakeCPUIDWords(0u, kAllSSEBits | kAllAVXBits, sse2, kLeaf7Bits, kFullXCR0), "");
        testCase.WithName("SSEOnly").WithValues(MakeCPUIDWords(1u, kAllSSEBits, sse2, 0u, uint64_t(0)),
                                                "SSE2 SSE3 SSSE3 SSE41 SSE42");
        testCase.WithName("NoSSE2Bit")
            .WithValues(MakeCPUIDWords(1u, CPUInfo::kLeaf1ECXSSE3, 0u, 0u, uint64_t(0)), "SSE3");
        testCase.WithName("AVXRegistersNotSavedBySystem")
            .WithValues(MakeCPUIDWords(13u, kAllAVXBits, sse2, kLeaf7Bits, uint64_t(0x3)), "SSE2");
        testCase.WithName("AVXWithoutOSXSAVE")
            .WithValues(MakeCPUIDWords(13u, kAllAVXBits & ~CPUInfo::kLeaf1ECXOSXSAVE, sse2, kLeaf7Bits, kFullXCR0),
                        "SSE2");
        testCase.WithName("HighestLeafBelowSeven")
            .WithValues(MakeCPUIDWords(6u, kAllAVXBits, sse2, kLeaf7Bits, kFullXCR0), "SSE2 AVX F16C FMA");
        testCase.WithName("AVX512WithoutItsRegisterState")
            .WithValues(MakeCPUIDWords(13u, kAllAVXBits, sse2, kLeaf7Bits, uint64_t(0x7)), "SSE2 AVX AVX2 F16C FMA");
        testCase.WithName("AVX512WithPartOfItsRegisterState")
            .WithValues(MakeCPUIDWords(13u, kAllAVXBits, sse2, kLeaf7Bits, uint64_t(0x67)), "SSE2 AVX AVX2 F16C FMA");
        testCase.WithName("FMAAndF16CBitsWithoutAVX")
            .WithValues(MakeCPUIDWords(13u, CPUInfo::kLeaf1ECXFMA | CPUInfo::kLeaf1ECXF16C, sse2, 0u, kFullXCR0),
                        "SSE2");
    }

    PARAMETRIC_TEST_FIXTURE(CPUInfoFixture, Detect_DecidesFromTheRawWords, (CPUIDWords words, const char* expected))
    {
        // Detect twice from opposite states: nothing of an earlier run stays.
        CPUIDWords everything;
        everything.highestStandardLeaf = 13;
        everything.leaf1ECX = kAllSSEBits | kAllAVXBits;
        everything.leaf1EDX = CPUInfo::kLeaf1EDXSSE2;
        everything.leaf7EBX = kLeaf7Bits;
        everything.xcr0 = kFullXCR0;
        for (const CPUIDWords& before : {CPUIDWords(), everything})
        {
            CPUInfo::Detect(before);
            CPUInfo::Detect(words);
            CHECK_EQUAL(expected, DetectedCPUFeatures());
            CHECK(CPUInfo::m_Initialized);
        }
    }

    // The engine is built for SSE3, so any processor that runs it has it;
    // detection ran before main and a second run agrees with it.
    TEST_FIXTURE(CPUInfoFixture, ThisProcessor_DetectedBeforeMainAndStable)
    {
        CHECK(CPUInfo::m_Initialized);
        const std::string atStart = DetectedCPUFeatures();
        CHECK(CPUInfo::m_IsSSE2Supported && CPUInfo::m_IsSSE3Supported);
        CPUInfo again;
        CHECK_EQUAL(atStart, DetectedCPUFeatures());
    }
}
