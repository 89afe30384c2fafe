#include "Runtime/GfxDevice/GfxTimerQuery.h"

#include "Runtime/Testing/Testing.h"

namespace
{
class FakeTimerQuery : public GfxTimerQuery
{
public:
    void Measure() override {}
    uint64_t GetElapsed(uint32_t flags) override
    {
        (void)flags;
        return kInvalidTime;
    }
};

int ListLength(const GfxTimerQuery& head)
{
    int length = 0;
    for (const GfxTimerQuery* query = head.GetNext(); query != nullptr && query != &head; query = query->GetNext())
        ++length;
    return length;
}
} // namespace

UNIT_TEST_SUITE(GfxTimerQuery)
{
    TEST(Destruction_UnlinksTheQueryFromItsList)
    {
        FakeTimerQuery head;
        FakeTimerQuery kept;
        CHECK(!kept.IsLinked());
        kept.InsertAfter(head);
        {
            FakeTimerQuery destroyed;
            destroyed.InsertAfter(head);
            CHECK_EQUAL(2, ListLength(head));
        }
        // The list no longer reaches the destroyed query.
        CHECK_EQUAL(1, ListLength(head));
        CHECK(head.GetNext() == &kept);
        // Moving to another list leaves the first.
        FakeTimerQuery otherHead;
        kept.InsertAfter(otherHead);
        CHECK_EQUAL(0, ListLength(head));
        CHECK_EQUAL(1, ListLength(otherHead));
        kept.Unlink();
        CHECK(!kept.IsLinked());
        CHECK_EQUAL(0, ListLength(otherHead));
    }
}
