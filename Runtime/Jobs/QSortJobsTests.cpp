#include "Runtime/Jobs/QSortJobs.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
struct Record
{
    int key;
    int sequence; // input position, to check stability
};

struct RecordLess
{
    int* calls;
    bool operator()(const Record& a, const Record& b) const
    {
        if (calls != nullptr)
            ++*calls;
        return a.key < b.key;
    }
};

struct RecordEqual
{
    bool operator()(const Record& a, const Record& b) const { return a.key == b.key; }
};

ProfilerInformation g_SortMarker("SortTest", kProfilerOther, ProfilerInformation::kNone);

enum Variant
{
    kQSort,
    kQSortFast,
    kSingleSortJob,
    kMultiThreaded,
    kFastMultiThreaded
};

void SortWith(Variant variant, Record* first, Record* last, int* calls = nullptr)
{
    RecordLess less = {calls};
    JobFence fence;
    switch (variant)
    {
        case kQSort: QSort(first, last, less); return;
        case kQSortFast: QSortFast(first, last, less, RecordEqual()); return;
        case kSingleSortJob: QSortSingleJob(fence, first, last, less, JobFence(), &g_SortMarker); break;
        case kMultiThreaded: QSortMultiThreaded(fence, first, last, less, JobFence(), &g_SortMarker); break;
        case kFastMultiThreaded:
            QSortFastMultiThreaded(fence, first, last, less, RecordEqual(), JobFence(), &g_SortMarker);
            break;
    }
    SyncFence(fence);
}

enum Input
{
    kRandom,
    kSorted,
    kReversed,
    kFewKeys,
    kAllEqual,
    kOrganPipe
};

std::vector<Record> MakeInput(Input input, int count)
{
    std::mt19937 random(static_cast<unsigned>(count) * 7919u + static_cast<unsigned>(input));
    std::vector<Record> records(count);
    for (int i = 0; i < count; ++i)
    {
        int key = 0;
        switch (input)
        {
            case kRandom: key = static_cast<int>(random()); break;
            case kSorted: key = i; break;
            case kReversed: key = count - i; break;
            case kFewKeys: key = static_cast<int>(random() % 4); break;
            case kAllEqual: key = 5; break;
            case kOrganPipe: key = i < count / 2 ? i : count - i; break;
        }
        records[i] = Record{key, i};
    }
    return records;
}

bool SameKeys(const std::vector<Record>& a, const std::vector<Record>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key)
            return false;
    return a.size() == b.size();
}

bool IsStable(const std::vector<Record>& records)
{
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].key == records[i].key && records[i - 1].sequence > records[i].sequence)
            return false;
    return true;
}

void AddVariants(Testing::TestCaseEmitter<Variant, Input, int>& testCase, std::initializer_list<int> counts)
{
    for (Variant variant : {kQSort, kQSortFast, kSingleSortJob, kMultiThreaded, kFastMultiThreaded})
        for (Input input : {kRandom, kSorted, kReversed, kFewKeys, kAllEqual, kOrganPipe})
            for (int count : counts)
                testCase.WithValues(variant, input, count);
}

