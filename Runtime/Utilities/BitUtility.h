#pragma once

#include <cstddef>
#include <cstdint>

// Population counts of single masks and of small fixed arrays of masks.

inline int BitsInMask(uint32_t v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((v * 0x01010101u) >> 24);
}

inline int BitsInMask(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// Literals such as ~0ull are unsigned long long, a type apart from uint64_t.
inline int BitsInMask(unsigned long long v)
{
    return BitsInMask(static_cast<uint64_t>(v));
}

namespace BitUtilityDetail
{
template<typename T>
inline T CarryOf(T x, T y, T z)
{
    return (x & y) | (z & (x ^ y));
}

// Carry-save adders: the words are summed bitwise into ones, twos and fours
// so that four words take three counts and eight words take four.
template<typename T>
inline int BitsInFour(const T* w)
{
    const T t = w[0] ^ w[1];
    const T ones = t ^ w[2] ^ w[3];
    const T carryA = w[0] & w[1];
    const T carryB = (t & w[2]) | ((t ^ w[2]) & w[3]);
    const T twos = carryA ^ carryB;
    const T fours = carryA & carryB;
    return BitsInMask(ones) + 2 * BitsInMask(twos) + 4 * BitsInMask(fours);
}

template<typename T>
inline int BitsInEight(const T* w)
{
    const T t = w[0] ^ w[1];
    const T carry1 = w[0] & w[1];
    const T carry2 = CarryOf(t, w[2], w[3]);
    const T u = t ^ w[2] ^ w[3];
    const T carry3 = CarryOf(u, w[4], w[5]);
    const T v = u ^ w[4] ^ w[5];
    const T carry4 = CarryOf(v, w[6], w[7]);
    const T ones = v ^ w[6] ^ w[7];
    const T twos = carry2 ^ carry1 ^ carry3 ^ carry4;
    const T fours1 = carry2 & carry1;
    const T fours2 = CarryOf(carry2 ^ carry1, carry3, carry4);
    return BitsInMask(ones) + 2 * BitsInMask(twos) + 4 * (BitsInMask(fours1) + BitsInMask(fours2));
}

template<typename T, size_t N>
struct BitsInArrayImpl;
template<typename T>
struct BitsInArrayImpl<T, 4>
{
    static int Count(const T* w) { return BitsInFour(w); }
};
template<typename T>
struct BitsInArrayImpl<T, 8>
{
    static int Count(const T* w) { return BitsInEight(w); }
};
} // namespace BitUtilityDetail

// Total set bits of exactly 4 or 8 words of 32 or 64 bits.
template<typename T, size_t N>
inline int BitsInArray(const T (&words)[N])
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "BitsInArray counts 32-bit or 64-bit words");
    return BitUtilityDetail::BitsInArrayImpl<T, N>::Count(words);
}
