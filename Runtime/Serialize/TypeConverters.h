#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

class SafeBinaryRead;

// Reads the stored value of the reader's current field and stores it,
// converted, at the address given (the requested field's value). True when
// it stored a value.
typedef bool SafeBinaryReadConverterFunction(void* data, SafeBinaryRead& reader);
typedef SafeBinaryReadConverterFunction* SafeBinaryReadConverter;

// Orders C strings by their text, so that equal names at different
// addresses are one key.
struct SerializeNameLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};
struct SerializeNamePairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = strcmp(a.first, b.first);
        return first != 0 ? first < 0 : strcmp(a.second, b.second) < 0;
    }
};

// --- Converters --------------------------------------------------------
// One table for the process, keyed by (stored type name, requested type
// name). The key texts are not copied: they must outlive the table (string
// literals, type names of registered classes). Registration happens during
// start-up on the main thread; afterwards any number of readers look the
// table up without a lock.

// The converter registered for the pair, or null.
SafeBinaryReadConverter FindConverter(const char* storedType, const char* requestedType);
// The number of registered pairs.
size_t GetConverterCount();

// --- Allowed renames ----------------------------------------------------
// Maps (type name, current field name) to the set of names under which the
// field may be stored. Not thread-safe while written; read-only afterwards.
struct AllowNameConversions
{
    typedef std::set<const char*, SerializeNameLess> OldNames;
    typedef std::map<std::pair<const char*, const char*>, OldNames, SerializeNamePairLess> Conversions;

    Conversions conversions;
    // Old names (not the keys) are copied into the table and freed with it.
    bool ownsOldNames = false;
};

// Adds oldName to the set of (typeName, newName); a name is stored once.
void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName);
// The same on the global table (created on first use).
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
// The same on the global table for every non-abstract class derived from
// the class named typeName (itself included when it is not abstract), under
// each class's own name. An unknown name registers nothing.
void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName);

// A new empty table that owns its old names; free it with
// DestroyAllowNameConversions.
AllowNameConversions* CreateAllowNameConversions();
void DestroyAllowNameConversions(AllowNameConversions* table);

// The old names registered for (typeName, newName), or null when the table
// is null or has no such key.
const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName,
                                                              const char* newName);
// The global table; null before its initialisation and after its clean-up.
AllowNameConversions* GetGlobalAllowNameConversions();
// Runtime initialisation and clean-up of the global table.
void InitializeGlobalNameConversion(void*);
void CleanupGlobalNameConversion(void*);

// Whether the global table lets `oldName` stand for `newName` in `typeName`.
bool AllowNameConversion(const char* typeName, const char* oldName, const char* newName);
// Forgets one rename of the global table (tests that restore the table).
void UnregisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
