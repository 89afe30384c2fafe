#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// Remembers, per managed class and method name, the instance method that a
// search by name found in the class or its bases, so that the paths calling
// script methods by name (animation events, SendMessage from scripts) search
// once per class and name. Failed searches are remembered too.
//
// Entries are found by the name's 32-bit hash and checked against the name
// itself: of two names of one class with the same hash, the one cached
// first keeps the entry and the other is searched each time. Every assembly
// reload empties the table, since class pointers may be reused by new
// classes afterwards.
//
// One process-wide table, made at runtime initialisation; main thread only.
class LazyScriptCache
{
public:
    struct Key
    {
        ScriptingClassPtr klass;
        int32_t nameHash;

        bool operator==(const Key& other) const { return klass == other.klass && nameHash == other.nameHash; }
    };

    // XXH32 of the class pointer followed by the name hash.
    struct KeyHasher
    {
        size_t operator()(const Key& key) const;
    };

    enum
    {
        kInitialBucketCount = 32
    };

    // Makes the table and registers ClearCache to run after every assembly
    // reload.
    static void StaticInitialize(void*);
    // Removes that registration and frees the table.
    static void StaticDestroy(void*);

    // Back to an empty table of kInitialBucketCount buckets.
    static void ClearCache();

    // The cached answer for (klass, name), searching and caching it first
    // when there is none. A null class answers null and caches nothing.
    static ScriptingMethodPtr FindAndCacheMethod(ScriptingClassPtr klass, const char* name);

    // The hash a name is cached under.
    static int32_t HashMethodName(const char* name);

    // The number of cached answers and of buckets (diagnostics and tests).
    static size_t GetCachedMethodCount();
    static size_t GetBucketCount();
};

namespace Scripting
{
// The instance method of that name in the class or its nearest base that
// has one; null when none. Cached per class and name (LazyScriptCache).
ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name);
} // namespace Scripting
