#include "Runtime/Baselib/BuildInfo.h"

#include "BuildInfoValues.h"

static_assert(sizeof(KAVEX_BUILD_REVISION) == 13, "the revision has 12 hexadecimal digits");

namespace
{
constexpr uint32_t HexDigit(char c)
{
    return c >= '0' && c <= '9'   ? uint32_t(c - '0')
           : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                  : uint32_t(c - 'A' + 10);
}

constexpr uint32_t NumericRevision(const char* revision)
{
    uint32_t value = 0;
    for (int i = 0; i < 6; ++i)
        value = value * 16 + HexDigit(revision[i]);
    return value;
}
} // namespace

const char* GetKavexBuildBranchName()
{
    return KAVEX_BUILD_BRANCH;
}

const char* GetKavexBuildFullVersion()
{
    return KAVEX_BUILD_VERSION " (" KAVEX_BUILD_REVISION ")";
}

const char* GetKavexBuildFullVersionNoSpaces()
{
    return KAVEX_BUILD_VERSION "_" KAVEX_BUILD_REVISION;
}

uint64_t GetKavexBuildTimeSinceEpoch()
{
    return KAVEX_BUILD_TIME;
}

uint32_t GetKavexBuildNumericRevision()
{
    return NumericRevision(KAVEX_BUILD_REVISION);
}
