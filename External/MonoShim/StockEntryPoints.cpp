// Stock embedding functions that Debian's Boehm runtime does not export,
// written over what it does export.
#include "MonoShim.h"
#include "RuntimeExports.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <dlfcn.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/utils/mono-dl-fallback.h>

namespace
{
// Deepest nesting of value types followed when judging blittability; a
// deeper chain is taken as not blittable rather than followed further.
constexpr int kMaxValueTypeNesting = 64;
} // namespace

// An assembly name record is opaque in the public interface and its size
// differs between runtime versions, so the caller's record cannot be filled
// safely from here. The name is reported as not parsed and the record is
// left untouched.
mono_bool mono_assembly_name_parse(const char*, MonoAssemblyName*)
{
    return 0;
}

// Per-class user data. The stock class record has no slot for it, so it
// lives in a table beside the classes; the offset is -1, which tells callers
// to use the getter instead of reading the class record. Classes are read
// from many threads and written rarely (once per class, when its script
// cache is built).
namespace
{
struct ClassUserData
{
    std::shared_mutex lock;
    std::unordered_map<MonoClass*, void*> values;
};

ClassUserData& GetClassUserData()
{
    static ClassUserData* table = new ClassUserData(); // outlives every static destructor that may ask
    return *table;
}
} // namespace

int mono_class_get_userdata_offset(void)
{
    return -1;
}

void* mono_class_get_userdata(MonoClass* klass)
{
    ClassUserData& table = GetClassUserData();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    auto it = table.values.find(klass);
    return it == table.values.end() ? nullptr : it->second;
}

void mono_class_set_userdata(MonoClass* klass, void* userdata)
{
    ClassUserData& table = GetClassUserData();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    if (userdata)
        table.values[klass] = userdata;
    else
        table.values.erase(klass);
}

// Blittable: the managed memory of a value holds nothing but plain numbers
// and pointers, so it can be copied as bytes to and from native memory.
// Booleans and chars are not (their native forms differ), nor anything that
// holds an object reference; arrays are never blittable.
namespace
{
struct BlittableCache
{
    std::mutex lock;
    std::unordered_map<MonoClass*, bool> results;
};

BlittableCache& GetBlittableCache()
{
    static BlittableCache* cache = new BlittableCache();
    return *cache;
}

bool IsBlittableClass(MonoClass* klass, int depth);

bool IsBlittableFieldType(MonoType* type, int depth)
{
    if (mono_type_is_byref(type))
        return false;
    switch (mono_type_get_type(type))
    {
        case MONO_TYPE_I1:
        case MONO_TYPE_U1:
        case MONO_TYPE_I2:
        case MONO_TYPE_U2:
        case MONO_TYPE_I4:
        case MONO_TYPE_U4:
        case MONO_TYPE_I8:
        case MONO_TYPE_U8:
        case MONO_TYPE_R4:
        case MONO_TYPE_R8:
        case MONO_TYPE_I:
        case MONO_TYPE_U:
        case MONO_TYPE_PTR:
        case MONO_TYPE_FNPTR:
            return true;
        case MONO_TYPE_VALUETYPE:
        case MONO_TYPE_GENERICINST:
        {
            MonoClass* fieldClass = mono_class_from_mono_type(type);
            return fieldClass && mono_class_is_valuetype(fieldClass) && IsBlittableClass(fieldClass, depth + 1);
        }
        default:
            return false;
    }
}

bool IsBlittableClassUncached(MonoClass* klass, int depth)
{
    if (mono_class_get_rank(klass) > 0)
        return false;
    for (MonoClass* current = klass; current; current = mono_class_get_parent(current))
    {
        void* iter = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iter))
        {
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            if (!IsBlittableFieldType(mono_field_get_type(field), depth))
                return false;
        }
    }
    return true;
}

