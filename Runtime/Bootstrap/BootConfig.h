#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

// The player's first settings: a small table of text keys, each with zero,
// one or several text values, read from "boot.config" in the data folder
// and then from the command line before the scripting runtime starts.
//
// Keys match when they have the same length and equal bytes after folding
// 'A'-'Z' onto 'a'-'z' (no other byte is folded); a key keeps the spelling
// under which it was first added. Keys stand in the order of their first
// insertion, values in the order they were added. A key without values and
// a key with one empty value are different states. Texts are byte copies
// and cannot hold a NUL byte.
//
// The text form (boot.config): blanks are space and tab; line breaks are
// LF, VT, FF and CR; '=' separates a key from its value. Each line is
// "key = value"; blanks around keys and values do not count, empty lines
// are skipped, a key may appear on several lines and collects every value.
// There are no comments, quotes, escapes or sections.
//
// Keys are found through a hash index of their folded bytes, so filling a
// table costs time in proportion to its text; GetKey, GetKeyCount and
// GetValueCount take constant time, GetValue walks the key's values.
//
// No locking: a table is filled and read on one thread at a time (the
// global one on the main thread during start-up).
namespace BootConfig
{
class Data
{
public:
    // An empty table; every entry is allocated and freed under `label`.
    // Allocates nothing, so a table at namespace scope is constant-
    // initialised.
    constexpr explicit Data(MemLabelId label)
        : m_Keys(nullptr), m_KeyCount(0), m_KeyCapacity(0), m_Slots(nullptr), m_SlotMask(0), m_Label(label)
    {
    }
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // Folds command-line arguments in. An argument "-name" (a dash and then
    // anything but the end or a digit) makes "name" the current key and
    // removes every value it had; any other argument ("-", "-1", "text")
    // is appended to the current key, which is the empty key before the
    // first "-name". A null argument only makes sure the current key
    // exists. So the command line overrides the file for each key it names.
    void Init(const char* const* arguments, size_t count);
    // Adds the pairs of a boot.config text (NUL-terminated), in text order,
    // then folds the arguments in.
    void InitFromString(const char* text, const char* const* arguments, size_t count);
    // Reads a boot.config file and proceeds as InitFromString. False, with
    // nothing added and the arguments not folded in, when the path is not a
    // regular file or cannot be opened, or its size cannot be told, or it
    // reads short: a failed read is never parsed as settings.
    bool InitFromFile(const char* path, const char* const* arguments, size_t count);

    bool HasKey(const char* key) const;
    // The key's value at `index`, pointing into the table (valid until Set
    // replaces that key's values or the table dies); null when the key is
    // absent or has no value there.
    const char* GetValue(const char* key, size_t index) const;
    // Stores up to `capacity` of the key's values, in order; returns how
    // many it stored.
    size_t GetValues(const char* key, const char** output, size_t capacity) const;
    size_t GetValueCount(const char* key) const;
    // The name of the key at `index` in key order; null past the last key.
    const char* GetKey(size_t index) const;
    size_t GetKeyCount() const;

    // Adds `value` behind the key's values, creating the key at the end of
    // the table when it is new. A null key does nothing; a null value only
    // creates the key. The sized forms copy exactly the given bytes, so
    // slices of a longer text may be passed.
    void Append(const char* key, const char* value);
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // Makes `value` the key's only value (creating the key as Append does);
    // a null value leaves the key without values. A null key does nothing.
    void Set(const char* key, const char* value);
    void Set(const char* key, size_t keyLength, const char* value, size_t valueLength);

    // Writes the table as boot.config text: "key=value\n" per value, "key=\n"
    // for a key without values. False when the file cannot be created, a
    // write fails or closing it fails.
    bool SaveToFile(const char* path) const;

private:
    struct KeyEntry;
    struct ValueEntry;
    struct Slot;

    KeyEntry* Find(const char* key, size_t keyLength) const;
    KeyEntry* FindOrCreate(const char* key, size_t keyLength);
    void GrowKeys();
    void GrowSlots();
    ValueEntry* NewValue(const char* value, size_t valueLength);
    void FreeValues(KeyEntry* entry);

    // The keys in the order of their first insertion: m_KeyCount of
    // m_KeyCapacity used.
    KeyEntry** m_Keys;
    size_t m_KeyCount;
    size_t m_KeyCapacity;
    // The index: open addressing with linear probing over m_SlotMask + 1
    // slots (a power of two, or no array at all while the table is empty),
    // at most three quarters of them taken, so every probe ends at an empty
    // slot. Entries are never removed.
    Slot* m_Slots;
    size_t m_SlotMask;
    MemLabelId m_Label;
};

// The global table (label kMemBootstrap), filled once at start-up and then
// only read.
extern Data s_Data;

void Init(const char* const* arguments, size_t count);
void InitFromString(const char* text, const char* const* arguments, size_t count);
bool InitFromFile(const char* path, const char* const* arguments, size_t count);
bool HasKey(const char* key);
const char* GetValue(const char* key, size_t index);
} // namespace BootConfig
