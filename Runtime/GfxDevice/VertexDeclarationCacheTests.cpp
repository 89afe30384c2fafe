#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <map>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
struct CountedVertexDeclaration : VertexDeclaration
{
    explicit CountedVertexDeclaration(const VertexChannelsInfo& layout) : info(layout) {}
    VertexChannelsInfo info;
};

// Counts what it makes and destroys, per layout. CreateVertexDeclaration
// runs under the cache's mutex, so the counts need no lock of their own;
// the test reads them after the threads are joined.
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    ~CountingDeclarationCache() override { Clear(); }

    std::map<VertexChannelsInfo, int> created;
    std::map<VertexChannelsInfo, int> destroyed;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& info) override
    {
        ++created[info];
        return new CountedVertexDeclaration(info);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed[static_cast<CountedVertexDeclaration*>(declaration)->info];
        delete declaration;
    }
};

// Layouts that differ in one byte each, in every field of a channel.
std::vector<VertexChannelsInfo> DeclarationLayouts(int count)
{
    std::vector<VertexChannelsInfo> layouts;
    for (int i = 0; i < count; ++i)
    {
        VertexChannelsInfo info;
        info.GetChannel(kShaderChannelVertex) = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        ChannelInfo& varied = info.GetChannel(i % kShaderChannelCount);
        switch ((i / kShaderChannelCount) % 4)
        {
            case 0:
                varied.dimension = static_cast<uint8_t>(1 + i / 32);
                break;
            case 1:
                varied.format = static_cast<uint8_t>(1 + i / 32);
                break;
            case 2:
                varied.offset = static_cast<uint8_t>(12 + i / 32);
                break;
            default:
                varied.stream = static_cast<uint8_t>(1 + i / 32);
                break;
        }
        layouts.push_back(info);
    }
    return layouts;
}
} // namespace

UNIT_TEST_SUITE(VertexDeclarationCache)
{
    TEST(SameLayout_GivesTheSameDeclarationBeforeAndAfterCommit)
    {
        CountingDeclarationCache cache;
        const std::vector<VertexChannelsInfo> layouts = DeclarationLayouts(40);
        std::vector<VertexDeclaration*> first;
        for (const VertexChannelsInfo& info : layouts)
            first.push_back(cache.GetVertexDecl(info));
        for (size_t i = 0; i < layouts.size(); ++i)
        {
            CHECK(first[i] != nullptr);
            CHECK_EQUAL(first[i], cache.GetVertexDecl(layouts[i]));
            for (size_t j = 0; j < i; ++j)
                CHECK(first[i] != first[j]);
        }
        cache.Commit();
        cache.Commit(); // nothing pending: changes nothing
        for (size_t i = 0; i < layouts.size(); ++i)
        {
            CHECK_EQUAL(first[i], cache.GetVertexDecl(layouts[i]));
            CHECK_EQUAL(1, cache.created[layouts[i]]);
        }
        CHECK(cache.destroyed.empty());
    }

    TEST(Clear_DestroysEachDeclarationOnce_AndLaterRequestsMakeNewOnes)
    {
        CountingDeclarationCache cache;
        const std::vector<VertexChannelsInfo> layouts = DeclarationLayouts(6);
        cache.GetVertexDecl(layouts[0]);
        cache.GetVertexDecl(layouts[1]);
        cache.Commit();
        // Pending at the time of Clear: committed first, then destroyed too.
        cache.GetVertexDecl(layouts[2]);
        cache.Clear();
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(1, cache.destroyed[layouts[i]]);
        CHECK_EQUAL(3u, cache.destroyed.size());

        cache.GetVertexDecl(layouts[0]);
        CHECK_EQUAL(2, cache.created[layouts[0]]);
        cache.Clear();
        CHECK_EQUAL(2, cache.destroyed[layouts[0]]);
        CHECK_EQUAL(1, cache.destroyed[layouts[1]]);
    }

    // Threads ask for overlapping layouts at once, before and after a
    // commit: each layout is made once and every thread gets its one
    // declaration.
    TEST(ConcurrentRequests_MakeEachLayoutOnce)
    {
        const unsigned kThreads = 4;
        const int kLayouts = 48;
        CountingDeclarationCache cache;
        const std::vector<VertexChannelsInfo> layouts = DeclarationLayouts(kLayouts);
        std::vector<std::vector<VertexDeclaration*>> seen(kThreads, std::vector<VertexDeclaration*>(kLayouts));

        for (int round = 0; round < 2; ++round)
        {
            RunOnThreads(kThreads,
                         [&](unsigned thread)
                         {
                             // Each thread starts at another layout and asks for all twice.
                             for (int pass = 0; pass < 2; ++pass)
                                 for (int k = 0; k < kLayouts; ++k)
                                 {
                                     const int layout = (k + static_cast<int>(thread) * 11) % kLayouts;
                                     VertexDeclaration* declaration = cache.GetVertexDecl(layouts[layout]);
                                     if (round == 0 && pass == 0)
                                         seen[thread][layout] = declaration;
                                     else if (seen[thread][layout] != declaration)
                                         seen[thread][layout] = nullptr; // a second declaration for one layout
                                 }
                         });
            // Between rounds the threads are joined: a safe point to commit.
            cache.Commit();
        }
        for (int layout = 0; layout < kLayouts; ++layout)
        {
            CHECK_EQUAL(1, cache.created[layouts[layout]]);
            for (unsigned thread = 0; thread < kThreads; ++thread)
            {
                CHECK(seen[thread][layout] != nullptr);
                CHECK_EQUAL(seen[0][layout], seen[thread][layout]);
            }
        }
    }
}
