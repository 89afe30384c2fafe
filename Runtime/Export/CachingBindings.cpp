// KavexEngine.Cache's and KavexEngine.Caching's internal calls: the caches
// of downloaded bundles, their space and expiry, the cached versions of a
// bundle, and the list of caches the player searches. Every call is static
// and runs on the main thread.
//
// A cache is named by its handle, which the caching manager never gives out
// twice in a run: a handle whose cache was removed names nothing for good,
// and the calls that need a cache refuse it ("Cache is invalid.") before
// the manager changes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// KavexEngine.Cache: the handle alone.
struct ScriptingCache
{
    int handle;
};

// One element of Caching.index as the managed struct lays it out.
struct ScriptingCacheIndex
{
    ScriptingStringPtr name;
    int32_t bytesUsed;
    int32_t expires;
};

const char kCacheIsInvalid[] = "Cache is invalid.";
const char kEmptyBundleName[] = "Input AssetBundle name cannot be null or empty.";

Cache& CacheOrRaise(int handle)
{
    Cache* cache = GetCachingManager().GetCacheByHandle(handle);
    if (cache == nullptr)
        Scripting::RaiseInvalidOperationException("%s", kCacheIsInvalid);
    return *cache;
}

// Maximum minus used while used is below the maximum (signed), else 0.
int64_t SpaceFreeOf(const Cache& cache)
{
    const int64_t used = static_cast<int64_t>(cache.GetBytesUsed());
    const int64_t maximum = cache.GetMaximumDiskSpace();
    return used < maximum ? maximum - used : 0;
}

void RaiseIfEmptyBundleName(ScriptingStringPtr name)
{
    if (ICallString(name).Utf16CodeUnits() == 0)
        Scripting::RaiseArgumentException("%s", kEmptyBundleName);
}

ScriptingClassPtr CachingCoreClass(const char* name)
{
    return OptionalType(kCoreModuleAssembly, "KavexEngine", name);
}

int CacheHandleOf(const Cache* cache)
{
    return cache != nullptr ? cache->GetHandle() : 0;
}
} // namespace

// --- KavexEngine.Cache ---

unsigned char Cache_CUSTOM_IsValidInternal(int handle)
{
    ThreadAndSerializationSafeCheck("IsValidInternal");
    return GetCachingManager().GetCacheByHandle(handle) != nullptr ? 1 : 0;
}

unsigned char Cache_CUSTOM_IsReadonlyInternal(int handle)
{
    ThreadAndSerializationSafeCheck("IsReadonlyInternal");
    return CacheOrRaise(handle).IsReadOnly() ? 1 : 0;
}

ScriptingStringPtr Cache_CUSTOM_GetPathInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetPathInternal");
    return scripting_string_new(CacheOrRaise(handle).GetPath());
}

int Cache_CUSTOM_GetIndexInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetIndexInternal");
    return GetCachingManager().GetCacheIndexByHandle(handle);
}

int64_t Cache_CUSTOM_GetSpaceFreeInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetSpaceFreeInternal");
    return SpaceFreeOf(CacheOrRaise(handle));
}

int64_t Cache_CUSTOM_GetMaximumDiskSpaceAvailableInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetMaximumDiskSpaceAvailableInternal");
    return CacheOrRaise(handle).GetMaximumDiskSpace();
}

void Cache_CUSTOM_SetMaximumDiskSpaceAvailableInternal(int handle, int64_t bytes)
{
    ThreadAndSerializationSafeCheck("SetMaximumDiskSpaceAvailableInternal");
    CacheOrRaise(handle).SetMaximumDiskSpaceAvailable(bytes);
}

int64_t Cache_CUSTOM_GetCachingDiskSpaceUsedInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetCachingDiskSpaceUsedInternal");
    return static_cast<int64_t>(CacheOrRaise(handle).GetBytesUsed());
}