bool IsBlittableClass(MonoClass* klass, int depth)
{
    if (depth > kMaxValueTypeNesting)
        return false;
    BlittableCache& cache = GetBlittableCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto it = cache.results.find(klass);
        if (it != cache.results.end())
            return it->second;
    }
    // Worked out outside the lock: it asks the runtime for field lists, which
    // takes the runtime's own locks and may load classes.
    bool blittable = IsBlittableClassUncached(klass, depth);
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.results.emplace(klass, blittable);
    return blittable;
}
} // namespace

mono_bool mono_class_is_blittable(MonoClass* klass)
{
    return klass && IsBlittableClass(klass, 0);
}

// A class made from a generic definition with type arguments (List<int>):
// its type is a generic instance.
mono_bool mono_class_is_inflated(MonoClass* klass)
{
    return klass && mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

// An open generic definition: List`1, and also List`1/Enumerator, which
// has no backtick of its own (see IsGenericTypeDefinition). Instances and
// arrays are not.
mono_bool mono_class_is_generic(MonoClass* klass)
{
    if (!klass || mono_class_is_inflated(klass) || mono_class_get_rank(klass) > 0)
        return 0;
    return IsGenericTypeDefinition(mono_class_get_image(klass), mono_class_get_type_token(klass));
}

// In the domain when the handle's target lives there; a handle whose target
// is gone (a collected weak target, a freed or null handle) is in no domain.
mono_bool mono_gchandle_is_in_domain(uint32_t gchandle, MonoDomain* domain)
{
    MonoObject* target = mono_gchandle_get_target(gchandle);
    return target && mono_object_get_domain(target) == domain;
}

// The stock runtime offers no way to change its unhandled-exception policy:
// the value is kept, and the stock policy (an unhandled exception on any
// thread ends the process) stays in force.
namespace
{
std::mutex g_UnhandledExceptionPolicyLock;
int g_UnhandledExceptionPolicy = 0;
} // namespace

void mono_runtime_unhandled_exception_policy_set(int policy)
{
    std::lock_guard<std::mutex> guard(g_UnhandledExceptionPolicyLock);
    g_UnhandledExceptionPolicy = policy;
}

// This runtime has neither code access security nor a verifier mode to
// choose: no effect.
void mono_security_set_mode(int) {}

void mono_verifier_set_mode(int) {}

// Native plugins: when the runtime cannot open a library that managed code
// imports by its own means, it asks its fallback handlers; ours asks the
// player's callback for the path of that library and opens it. The handler
// is registered once, the first time a callback is set; the callback can be
// replaced (or cleared) afterwards.
namespace
{
std::mutex g_FindPluginLock;
MonoFindPluginCallback g_FindPluginCallback = nullptr;
bool g_FallbackRegistered = false;

void* LoadPlugin(const char* name, int, char**, void*)
{
    MonoFindPluginCallback callback;
    {
        std::lock_guard<std::mutex> guard(g_FindPluginLock);
        callback = g_FindPluginCallback;
    }
    if (!callback || !name)
        return nullptr;
    const char* path = callback(name);
    if (!path || !*path)
        return nullptr;
    return dlopen(path, RTLD_NOW);
}

void* LookupPluginSymbol(void* handle, const char* name, char**, void*)
{
    return dlsym(handle, name);
}

void* ClosePlugin(void* handle, void*)
{
    dlclose(handle);
    return nullptr;
}
} // namespace

void mono_set_find_plugin_callback(MonoFindPluginCallback callback)
{
    std::lock_guard<std::mutex> guard(g_FindPluginLock);
    g_FindPluginCallback = callback;
    if (!g_FallbackRegistered)
    {
        mono_dl_fallback_register(LoadPlugin, LookupPluginSymbol, ClosePlugin, nullptr);
        g_FallbackRegistered = true;
    }
}

// Application-domain references of threads, suspending the other threads
// at shutdown and the thread pool's clean-up are managed by the stock
// runtime itself when it shuts down: no effect here.
void mono_thread_push_appdomain_ref(MonoDomain*) {}

void mono_thread_pop_appdomain_ref(void) {}

void mono_thread_suspend_all_other_threads(void) {}

void mono_thread_pool_cleanup(void) {}

void mono_threads_set_shutting_down(void)
{
    mono_runtime_set_shutting_down();
}
