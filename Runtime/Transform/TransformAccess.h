#pragma once

#include <cstdint>

struct TransformHierarchy;

// A transform's place in its tree's storage: the storage and the slot,
// passed by value to every operation that works on transforms without
// touching the Transform objects. A null storage (slot -1) means the
// transform has no storage yet. 16 bytes on a 64-bit target: the pointer
// and the slot with four bytes of padding.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    int32_t index;

    static TransformAccess Null() { return TransformAccess{nullptr, -1}; }
    bool IsNull() const { return hierarchy == nullptr; }

    friend bool operator==(const TransformAccess& a, const TransformAccess& b)
    {
        return a.hierarchy == b.hierarchy && a.index == b.index;
    }
    friend bool operator!=(const TransformAccess& a, const TransformAccess& b) { return !(a == b); }
};

// The same pair where nothing is written through it: collections hand these
// out, so a caller cannot change a transform through what it was given.
struct TransformAccessReadOnly
{
    const TransformHierarchy* hierarchy;
    int32_t index;

    TransformAccessReadOnly() = default;
    constexpr TransformAccessReadOnly(const TransformHierarchy* inHierarchy, int32_t inIndex)
        : hierarchy(inHierarchy), index(inIndex)
    {
    }
    // Every access may be read.
    constexpr TransformAccessReadOnly(const TransformAccess& access) : hierarchy(access.hierarchy), index(access.index)
    {
    }

    static TransformAccessReadOnly Null() { return TransformAccessReadOnly(nullptr, -1); }
    bool IsNull() const { return hierarchy == nullptr; }

    friend bool operator==(const TransformAccessReadOnly& a, const TransformAccessReadOnly& b)
    {
        return a.hierarchy == b.hierarchy && a.index == b.index;
    }
    friend bool operator!=(const TransformAccessReadOnly& a, const TransformAccessReadOnly& b) { return !(a == b); }
};

static_assert(sizeof(TransformAccess) == 16 && alignof(TransformAccess) == 8,
              "a transform access is a storage pointer and a 32-bit slot");
static_assert(sizeof(TransformAccessReadOnly) == sizeof(TransformAccess),
              "both accesses share one layout, so arrays of either can be read as the other");
