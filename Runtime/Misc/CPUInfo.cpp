#include "Runtime/Misc/CPUInfo.h"

bool CPUInfo::m_Initialized = false;
bool CPUInfo::m_IsSSE2Supported = false;
bool CPUInfo::m_IsSSE3Supported = false;
bool CPUInfo::m_IsSupplementalSSE3Supported = false;
bool CPUInfo::m_IsSSE41Supported = false;
bool CPUInfo::m_IsSSE42Supported = false;
bool CPUInfo::m_IsAVXSupported = false;
bool CPUInfo::m_IsAVX2Supported = false;
bool CPUInfo::m_IsAVX512Supported = false;
bool CPUInfo::m_IsFP16CSupported = false;
bool CPUInfo::m_IsFMASupported = false;

CPUInfo::CPUInfo()
{
    Detect(ReadProcessorWords());
}

void CPUInfo::Detect(const CPUIDWords& words)
{
    const bool hasLeaf1 = words.highestStandardLeaf != 0;
    const uint32_t features = hasLeaf1 ? words.leaf1ECX : 0;
    m_IsSSE2Supported = hasLeaf1 && (words.leaf1EDX & kLeaf1EDXSSE2) != 0;
    m_IsSSE3Supported = (features & kLeaf1ECXSSE3) != 0;
    m_IsSupplementalSSE3Supported = (features & kLeaf1ECXSSSE3) != 0;
    m_IsSSE41Supported = (features & kLeaf1ECXSSE41) != 0;
    m_IsSSE42Supported = (features & kLeaf1ECXSSE42) != 0;

    // The AVX registers are usable only when the system saves them: it says
    // so with OSXSAVE, and XCR0 names the register state it saves.
    const bool osSavesExtendedState = (features & kLeaf1ECXOSXSAVE) != 0 && (features & kLeaf1ECXAVX) != 0;
    m_IsAVXSupported = osSavesExtendedState && (words.xcr0 & kXCR0SSEAndAVXState) == kXCR0SSEAndAVXState;
    const bool hasLeaf7 = m_IsAVXSupported && words.highestStandardLeaf >= 7;
    m_IsAVX2Supported = hasLeaf7 && (words.leaf7EBX & kLeaf7EBXAVX2) != 0;
    m_IsAVX512Supported =
        hasLeaf7 && (words.leaf7EBX & kLeaf7EBXAVX512F) != 0 && (words.xcr0 & kXCR0AVX512State) == kXCR0AVX512State;
    // FMA and F16C work on the AVX registers.
    m_IsFP16CSupported = m_IsAVXSupported && (features & kLeaf1ECXF16C) != 0;
    m_IsFMASupported = m_IsAVXSupported && (features & kLeaf1ECXFMA) != 0;
    m_Initialized = true;
}

// Detection runs before main, so every reader finds the flags set.
static CPUInfo gCPUInfoDetection;