// The sorts written out step by step as they are defined (indices, swaps,
// the comparator asked about the pivot's own slot), to hold the tuned sorts
// to the same result and the same comparator questions, equal elements
// included.
namespace reference
{
template<class Less>
void MedianOfThree(Record& a, Record& b, Record& c, Less less)
{
    if (less(b, a))
        std::swap(a, b);
    if (less(c, b))
        std::swap(b, c);
    if (less(b, a))
        std::swap(a, b);
}

template<class Less>
void MovePivotToLast(Record* a, int n, Less less)
{
    const int lastIndex = n - 1;
    const int mid = lastIndex / 2;
    if (lastIndex <= 64)
    {
        MedianOfThree(a[0], a[mid], a[lastIndex], less);
    }
    else
    {
        const int s = lastIndex / 8;
        MedianOfThree(a[0], a[s], a[2 * s], less);
        MedianOfThree(a[mid - s], a[mid], a[mid + s], less);
        MedianOfThree(a[lastIndex - 2 * s], a[lastIndex - s], a[lastIndex], less);
        MedianOfThree(a[s], a[mid], a[lastIndex - s], less);
    }
    std::swap(a[mid], a[lastIndex]);
}

// Returns the left part's end and the right part's start.
template<class Less>
std::pair<int, int> TwoWay(Record* a, int n, Less less)
{
    MovePivotToLast(a, n, less);
    const int r = n - 1;
    int i = -1, j = r;
    for (;;)
    {
        do
            ++i;
        while (i != r && less(a[i], a[r]));
        do
            --j;
        while (j != 0 && less(a[r], a[j]));
        if (i >= j)
            break;
        std::swap(a[i], a[j]);
    }
    std::swap(a[i], a[r]);
    return std::make_pair(i, i + 1);
}

template<class Less, class Equal>
std::pair<int, int> ThreeWay(Record* a, int n, Less less, Equal equal)
{
    MovePivotToLast(a, n, less);
    const int r = n - 1;
    int i = -1, j = r, p = -1, q = r;
    for (;;)
    {
        do
            ++i;
        while (i != r && less(a[i], a[r]));
        do
            --j;
        while (j != 0 && less(a[r], a[j]));
        if (i >= j)
            break;
        std::swap(a[i], a[j]);
        if (equal(a[i], a[r]))
            std::swap(a[++p], a[i]);
        if (equal(a[r], a[j]))
            std::swap(a[j], a[--q]);
    }
    std::swap(a[i], a[r]);
    int leftLast = i - 1, rightFirst = i + 1;
    for (int k = 0; k < p; ++k, --leftLast)
        std::swap(a[k], a[leftLast]);
    for (int k = r - 1; k > q; --k, ++rightFirst)
        std::swap(a[rightFirst], a[k]);
    return std::make_pair(leftLast + 1, rightFirst);
}

template<class Less, class Equal>
void Sort(Record* a, int n, int budget, Less less, const Equal* equal)
{
    while (budget > 0 && n > 31)
    {
        const std::pair<int, int> parts = equal != nullptr ? ThreeWay(a, n, less, *equal) : TwoWay(a, n, less);
        budget = budget / 2 + budget / 4;
        const int leftCount = parts.first;
        const int rightCount = n - parts.second;
        if (leftCount < rightCount)
        {
            Sort(a, leftCount, leftCount, less, equal);
            a += parts.second;
            n = rightCount;
        }
        else
        {
            Sort(a + parts.second, rightCount, rightCount, less, equal);
            n = leftCount;
        }
    }
    if (n > 31)
    {
        std::make_heap(a, a + n, less);
        std::sort_heap(a, a + n, less);
    }
    else
    {
        for (int i = 1; i < n; ++i)
            for (int j = i; j != 0 && less(a[j], a[j - 1]); --j)
                std::swap(a[j], a[j - 1]);
    }
}
} // namespace reference

// Every question put to the comparator, folded into a count and a hash of
// both arguments in order.
struct ComparatorTrace
{
    uint64_t calls = 0;
    uint64_t hash = 0;
    void Add(const Record& a, const Record& b)
    {
        ++calls;
        const uint64_t question = (static_cast<uint64_t>(static_cast<uint32_t>(a.key)) << 40) ^
                                  (static_cast<uint64_t>(a.sequence) << 20) ^ static_cast<uint64_t>(b.sequence) ^
                                  (static_cast<uint64_t>(static_cast<uint32_t>(b.key)) << 8);
        hash = (hash ^ question) * 0x100000001b3ull;
    }
};

struct TracingLess
{
    ComparatorTrace* trace;
    bool operator()(const Record& a, const Record& b) const
    {
        trace->Add(a, b);
        return a.key < b.key;
    }
};

struct TracingEqual
{
    ComparatorTrace* trace;
    bool operator()(const Record& a, const Record& b) const
    {
        trace->Add(a, b);
        return a.key == b.key;
    }
};

bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].sequence != b[i].sequence)
            return false;
    return a.size() == b.size();
}
} // namespace

