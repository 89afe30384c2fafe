#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

// For a range sorted under comp: moves each element that compares greater
// than its predecessor forward, keeping the first of every run of
// equivalent elements, and returns the new end.
template<class It, class Compare>
It remove_duplicates(It first, It last, Compare comp)
{
    if (first == last)
        return first;
    It previous = first;
    It current = first;
    for (++current; current != last; previous = current, ++current)
        if (!comp(*previous, *current))
            break;
    if (current == last)
        return last;
    // The write position starts at the first duplicate; each later element
    // is compared with the value that stood before it in the sorted range.
    It write = current;
    for (It next = current + 1; next != last; ++next)
    {
        const bool greater = comp(*current, *next);
        current = next;
        if (greater)
        {
            *write = *next;
            ++write;
        }
    }
    return write;
}

template<class It>
It remove_duplicates(It first, It last)
{
    return remove_duplicates(first, last, std::less<typename std::iterator_traits<It>::value_type>());
}

// Bytewise equality: 0.0f and -0.0f differ, padding takes part.
template<class T>
inline bool CompareMemory(const T& a, const T& b)
{
    return memcmp(&a, &b, sizeof(T)) == 0;
}

// The leading byteCount bytes of the two objects.
template<class T>
inline bool CompareMemorySized(const T& a, const T& b, size_t byteCount)
{
    return memcmp(&a, &b, byteCount) == 0;
}

template<class T>
inline bool CompareMemoryCount(const T* a, const T* b, size_t count)
{
    return memcmp(a, b, count * sizeof(T)) == 0;
}

// Euclid's method. A zero argument gives the other one (the divisor of
// everything), never a division by zero.
template<class T>
inline T GreatestCommonDenominator(T a, T b)
{
    if (b == 0)
        return a;
    if (a == 0)
        return b;
    for (;;)
    {
        a = a % b;
        if (a == 0)
            return b;
        b = b % a;
        if (b == 0)
            return a;
    }
}

// 0 when either argument is 0.
template<class T>
inline T LeastCommonMultiple(T a, T b)
{
    const T g = GreatestCommonDenominator(a, b);
    return g == 0 ? 0 : a * (b / g);
}