int Cache_CUSTOM_GetExpirationDelay(int handle)
{
    ThreadAndSerializationSafeCheck("GetExpirationDelay");
    return CacheOrRaise(handle).GetExpirationDelay();
}

void Cache_CUSTOM_SetExpirationDelay(int handle, int seconds)
{
    ThreadAndSerializationSafeCheck("SetExpirationDelay");
    CacheOrRaise(handle).SetExpirationDelay(seconds);
}

unsigned char Cache_CUSTOM_IsReadyInternal(int handle)
{
    ThreadAndSerializationSafeCheck("IsReadyInternal");
    return CacheOrRaise(handle).IsReady() ? 1 : 0;
}

unsigned char Cache_CUSTOM_ClearCacheInternal(int handle)
{
    ThreadAndSerializationSafeCheck("ClearCacheInternal");
    return CacheOrRaise(handle).ClearCache() ? 1 : 0;
}

// --- KavexEngine.Caching ---

unsigned char Caching_CUSTOM_ClearCache()
{
    ThreadAndSerializationSafeCheck("ClearCache");
    return GetCachingManager().ClearCache() ? 1 : 0;
}

// Withdrawn member.
int Caching_CUSTOM_GetVersionFromCache(ScriptingStringPtr)
{
    ThreadAndSerializationSafeCheck("GetVersionFromCache");
    return -1;
}

unsigned char Caching_CUSTOM_INTERNAL_CALL_ClearCachedVersion(ScriptingStringPtr name, const Hash128& hash)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_ClearCachedVersion");
    RaiseIfEmptyBundleName(name);
    CachedAssetBundle bundle;
    bundle.name = ICallString(name).ToUTF8();
    bundle.hash = hash;
    return GetCachingManager().ClearCachedVersion(bundle) ? 1 : 0;
}

unsigned char Caching_CUSTOM_INTERNAL_CALL_ClearOtherCachedVersions(ScriptingStringPtr name, const Hash128& hash)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_ClearOtherCachedVersions");
    RaiseIfEmptyBundleName(name);
    return GetCachingManager().ClearCachedVersions(ICallString(name).ToUTF8(), hash, true) ? 1 : 0;
}

unsigned char Caching_CUSTOM_ClearAllCachedVersions(ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("ClearAllCachedVersions");
    RaiseIfEmptyBundleName(name);
    return GetCachingManager().ClearCachedVersions(ICallString(name).ToUTF8(), Hash128(), false) ? 1 : 0;
}

ScriptingArrayPtr Caching_CUSTOM_GetCachedVersions(ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("GetCachedVersions");
    ScriptingClassPtr hashClass = CachingCoreClass("Hash128");
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    GetCachingManager().GetCachedVersions(ICallString(name).ToUTF8(), hashes);
    ScriptingArrayPtr array = scripting_array_new(hashClass, sizeof(Hash128), hashes.size());
    if (!hashes.empty())
        memcpy(scripting_array_element_ptr(array, 0, sizeof(Hash128)), hashes.data(), hashes.size() * sizeof(Hash128));
    return array;
}

// Fills the managed List<Hash128> in place: a backing array shorter than
// the versions is replaced, the versions go in from slot 0, the count is
// set and the version number goes up by one.
void Caching_CUSTOM_GetCachedVersionsInternal(ScriptingStringPtr name, ScriptingObjectPtr list)
{
    ThreadAndSerializationSafeCheck("GetCachedVersionsInternal");
    Scripting::RaiseIfNull(list);
    ScriptingListFields fields;
    if (!FindScriptingListFields(list, fields))
        Scripting::RaiseArgumentException("%s", "The list has no backing array.");
    ScriptingClassPtr hashClass = CachingCoreClass("Hash128");

    dynamic_array<Hash128> hashes(kMemTempAlloc);
    GetCachingManager().GetCachedVersions(ICallString(name).ToUTF8(), hashes);
    const int count = static_cast<int>(hashes.size());
    ScriptingArrayPtr items = ResizeScriptingList(list, fields, hashClass, sizeof(Hash128), count);
    if (count > 0)
        memcpy(scripting_array_element_ptr(items, 0, sizeof(Hash128)), hashes.data(), hashes.size() * sizeof(Hash128));
}

