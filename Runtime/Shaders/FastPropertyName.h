#pragma once

#include <cstdint>

// Shader property names as small integers: each name is registered once in
// a process-wide table and known by its index from then on, so materials
// and command buffers compare and look up properties by number. Names are
// registered in order and never forgotten.
//
// The top two bits of a value name the built-in shader parameters that the
// graphics device keeps in one record: 01 a built-in vector, 10 a built-in
// matrix, 11 a built-in texture environment, the low 30 bits its index.
// -1 (all bits set) is the empty name, not a texture environment. The
// built-in names live in the graphics device layer, above this one; it
// hands its lookups in with SetFastPropertyBuiltinNames while its name
// tables exist.
namespace Trexel
{
enum : uint32_t
{
    kFastPropertyBuiltinMask = 0xC0000000u,
    kFastPropertyBuiltinVector = 0x40000000u,
    kFastPropertyBuiltinMatrix = 0x80000000u,
    kFastPropertyBuiltinTexEnv = 0xC0000000u,
    kFastPropertyIndexMask = 0x3FFFFFFFu
};

struct FastPropertyName
{
    // -1 until Init; callers set it to -1 before Init.
    int index = -1;

    // Sets `index`: -1 for "<noninit>"; the registration index of a name
    // registered before; else, when the built-in names are installed, the
    // flagged index of a built-in vector, matrix or texture environment
    // (tried in that order); else a new registration index. The same text
    // gives the same value for as long as the installed names do not
    // change; any thread.
    void Init(const char* name);
    // The registered text of `index`, the table name of a built-in; empty
    // for an index never handed out (and for a built-in while no names are
    // installed).
    const char* GetName() const;

    bool IsEmpty() const { return index == -1; }
    // Built-in family bits are set and the value is not the empty name.
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & kFastPropertyBuiltinMask) != 0; }
    bool IsBuiltinVector() const
    {
        return (static_cast<uint32_t>(index) & kFastPropertyBuiltinMask) == kFastPropertyBuiltinVector;
    }
    bool IsBuiltinMatrix() const
    {
        return (static_cast<uint32_t>(index) & kFastPropertyBuiltinMask) == kFastPropertyBuiltinMatrix;
    }
    bool IsBuiltinTexEnv() const
    {
        return IsBuiltin() && (static_cast<uint32_t>(index) & kFastPropertyBuiltinMask) == kFastPropertyBuiltinTexEnv;
    }
    // The index within its built-in family (the low 30 bits).
    int BuiltinIndex() const { return static_cast<int>(static_cast<uint32_t>(index) & kFastPropertyIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
};

// The built-in name lookups of the graphics device. `find` gives true and
// the flagged value (family bits OR index) for a built-in name; `name` gives
// the table name of a flagged value, or null. Both are read from any thread.
struct FastPropertyBuiltinNames
{
    bool (*find)(const char* name, int* flaggedIndex);
    const char* (*name)(int flaggedIndex);
};

// Installs the lookups (null removes them). The record must outlive its
// installation; installing while other threads initialise names is allowed
// (they see the old or the new lookups).
void SetFastPropertyBuiltinNames(const FastPropertyBuiltinNames* names);
} // namespace Trexel
