#include "Runtime/Mono/LazyScriptCache.h"

#include <cstring>
#include <functional>

#include <sparsehash/dense_hash_map>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const uint32_t kLazyScriptCacheSeed = 0x8F37154Bu;

// The answer for one key, with the name it was found for: a second name of
// the class with the same hash must not be given the first name's method.
struct CachedMethod
{
    ScriptingMethodPtr method;
    core::string name;
};

typedef google::dense_hash_map<
    LazyScriptCache::Key, CachedMethod, LazyScriptCache::KeyHasher, std::equal_to<LazyScriptCache::Key>,
    DenseHashMapAllocator<std::pair<const LazyScriptCache::Key, CachedMethod>, kMemLazyScriptCacheId>>
    LazyMethodTable;

// A null class never enters the table, so keys with a null class are free
// to mark empty and deleted buckets.
const LazyScriptCache::Key kLazyCacheEmptyKey = {nullptr, 0};
const LazyScriptCache::Key kLazyCacheDeletedKey = {nullptr, -1};

LazyMethodTable* gMethodTable = nullptr;

// The default table: 32 buckets, doubling above half full, shrinking below
// a fifth (16 and 6 at 32 buckets).
void SetLazyCacheSpecialKeys(LazyMethodTable& table)
{
    table.set_empty_key(kLazyCacheEmptyKey);
    table.set_deleted_key(kLazyCacheDeletedKey);
}

RegisterRuntimeInitializeAndCleanup sLazyScriptCacheRegistration(LazyScriptCache::StaticInitialize,
                                                                 LazyScriptCache::StaticDestroy, 0);
} // namespace

size_t LazyScriptCache::KeyHasher::operator()(const Key& key) const
{
    // The pointer and the name hash without the padding that follows them
    // in the key.
    unsigned char bytes[sizeof(key.klass) + sizeof(key.nameHash)];
    memcpy(bytes, &key.klass, sizeof(key.klass));
    memcpy(bytes + sizeof(key.klass), &key.nameHash, sizeof(key.nameHash));
    return XXH32(bytes, sizeof(bytes), kLazyScriptCacheSeed);
}

void LazyScriptCache::StaticInitialize(void*)
{
    gMethodTable = KAVEX_NEW(LazyMethodTable, kMemLazyScriptCache)();
    SetLazyCacheSpecialKeys(*gMethodTable);
    GlobalCallbacks::Get().afterAssembliesReloaded.Register(ClearCache);
}

void LazyScriptCache::StaticDestroy(void*)
{
    GlobalCallbacks::Get().afterAssembliesReloaded.Unregister(ClearCache);
    KAVEX_DELETE(gMethodTable, kMemLazyScriptCache);
    gMethodTable = nullptr;
}

void LazyScriptCache::ClearCache()
{
    if (gMethodTable == nullptr)
        return;
    // clear() would keep no more than the table's minimum of buckets; a
    // fresh table starts at the initial size again.
    LazyMethodTable fresh;
    SetLazyCacheSpecialKeys(fresh);
    gMethodTable->swap(fresh);
}

int32_t LazyScriptCache::HashMethodName(const char* name)
{
    return static_cast<int32_t>(XXH32(name, strlen(name), kLazyScriptCacheSeed));
}

ScriptingMethodPtr LazyScriptCache::FindAndCacheMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr)
        return ScriptingMethodPtr();
    if (gMethodTable == nullptr)
        return Scripting::GetMethodWithSearchOptions(klass, name, ScriptingMethodFiltering::kInstanceMethodsOnly);

    const Key key = {klass, HashMethodName(name)};
    LazyMethodTable::const_iterator found = gMethodTable->find(key);
    if (found != gMethodTable->end() && found->second.name == name)
        return found->second.method;

    const ScriptingMethodPtr method =
        Scripting::GetMethodWithSearchOptions(klass, name, ScriptingMethodFiltering::kInstanceMethodsOnly);
    // A name whose hash collides with a cached one is answered by its own
    // search every time; the entry keeps the name that came first.
    if (found == gMethodTable->end())
        gMethodTable->insert(std::make_pair(key, CachedMethod{method, core::string(name)}));
    return method;
}

size_t LazyScriptCache::GetCachedMethodCount()
{
    return gMethodTable != nullptr ? gMethodTable->size() : 0;
}

size_t LazyScriptCache::GetBucketCount()
{
    return gMethodTable != nullptr ? gMethodTable->bucket_count() : 0;
}

namespace Scripting
{
ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name)
{
    return LazyScriptCache::FindAndCacheMethod(klass, name);
}
} // namespace Scripting