unsigned char Caching_CUSTOM_INTERNAL_CALL_IsVersionCached(ScriptingStringPtr url, ScriptingStringPtr name,
                                                           const Hash128& hash)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_IsVersionCached");
    return GetCachingManager().IsCached(ICallString(url).ToUTF8(), ICallString(name).ToUTF8(), hash) ? 1 : 0;
}

unsigned char Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed(ScriptingStringPtr url, ScriptingStringPtr name,
                                                      const Hash128& hash)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_MarkAsUsed");
    return GetCachingManager().MarkAsUsed(ICallString(url).ToUTF8(), ICallString(name).ToUTF8(), hash) ? 1 : 0;
}

ScriptingArrayPtr Caching_Get_Custom_PropIndex()
{
    ThreadAndSerializationSafeCheck("get_index");
    ScriptingClassPtr indexClass = CachingCoreClass("CacheIndex");
    const std::vector<Cache*>& caches = GetGlobalCachingManager().GetCacheIndices();
    const int elementSize = indexClass != nullptr ? scripting_class_array_element_size(indexClass) : 0;
    if (elementSize < static_cast<int>(sizeof(ScriptingCacheIndex)))
        Scripting::RaiseNullException("%s", "CacheIndex");
    ScriptingArrayPtr array = scripting_array_new(indexClass, elementSize, caches.size());
    for (size_t i = 0; i < caches.size(); ++i)
    {
        ScriptingCacheIndex* element =
            static_cast<ScriptingCacheIndex*>(scripting_array_element_ptr(array, static_cast<int>(i), elementSize));
        element->name = scripting_string_new(caches[i]->GetName());
        element->bytesUsed = static_cast<int32_t>(caches[i]->GetBytesUsed());
        element->expires = static_cast<int32_t>(caches[i]->GetExpirationTime());
    }
    return array;
}

// The properties of the current cache; a manager without one (no cache
// root could be made) answers 0 and ignores the setters.
int64_t Caching_Get_Custom_PropSpaceFree()
{
    ThreadAndSerializationSafeCheck("get_spaceFree");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? SpaceFreeOf(*current) : 0;
}

int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace()
{
    ThreadAndSerializationSafeCheck("get_maximumAvailableDiskSpace");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? current->GetMaximumDiskSpace() : 0;
}

void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes)
{
    ThreadAndSerializationSafeCheck("set_maximumAvailableDiskSpace");
    if (Cache* current = GetCachingManager().GetCurrentCache())
        current->SetMaximumDiskSpaceAvailable(bytes);
}

int64_t Caching_Get_Custom_PropSpaceOccupied()
{
    ThreadAndSerializationSafeCheck("get_spaceOccupied");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? static_cast<int64_t>(current->GetBytesUsed()) : 0;
}

int Caching_Get_Custom_PropSpaceAvailable()
{
    ThreadAndSerializationSafeCheck("get_spaceAvailable");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? static_cast<int>(static_cast<uint32_t>(SpaceFreeOf(*current))) : 0;
}

int Caching_Get_Custom_PropSpaceUsed()
{
    ThreadAndSerializationSafeCheck("get_spaceUsed");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? static_cast<int>(static_cast<uint32_t>(current->GetBytesUsed())) : 0;
}

int Caching_Get_Custom_PropExpirationDelay()
{
    ThreadAndSerializationSafeCheck("get_expirationDelay");
    const Cache* current = GetCachingManager().GetCurrentCache();
    return current != nullptr ? current->GetExpirationDelay() : 0;
}

void Caching_Set_Custom_PropExpirationDelay(int seconds)
{
    ThreadAndSerializationSafeCheck("set_expirationDelay");
    if (Cache* current = GetCachingManager().GetCurrentCache())
        current->SetExpirationDelay(seconds);
}

