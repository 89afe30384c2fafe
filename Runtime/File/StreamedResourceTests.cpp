#include "Runtime/File/StreamedResource.h"
#include "Runtime/Testing/Testing.h"

namespace
{
StreamedResource MakeStreamedResource(const char* source, size_t sourceLength, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = core::string(source, sourceLength);
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}

struct StreamedResourceEqualityCase
{
    const char* name;
    StreamedResource other;
    bool equal;
};
} // namespace

UNIT_TEST_SUITE(StreamedResource)
{
    TEST(Equality_ComparesEverySourceByteAndBothNumbersWhole)
    {
        const uint64_t kHigh = 1ull << 32;
        const StreamedResource base = MakeStreamedResource("clip\0a", 6, 0x10, 0x200);
        const StreamedResourceEqualityCase cases[] = {
            {"Same", MakeStreamedResource("clip\0a", 6, 0x10, 0x200), true},
            {"OffsetDiffersInTheHighWord", MakeStreamedResource("clip\0a", 6, 0x10 + kHigh, 0x200), false},
            {"SizeDiffersInTheHighWord", MakeStreamedResource("clip\0a", 6, 0x10, 0x200 + kHigh), false},
            {"SourceDiffersAfterAZeroByte", MakeStreamedResource("clip\0b", 6, 0x10, 0x200), false},
            {"SourceIsAPrefix", MakeStreamedResource("clip", 4, 0x10, 0x200), false},
        };
        for (const StreamedResourceEqualityCase& c : cases)
        {
            CHECK_MSG((base == c.other) == c.equal, c.name);
            CHECK_MSG((base != c.other) != c.equal, c.name);
        }
    }
}
