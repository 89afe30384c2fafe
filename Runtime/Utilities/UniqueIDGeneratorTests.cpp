#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

namespace
{
class GeneratorFixture
{
public:
    GeneratorFixture() : generator(kMemDefault) {}
    UniqueIDGenerator generator;
};
} // namespace

UNIT_TEST_SUITE(UniqueIDGenerator)
{
    TEST_FIXTURE(GeneratorFixture, IdentifiersLiveUntilDestroyed_NullNeverExists)
    {
        CHECK(!generator.Exists(UniqueSmallID()));
        const UniqueSmallID a = generator.CreateID();
        const UniqueSmallID b = generator.CreateID();
        CHECK(a != UniqueSmallID() && b != UniqueSmallID());
        CHECK(generator.Exists(a) && generator.Exists(b));
        generator.DestroyID(a);
        CHECK(!generator.Exists(a));
        CHECK(generator.Exists(b));
        generator.DestroyID(b);
        CHECK(!generator.Exists(b));
        CHECK(!generator.Exists(UniqueSmallID()));
    }

    TEST_FIXTURE(GeneratorFixture, ReusedIndex_CountsVersionsAndWraps)
    {
        for (uint32_t k = 1; k <= 256; ++k)
        {
            const UniqueSmallID id = generator.CreateID();
            CHECK_EQUAL(1u, id.GetIndex());
            CHECK_EQUAL(k % 256, id.GetVersion());
            CHECK(generator.Exists(id));
            generator.DestroyID(id);
            CHECK(!generator.Exists(id));
        }
        CHECK(!generator.Exists(UniqueSmallID()));
        CHECK_EQUAL(2u, generator.GetEntryCount());
    }

    TEST_FIXTURE(GeneratorFixture, FreeList_IsLastInFirstOut)
    {
        UniqueSmallID ids[4];
        for (UniqueSmallID& id : ids)
            id = generator.CreateID();
        generator.DestroyID(ids[1]);
        generator.DestroyID(ids[3]);
        CHECK_EQUAL(4u, generator.CreateID().GetIndex());
        CHECK_EQUAL(2u, generator.CreateID().GetIndex());
        CHECK_EQUAL(5u, generator.CreateID().GetIndex());
        CHECK(generator.Exists(ids[0]) && generator.Exists(ids[2]));
    }

    TEST_FIXTURE(GeneratorFixture, DestroyAllIndices_KeepsEntriesAndReusesHighestFirst)
    {
        const UniqueSmallID a = generator.CreateID();
        const UniqueSmallID b = generator.CreateID();
        CHECK_EQUAL(0x01000001u, a.value);
        CHECK_EQUAL(0x01000002u, b.value);
        CHECK_EQUAL(3u, generator.GetEntryCount());
        generator.DestroyAllIndices();
        CHECK_EQUAL(3u, generator.GetEntryCount());
        CHECK(!generator.Exists(a) && !generator.Exists(b));
        const UniqueSmallID c = generator.CreateID();
        const UniqueSmallID d = generator.CreateID();
        CHECK_EQUAL(0x02000002u, c.value);
        CHECK_EQUAL(0x02000001u, d.value);
        CHECK_EQUAL(3u, generator.GetEntryCount());
        CHECK(generator.Exists(c) && generator.Exists(d));
        generator.Cleanup();
        CHECK_EQUAL(0u, generator.GetEntryCount());
    }

    TEST_FIXTURE(GeneratorFixture, PureIndices_StartAtOneAndReturn)
    {
        CHECK_EQUAL(1u, generator.CreatePureIndex());
        CHECK_EQUAL(2u, generator.CreatePureIndex());
        generator.DestroyPureIndex(1);
        CHECK_EQUAL(1u, generator.CreatePureIndex());
        for (uint32_t k = 3; k < 1000; ++k)
            CHECK_EQUAL(k, generator.CreatePureIndex());
    }
}