unsigned char Caching_Get_Custom_PropCompressionEnabled()
{
    ThreadAndSerializationSafeCheck("get_compressionEnabled");
    return GetCachingManager().GetCompressionEnabled() ? 1 : 0;
}

void Caching_Set_Custom_PropCompressionEnabled(unsigned char enabled)
{
    ThreadAndSerializationSafeCheck("set_compressionEnabled");
    GetCachingManager().SetCompressionEnabled(Bindings::FromScriptBool(enabled));
}

unsigned char Caching_Get_Custom_PropReady()
{
    ThreadAndSerializationSafeCheck("get_ready");
    return GetCachingManager().GetIsReady() ? 1 : 0;
}

void Caching_CUSTOM_INTERNAL_CALL_AddCache_Internal(ScriptingStringPtr path, unsigned char readOnly,
                                                    ScriptingCache* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_AddCache_Internal");
    result->handle = GetCachingManager().AddCachePath(ICallString(path).ToUTF8(), Bindings::FromScriptBool(readOnly));
}

void Caching_CUSTOM_INTERNAL_CALL_GetCacheAt(int index, ScriptingCache* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetCacheAt");
    CachingManager& manager = GetCachingManager();
    if (index < 0 || index >= manager.GetCacheCount())
        Scripting::RaiseOutOfRangeException("Invalid input cache index %d", index);
    result->handle = manager.GetCacheAt(index)->GetHandle();
}

void Caching_CUSTOM_INTERNAL_CALL_GetCacheByPath(ScriptingStringPtr path, ScriptingCache* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetCacheByPath");
    bool empty = false;
    {
        const core::string text = ICallString(path).ToUTF8();
        empty = text.empty();
        if (!empty)
        {
            const Cache* cache = GetCachingManager().GetCacheByPath(text);
            result->handle = cache != nullptr ? cache->GetHandle() : -1;
        }
    }
    if (empty)
        Scripting::RaiseArgumentException("%s", "Invalid empty input cache path.");
}

unsigned char Caching_CUSTOM_INTERNAL_CALL_RemoveCache(const ScriptingCache& cache)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_RemoveCache");
    CachingManager& manager = GetCachingManager();
    const int index = manager.GetCacheIndexByHandle(cache.handle);
    if (index < 0)
        Scripting::RaiseInvalidOperationException("%s", kCacheIsInvalid);
    return manager.RemoveCacheAt(index) ? 1 : 0;
}

namespace
{
// The two caches of a move; a handle that names no cache raises.
void CachesOfMoveOrRaise(const ScriptingCache& source, const ScriptingCache& destination, Cache*& from, Cache*& to)
{
    CachingManager& manager = GetCachingManager();
    from = manager.GetCacheByHandle(source.handle);
    if (from == nullptr)
        Scripting::RaiseArgumentException("%s", "Cache src is invalid.");
    to = manager.GetCacheByHandle(destination.handle);
    if (to == nullptr)
        Scripting::RaiseArgumentException("%s", "Cache dst is invalid.");
}
} // namespace

void Caching_CUSTOM_INTERNAL_CALL_MoveCacheBefore(const ScriptingCache& source, const ScriptingCache& destination)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_MoveCacheBefore");
    Cache* from = nullptr;
    Cache* to = nullptr;
    CachesOfMoveOrRaise(source, destination, from, to);
    if (from != to)
        GetCachingManager().MoveCacheBefore(from, to);
}

void Caching_CUSTOM_INTERNAL_CALL_MoveCacheAfter(const ScriptingCache& source, const ScriptingCache& destination)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_MoveCacheAfter");
    Cache* from = nullptr;
    Cache* to = nullptr;
    CachesOfMoveOrRaise(source, destination, from, to);
    if (from != to)
        GetCachingManager().MoveCacheAfter(from, to);
}