UNIT_TEST_SUITE(QSortInternal)
{
    // Every variant, input shape and a count around each threshold: 32 (one
    // partition), 64..66 (median of three, then ninther and first job),
    // 128/256/8192 (two, three and four jobs).
    PARAMETRIC_TEST_SOURCE(MatchesStandardSort, (Variant, Input, int))
    {
        AddVariants(testCase, {0, 1, 2, 31, 32, 33, 64, 65, 66, 128, 256, 1024, 8192});
    }

    PARAMETRIC_TEST(MatchesStandardSort, (Variant variant, Input input, int count))
    {
        std::vector<Record> records = MakeInput(input, count);
        std::vector<Record> expected = records;
        std::sort(expected.begin(), expected.end(), RecordLess{nullptr});
        SortWith(variant, records.data(), records.data() + count);
        CHECK(SameKeys(expected, records));
        // Sorting sorted data again keeps it sorted.
        SortWith(variant, records.data(), records.data() + count);
        CHECK(SameKeys(expected, records));
    }

    PARAMETRIC_TEST_SOURCE(SmallRanges_AreStableAndEmptyOnesCallNothing, (Variant, Input, int))
    {
        AddVariants(testCase, {0, 1, 2, 17, 31});
    }

    PARAMETRIC_TEST(SmallRanges_AreStableAndEmptyOnesCallNothing, (Variant variant, Input input, int count))
    {
        std::vector<Record> records = MakeInput(input, count);
        int calls = 0;
        SortWith(variant, records.data(), records.data() + count, &calls);
        CHECK(IsStable(records));
        if (count < 2)
            CHECK_EQUAL(0, calls);
    }

    // The tuned loops (moves in place of swap chains, a register copy of the
    // pivot, fewer position tests) must not be observable: same order of
    // equal elements, same comparator questions in the same order.
    PARAMETRIC_TEST_SOURCE(SingleThreaded_MatchStepByStepDefinition, (Variant, Input))
    {
        for (Variant variant : {kQSort, kQSortFast})
            for (Input input : {kRandom, kSorted, kReversed, kFewKeys, kAllEqual, kOrganPipe})
                testCase.WithValues(variant, input);
    }

    PARAMETRIC_TEST(SingleThreaded_MatchStepByStepDefinition, (Variant variant, Input input))
    {
        for (int count : {2, 5, 17, 31, 32, 33, 64, 65, 66, 100, 127, 257, 1000, 1024, 4096})
        {
            std::vector<Record> records = MakeInput(input, count);
            if (input == kFewKeys || input == kRandom)
                for (Record& record : records)
                    record.key %= count / 2 + 1; // plenty of equal keys
            std::vector<Record> expected = records;

            ComparatorTrace trace, expectedTrace;
            const TracingEqual expectedEqual = {&expectedTrace};
            reference::Sort(expected.data(), count, count, TracingLess{&expectedTrace},
                            variant == kQSortFast ? &expectedEqual : nullptr);
            if (variant == kQSortFast)
                QSortFast(records.data(), records.data() + count, TracingLess{&trace}, TracingEqual{&trace});
            else
                QSort(records.data(), records.data() + count, TracingLess{&trace});

            CHECK(SameRecords(expected, records));
            CHECK_EQUAL(expectedTrace.calls, trace.calls);
            CHECK_EQUAL(expectedTrace.hash, trace.hash);
        }
    }

    // The budget runs out and the heap sort takes over on this input; the
    // partitions before it must still match the definition.
    TEST(BudgetFallback_MatchesStepByStepDefinition)
    {
        const int count = 4096;
        std::vector<Record> records(count);
        for (int i = 0; i < count; ++i)
            records[i] = Record{(i % 2 == 0) ? i : count - i, i};
        std::vector<Record> expected = records;
        ComparatorTrace trace, expectedTrace;
        reference::Sort(expected.data(), count, count, TracingLess{&expectedTrace},
                        static_cast<const TracingEqual*>(nullptr));
        QSort(records.data(), records.data() + count, TracingLess{&trace});
        CHECK(SameRecords(expected, records));
        CHECK_EQUAL(expectedTrace.calls, trace.calls);
        CHECK_EQUAL(expectedTrace.hash, trace.hash);
    }

    TEST(TwoWayPartition_OfEqualValues_SplitsNearTheMiddle)
    {
        std::vector<Record> records = MakeInput(kAllEqual, 32);
        std::pair<Record*, Record*> parts =
            qsort_internal::Partition3Way(records.data(), records.data() + 32, 32, RecordLess{nullptr});
        CHECK_EQUAL(16, parts.first - records.data());
        CHECK_EQUAL(14, parts.second - records.data());

        records = MakeInput(kAllEqual, 33);
        parts = qsort_internal::Partition3Way(records.data(), records.data() + 33, 33, RecordLess{nullptr});
        CHECK_EQUAL(17, parts.first - records.data());
    }

    TEST(ThreeWayPartition_OfEqualValues_LeavesOneLeftAndTwoRight)
    {
        std::vector<Record> records = MakeInput(kAllEqual, 32);
        const std::pair<Record*, Record*> parts = qsort_internal::Partition3Way(
            records.data(), records.data() + 32, 32, RecordLess{nullptr}, RecordEqual());
        CHECK_EQUAL(0, parts.second - records.data());
        CHECK_EQUAL(30, parts.first - records.data());
    }

    TEST(Pivot_UsesTheNintherFromSixtySixElements)
    {
        // With keys 0..n-1 reversed, the median of three of 65 elements and
        // the ninther (step 8) of 66 elements both land on a middle value.
        for (int n : {65, 66})
        {
            const int expected = n == 65 ? 32 : 33;
            std::vector<int> values(n);
            for (int i = 0; i < n; ++i)
                values[i] = n - 1 - i;
            qsort_internal::FindAndMovePivotToLastPosition(values.data(), values.data() + n - 1, n - 1,
                                                           std::less<int>());
            CHECK_EQUAL(expected, values[n - 1]);
        }
        // A ninther-only arrangement: the median of three (first, mid,
        // last) would pick 100; the ninther picks 50.
        std::vector<int> values(66, 50);
        values[0] = 0;
        values[32] = 100;
        values[65] = 200;
        qsort_internal::FindAndMovePivotToLastPosition(values.data(), values.data() + 65, 65, std::less<int>());
        CHECK_EQUAL(50, values[65]);
    }

    PARAMETRIC_TEST_SOURCE(MaxJobCount_FollowsTheHighestBit, (int, int))
    {
        testCase.WithValues(0, 0);
        testCase.WithValues(31, 0);
        testCase.WithValues(63, 0);
        testCase.WithValues(64, 1);
        testCase.WithValues(127, 1);
        testCase.WithValues(128, 2);
        testCase.WithValues(256, 3);
        testCase.WithValues(511, 3);
        testCase.WithValues(512, 4);
        testCase.WithValues(8192, 4);
    }

    PARAMETRIC_TEST(MaxJobCount_FollowsTheHighestBit, (int count, int jobs))
    {
        CHECK_EQUAL(jobs, qsort_internal::MaxJobCountForElementCount(count));
    }

    TEST(MultiThreaded_BelowTheJobThreshold_SortsBeforeReturning)
    {
        std::vector<Record> records = MakeInput(kReversed, 31);
        JobFence fence;
        QSortMultiThreaded(fence, records.data(), records.data() + 31, RecordLess{nullptr}, JobFence(),
                           &g_SortMarker);
        CHECK_EQUAL(1, records[0].key);
        CHECK(!fence.IsEmpty()); // the clean-up job still frees the control block
        SyncFence(fence);
    }

    // The data is produced by a job the sort depends on; a sort that runs at
    // once on the calling thread must wait for it.
    struct FillJob
    {
        std::vector<Record>* records;
        static void Run(void* data)
        {
            std::vector<Record>& records = *static_cast<FillJob*>(data)->records;
            const std::vector<Record> input = MakeInput(kReversed, static_cast<int>(records.size()));
            std::copy(input.begin(), input.end(), records.begin());
        }
    };

    PARAMETRIC_TEST_SOURCE(MultiThreaded_BelowTheJobThreshold_CompletesTheDependencyFirst, (Variant, int))
    {
        for (Variant variant : {kMultiThreaded, kFastMultiThreaded})
            for (int count : {31, 63})
                testCase.WithValues(variant, count);
    }

    PARAMETRIC_TEST(MultiThreaded_BelowTheJobThreshold_CompletesTheDependencyFirst, (Variant variant, int count))
    {
        std::vector<Record> records(count, Record{0, 0});
        FillJob fill = {&records};
        JobFence dependency;
        ScheduleJobDependsInternal(dependency, FillJob::Run, &fill, JobFence(), kNormalJobPriority);
        JobFence fence;
        if (variant == kMultiThreaded)
            QSortMultiThreaded(fence, records.data(), records.data() + count, RecordLess{nullptr}, dependency,
                               &g_SortMarker);
        else
            QSortFastMultiThreaded(fence, records.data(), records.data() + count, RecordLess{nullptr}, RecordEqual(),
                                   dependency, &g_SortMarker);
        SyncFence(fence);
        for (int i = 0; i < count; ++i)
            CHECK_EQUAL(i + 1, records[i].key);
    }

    TEST(BudgetFallback_SortsAdversarialInput)
    {
        // A comparator that counts and an input built to defeat the pivot
        // choice still end sorted: the heap sort takes over.
        std::vector<int> values(4096);
        for (int i = 0; i < 4096; ++i)
            values[i] = (i % 2 == 0) ? i : 4096 - i;
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        QSort(values.data(), values.data() + values.size(), std::less<int>());
        CHECK(expected == values);
    }
}
