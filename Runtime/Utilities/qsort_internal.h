#pragma once

#include <algorithm>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// The engine's introspective quicksort (its job forms are in
// Runtime/Jobs/QSortJobs.h): ranges below 32 elements are
// insertion sorted (so they come out stable), each partition decays the
// budget to three quarters, and a range whose budget runs out is heap sorted.
// Only the smaller part is recursed on, so the depth stays below log2(n).
namespace qsort_internal
{
enum
{
    kInsertionSortThreshold = 32,
    kNintherThreshold = 64 // lastIndex above this uses Tukey's ninther
};

template<class It, class Less>
inline void MedianOfThreeSwap(It a, It b, It c, Less less)
{
    if (less(*b, *a))
        std::iter_swap(a, b);
    if (less(*c, *b))
        std::iter_swap(b, c);
    if (less(*b, *a))
        std::iter_swap(a, b);
}

template<class It, class Size, class Less>
inline void FindAndMovePivotToLastPosition(It first, It lastElement, Size lastIndex, Less less)
{
    It mid = first + lastIndex / 2;
    if (lastIndex <= kNintherThreshold)
    {
        MedianOfThreeSwap(first, mid, lastElement, less);
    }
    else
    {
        const Size s = lastIndex / 8;
        MedianOfThreeSwap(first, first + s, first + 2 * s, less);
        MedianOfThreeSwap(mid - s, mid, mid + s, less);
        MedianOfThreeSwap(lastElement - 2 * s, lastElement - s, lastElement, less);
        MedianOfThreeSwap(first + s, mid, lastElement - s, less);
    }
    std::iter_swap(mid, lastElement);
}

// The scans compare against a copy of the pivot when the element is small
// and trivially copyable: the copy has the same value, and unlike a
// reference into the range it stays in registers across the swaps. The
// pivot's own slot is never written during a partition, so both forms see
// the same value throughout.
template<class T, bool kCopy = std::is_trivially_copyable<T>::value && sizeof(T) <= 32>
struct PivotValue
{
    explicit PivotValue(const T& pivot) : value(pivot) {}
    const T& value;
};

template<class T>
struct PivotValue<T, true>
{
    explicit PivotValue(const T& pivot) : value(pivot) {}
    const T value;
};

// The two scans of a partition. ScanUp advances i while i != end and
// less(*i, v); ScanDown moves j back while j != first and less(v, *j).
// Both ask exactly those questions in that order; the position test is only
// done once per four elements while at least four remain.
template<class It, class T, class Less>
inline It ScanUp(It i, It end, const T& v, Less& less)
{
    while (end - i >= 4)
    {
        if (!less(i[0], v))
            return i;
        if (!less(i[1], v))
            return i + 1;
        if (!less(i[2], v))
            return i + 2;
        if (!less(i[3], v))
            return i + 3;
        i += 4;
    }
    while (i != end && less(*i, v))
        ++i;
    return i;
}

template<class It, class T, class Less>
inline It ScanDown(It j, It first, const T& v, Less& less)
{
    while (j - first >= 4)
    {
        if (!less(v, j[0]))
            return j;
        if (!less(v, j[-1]))
            return j - 1;
        if (!less(v, j[-2]))
            return j - 2;
        if (!less(v, j[-3]))
            return j - 3;
        j -= 4;
    }
    while (j != first && less(v, *j))
        --j;
    return j;
}

// Two-way partition around the selected pivot. Returns (rightFirst,
// leftLast); the pivot alone lies between them. Both scans are bounded by
// position, so a comparator that is not a strict weak ordering never leads
// outside the range.
template<class It, class Size, class Less>
inline std::pair<It, It> Partition3Way(It first, It last, Size count, Less less)
{
    typedef typename std::iterator_traits<It>::value_type T;
    (void)last;
    const Size r = count - 1;
    const It pivotSlot = first + r;
    FindAndMovePivotToLastPosition(first, pivotSlot, r, less);
    const PivotValue<T> pivot(*pivotSlot);
    const T& v = pivot.value;

    // i and j are the positions each scan looks at next.
    It i = first;
    It j = pivotSlot - 1;
    for (;;)
    {
        i = ScanUp(i, pivotSlot, v, less);
        j = ScanDown(j, first, v, less);
        if (!(i < j))
            break;
        std::iter_swap(i, j);
        ++i;
        --j;
    }
    std::iter_swap(i, pivotSlot);
    return std::pair<It, It>(i + 1, i - 1);
}

// Three-way partition: elements equal to the pivot are gathered at both ends
// during the scan and moved next to the pivot afterwards.
template<class It, class Size, class Less, class Equal>
inline std::pair<It, It> Partition3Way(It first, It last, Size count, Less less, Equal equal)
{
    typedef typename std::iterator_traits<It>::value_type T;
    (void)last;
    const Size r = count - 1;
    const It pivotSlot = first + r;
    FindAndMovePivotToLastPosition(first, pivotSlot, r, less);
    const PivotValue<T> pivot(*pivotSlot);
    const T& v = pivot.value;

    It i = first;
    It j = pivotSlot - 1;
    It leftEqualEnd = first;        // [first, leftEqualEnd) equal the pivot
    It rightEqualBegin = pivotSlot; // [rightEqualBegin, pivotSlot) equal it
    for (;;)
    {
        i = ScanUp(i, pivotSlot, v, less);
        j = ScanDown(j, first, v, less);
        if (!(i < j))
            break;
        std::iter_swap(i, j);
        if (equal(*i, v))
        {
            std::iter_swap(leftEqualEnd, i);
            ++leftEqualEnd;
        }
        if (equal(v, *j))
        {
            --rightEqualBegin;
            std::iter_swap(j, rightEqualBegin);
        }
        ++i;
        --j;
    }
    std::iter_swap(i, pivotSlot);
    // All but the innermost element of each gathered run move next to the
    // pivot, as the classic form of this partition does.
    It leftLast = i - 1;
    It rightFirst = i + 1;
    for (It k = first; k + 1 < leftEqualEnd; ++k, --leftLast)
        std::iter_swap(k, leftLast);
    for (It k = pivotSlot - 1; k > rightEqualBegin; --k, ++rightFirst)
        std::iter_swap(rightFirst, k);
    return std::pair<It, It>(rightFirst, leftLast);
}

// Stable insertion sort. Each element moves down by shifting its
// predecessors up one place while it is less than the one before it, which
// asks the comparator the same questions as swapping it down step by step.
template<class It, class Less>
inline void InsertionSort(It first, It last, Less less)
{
    typedef typename std::iterator_traits<It>::value_type T;
    for (It i = first + 1; i < last; ++i)
    {
        if (!less(*i, *(i - 1)))
            continue;
        T value = std::move(*i);
        It j = i;
        do
        {
            *j = std::move(*(j - 1));
            --j;
        } while (j != first && less(value, *(j - 1)));
        *j = std::move(value);
    }
}

// What remains of a range once the partitioning loop stops.
template<class It, class Less>
inline void FinishRange(It first, It last, Less less)
{
    if (last - first >= kInsertionSortThreshold)
    {
        std::make_heap(first, last, less);
        std::sort_heap(first, last, less);
    }
    else if (last - first >= 2)
    {
        InsertionSort(first, last, less);
    }
}

template<class It, class Size, class Less>
void QSort(It first, It last, Size budget, Less less)
{
    while (budget > 0 && last - first >= kInsertionSortThreshold)
    {
        const std::pair<It, It> parts = Partition3Way(first, last, static_cast<Size>(last - first), less);
        budget = budget / 2 + budget / 4;
        const Size leftCount = static_cast<Size>(parts.second + 1 - first);
        const Size rightCount = static_cast<Size>(last - parts.first);
        if (leftCount < rightCount)
        {
            QSort(first, parts.second + 1, leftCount, less);
            first = parts.first;
        }
        else
        {
            QSort(parts.first, last, rightCount, less);
            last = parts.second + 1;
        }
    }
    FinishRange(first, last, less);
}

template<class It, class Size, class Less, class Equal>
void QSortFast(It first, It last, Size budget, Less less, Equal equal)
{
    while (budget > 0 && last - first >= kInsertionSortThreshold)
    {
        const std::pair<It, It> parts = Partition3Way(first, last, static_cast<Size>(last - first), less, equal);
        budget = budget / 2 + budget / 4;
        const Size leftCount = static_cast<Size>(parts.second + 1 - first);
        const Size rightCount = static_cast<Size>(last - parts.first);
        if (leftCount < rightCount)
        {
            QSortFast(first, parts.second + 1, leftCount, less, equal);
            first = parts.first;
        }
        else
        {
            QSortFast(parts.first, last, rightCount, less, equal);
            last = parts.second + 1;
        }
    }
    FinishRange(first, last, less);
}
} // namespace qsort_internal

template<class It, class Less>
inline void QSort(It first, It last, Less less)
{
    qsort_internal::QSort(first, last, static_cast<int>(last - first), less);
}

// For ranges with many equal keys. equal(a, b) must hold exactly when
// neither less(a, b) nor less(b, a).
template<class It, class Less, class Equal>
inline void QSortFast(It first, It last, Less less, Equal equal)
{
    qsort_internal::QSortFast(first, last, static_cast<int>(last - first), less, equal);
}