int Caching_Get_Custom_PropCacheCount()
{
    ThreadAndSerializationSafeCheck("get_cacheCount");
    return GetCachingManager().GetCacheCount();
}

void Caching_CUSTOM_INTERNAL_get_defaultCache(ScriptingCache* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_defaultCache");
    result->handle = CacheHandleOf(GetCachingManager().GetDefaultCache());
}

void Caching_CUSTOM_INTERNAL_get_currentCacheForWriting(ScriptingCache* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_currentCacheForWriting");
    result->handle = CacheHandleOf(GetCachingManager().GetCurrentCache());
}

void Caching_CUSTOM_INTERNAL_set_currentCacheForWriting(const ScriptingCache& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_currentCacheForWriting");
    Cache& cache = CacheOrRaise(value.handle);
    // Refused here, as the script sees it, rather than logged by the
    // manager.
    if (cache.IsReadOnly())
        Scripting::RaiseInvalidOperationException("The input cache '%s' is readonly.", cache.GetPath().c_str());
    GetCachingManager().SetCurrentCache(&cache);
}

namespace
{
const int kCachingCallCount = 43;

const char* const s_Caching_IcallNames[kCachingCallCount + 1] = {
    "KavexEngine.Cache::IsValidInternal",
    "KavexEngine.Cache::IsReadonlyInternal",
    "KavexEngine.Cache::GetPathInternal",
    "KavexEngine.Cache::GetIndexInternal",
    "KavexEngine.Cache::GetSpaceFreeInternal",
    "KavexEngine.Cache::GetMaximumDiskSpaceAvailableInternal",
    "KavexEngine.Cache::SetMaximumDiskSpaceAvailableInternal",
    "KavexEngine.Cache::GetCachingDiskSpaceUsedInternal",
    "KavexEngine.Cache::GetExpirationDelay",
    "KavexEngine.Cache::SetExpirationDelay",
    "KavexEngine.Cache::IsReadyInternal",
    "KavexEngine.Cache::ClearCacheInternal",
    "KavexEngine.Caching::ClearCache",
    "KavexEngine.Caching::GetVersionFromCache",
    "KavexEngine.Caching::INTERNAL_CALL_ClearCachedVersion",
    "KavexEngine.Caching::INTERNAL_CALL_ClearOtherCachedVersions",
    "KavexEngine.Caching::ClearAllCachedVersions",
    "KavexEngine.Caching::GetCachedVersions",
    "KavexEngine.Caching::GetCachedVersionsInternal",
    "KavexEngine.Caching::INTERNAL_CALL_IsVersionCached",
    "KavexEngine.Caching::INTERNAL_CALL_MarkAsUsed",
    "KavexEngine.Caching::get_index",
    "KavexEngine.Caching::get_spaceFree",
    "KavexEngine.Caching::get_maximumAvailableDiskSpace",
    "KavexEngine.Caching::set_maximumAvailableDiskSpace",
    "KavexEngine.Caching::get_spaceOccupied",
    "KavexEngine.Caching::get_spaceAvailable",
    "KavexEngine.Caching::get_spaceUsed",
    "KavexEngine.Caching::get_expirationDelay",
    "KavexEngine.Caching::set_expirationDelay",
    "KavexEngine.Caching::get_compressionEnabled",
    "KavexEngine.Caching::set_compressionEnabled",
    "KavexEngine.Caching::get_ready",
    "KavexEngine.Caching::INTERNAL_CALL_AddCache_Internal",
    "KavexEngine.Caching::INTERNAL_CALL_GetCacheAt",
    "KavexEngine.Caching::INTERNAL_CALL_GetCacheByPath",
    "KavexEngine.Caching::INTERNAL_CALL_RemoveCache",
    "KavexEngine.Caching::INTERNAL_CALL_MoveCacheBefore",
    "KavexEngine.Caching::INTERNAL_CALL_MoveCacheAfter",
    "KavexEngine.Caching::get_cacheCount",
    "KavexEngine.Caching::INTERNAL_get_defaultCache",
    "KavexEngine.Caching::INTERNAL_get_currentCacheForWriting",
    "KavexEngine.Caching::INTERNAL_set_currentCacheForWriting",
    nullptr,
};

// Each function with its native parameter count, in the order of the names.
struct CachingCall
{
    ScriptingInternalCallFunction function;
    int parameterCount;
};

template<typename Result, typename... Args>
CachingCall CachingCallOf(Result (*function)(Args...))
{
    return {reinterpret_cast<ScriptingInternalCallFunction>(function), static_cast<int>(sizeof...(Args))};
}

const CachingCall s_Caching_IcallFuncs[kCachingCallCount] = {
    CachingCallOf(&Cache_CUSTOM_IsValidInternal),
    CachingCallOf(&Cache_CUSTOM_IsReadonlyInternal),
    CachingCallOf(&Cache_CUSTOM_GetPathInternal),
    CachingCallOf(&Cache_CUSTOM_GetIndexInternal),
    CachingCallOf(&Cache_CUSTOM_GetSpaceFreeInternal),
    CachingCallOf(&Cache_CUSTOM_GetMaximumDiskSpaceAvailableInternal),
    CachingCallOf(&Cache_CUSTOM_SetMaximumDiskSpaceAvailableInternal),
    CachingCallOf(&Cache_CUSTOM_GetCachingDiskSpaceUsedInternal),
    CachingCallOf(&Cache_CUSTOM_GetExpirationDelay),
    CachingCallOf(&Cache_CUSTOM_SetExpirationDelay),
    CachingCallOf(&Cache_CUSTOM_IsReadyInternal),
    CachingCallOf(&Cache_CUSTOM_ClearCacheInternal),
    CachingCallOf(&Caching_CUSTOM_ClearCache),
    CachingCallOf(&Caching_CUSTOM_GetVersionFromCache),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_ClearCachedVersion),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_ClearOtherCachedVersions),
    CachingCallOf(&Caching_CUSTOM_ClearAllCachedVersions),
    CachingCallOf(&Caching_CUSTOM_GetCachedVersions),
    CachingCallOf(&Caching_CUSTOM_GetCachedVersionsInternal),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_IsVersionCached),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed),
    CachingCallOf(&Caching_Get_Custom_PropIndex),
    CachingCallOf(&Caching_Get_Custom_PropSpaceFree),
    CachingCallOf(&Caching_Get_Custom_PropMaximumAvailableDiskSpace),
    CachingCallOf(&Caching_Set_Custom_PropMaximumAvailableDiskSpace),
    CachingCallOf(&Caching_Get_Custom_PropSpaceOccupied),
    CachingCallOf(&Caching_Get_Custom_PropSpaceAvailable),
    CachingCallOf(&Caching_Get_Custom_PropSpaceUsed),
    CachingCallOf(&Caching_Get_Custom_PropExpirationDelay),
    CachingCallOf(&Caching_Set_Custom_PropExpirationDelay),
    CachingCallOf(&Caching_Get_Custom_PropCompressionEnabled),
    CachingCallOf(&Caching_Set_Custom_PropCompressionEnabled),
    CachingCallOf(&Caching_Get_Custom_PropReady),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_AddCache_Internal),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_GetCacheAt),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_GetCacheByPath),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_RemoveCache),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_MoveCacheBefore),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_CALL_MoveCacheAfter),
    CachingCallOf(&Caching_Get_Custom_PropCacheCount),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_get_defaultCache),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_get_currentCacheForWriting),
    CachingCallOf(&Caching_CUSTOM_INTERNAL_set_currentCacheForWriting),
};
} // namespace

void ExportCachingBindings()
{
    for (int i = 0; i < kCachingCallCount; ++i)
        RegisterScriptingInternalCall(s_Caching_IcallNames[i], s_Caching_IcallFuncs[i].function,
                                      s_Caching_IcallFuncs[i].parameterCount);
}
