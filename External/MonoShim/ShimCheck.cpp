// Checks libkavexmono-2.0 the way the player meets it: opened by path and
// reached only through dlsym on its handle. Every entry point the player
// binds must be found on each copy given (the shim's additions in the shim,
// the rest in the runtime behind it); then a runtime is started over the
// first copy and the additions are exercised on the core library's types.
//
//   kavex-mono-shim-check --corlib <mscorlib.dll> --config <etc folder>...
//                         <library>...
//
// Exits 0 when every check held; otherwise prints one line per failed
// check and exits 1.
#include "MonoShim.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

namespace
{
// Every entry point the player binds, by family.
// clang-format off
const char* const kEntryPoints[] = {
    // Runtime life cycle and configuration (20)
    "mono_jit_init", "mono_jit_init_version", "mono_jit_exec", "mono_jit_parse_options",
    "mono_parse_default_optimizations", "mono_set_defaults", "mono_set_dirs", "mono_config_parse",
    "mono_set_assemblies_path", "mono_set_signal_chaining", "mono_set_break_policy", "mono_runtime_set_shutting_down",
    "mono_runtime_is_shutting_down", "mono_runtime_cleanup", "mono_runtime_unhandled_exception_policy_set",
    "mono_runtime_exec_main", "mono_add_internal_call", "mono_set_find_plugin_callback", "mono_dl_fallback_register",
    "mono_dl_fallback_unregister",
    // Domains (10)
    "mono_domain_get", "mono_domain_set", "mono_get_root_domain", "mono_domain_get_id", "mono_domain_create_appdomain",
    "mono_domain_unload", "mono_domain_finalize", "mono_domain_assembly_open", "mono_thread_push_appdomain_ref",
    "mono_thread_pop_appdomain_ref",
    // Assemblies and images (19)
    "mono_assembly_foreach", "mono_assembly_get_image", "mono_assembly_load_from", "mono_assembly_load_from_full",
    "mono_assembly_open", "mono_assembly_close", "mono_assembly_loaded", "mono_assembly_fill_assembly_name",
    "mono_assembly_name_parse", "mono_stringify_assembly_name", "mono_assembly_get_object",
    "mono_image_open_from_data_full", "mono_image_open_from_data_with_name", "mono_image_close", "mono_image_get_name",
    "mono_image_get_filename", "mono_image_get_assembly", "mono_image_get_table_rows", "mono_get_corlib",
    // Classes (35)
    "mono_class_from_name", "mono_class_from_name_case", "mono_class_from_mono_type", "mono_class_get_name",
    "mono_class_get_namespace", "mono_class_get_image", "mono_class_get_parent", "mono_class_get_nesting_type",
    "mono_class_get_type", "mono_class_get_byref_type", "mono_class_get_type_token", "mono_class_get_flags",
    "mono_class_get_rank", "mono_class_get_element_class", "mono_class_get_fields", "mono_class_get_methods",
    "mono_class_get_nested_types", "mono_class_get_interfaces", "mono_class_get_field_from_name",
    "mono_class_get_method_from_name", "mono_class_get_properties", "mono_class_get_property_from_name",
    "mono_class_is_subclass_of", "mono_class_is_valuetype", "mono_class_is_blittable", "mono_class_is_enum",
    "mono_class_enum_basetype", "mono_class_is_generic", "mono_class_is_inflated", "mono_class_instance_size",
    "mono_class_array_element_size", "mono_class_vtable", "mono_class_get_userdata_offset", "mono_class_get_userdata",
    "mono_class_set_userdata",
    // Built-in classes (13)
    "mono_get_object_class", "mono_get_enum_class", "mono_get_exception_class", "mono_get_array_class",
    "mono_get_string_class", "mono_get_boolean_class", "mono_get_byte_class", "mono_get_char_class",
    "mono_get_int16_class", "mono_get_int32_class", "mono_get_int64_class", "mono_get_single_class",
    "mono_get_double_class",
    // Methods, signatures and properties (14)
    "mono_method_get_name", "mono_method_full_name", "mono_method_get_class", "mono_method_get_flags",
    "mono_method_signature",
    "mono_method_get_object", "mono_method_get_last_managed", "mono_signature_get_param_count",
    "mono_signature_get_params", "mono_signature_get_return_type", "mono_signature_is_instance",
    "mono_metadata_signature_equal", "mono_property_get_get_method", "mono_object_get_virtual_method",
    // Fields (8)
    "mono_field_get_name", "mono_field_get_type", "mono_field_get_parent", "mono_field_get_offset",
    "mono_field_get_flags", "mono_field_get_value", "mono_field_set_value", "mono_field_static_get_value",
    // Types (4)
    "mono_type_get_type", "mono_type_get_name", "mono_type_get_class", "mono_type_get_object",
    // Objects and invocation (12)
    "mono_object_new", "mono_object_new_specific", "mono_object_new_alloc_specific", "mono_object_get_class",
    "mono_object_get_size", "mono_object_isinst", "mono_object_unbox", "mono_value_box", "mono_runtime_object_init",
    "mono_runtime_invoke", "mono_runtime_invoke_array", "mono_runtime_delegate_invoke",
    // Strings (4)
    "mono_string_new_wrapper", "mono_string_new_len", "mono_string_from_utf16", "mono_string_to_utf8",
    // Arrays (4)
    "mono_array_new", "mono_array_class_get", "mono_array_element_size", "mono_array_addr_with_size",
    // Exceptions (4)
    "mono_exception_from_name_msg", "mono_exception_from_name_two_strings", "mono_get_exception_argument_null",
    "mono_raise_exception",
    // Custom attributes (9)
    "mono_custom_attrs_from_class", "mono_custom_attrs_from_method", "mono_custom_attrs_from_field",
    "mono_custom_attrs_from_assembly", "mono_custom_attrs_has_attr", "mono_custom_attrs_get_attr",
    "mono_custom_attrs_construct", "mono_custom_attrs_free", "mono_reflection_get_custom_attrs_by_type",
    // Garbage collector and GC handles (10)
    "mono_gc_collect", "mono_gc_max_generation", "mono_gc_get_used_size", "mono_gc_get_heap_size",
    "mono_gc_wbarrier_generic_store", "mono_gchandle_new", "mono_gchandle_new_weakref", "mono_gchandle_get_target",
    "mono_gchandle_is_in_domain", "mono_gchandle_free",
    // Threads (8)
    "mono_thread_attach", "mono_thread_detach", "mono_thread_exit", "mono_thread_current", "mono_thread_set_main",
    "mono_thread_suspend_all_other_threads", "mono_thread_pool_cleanup", "mono_threads_set_shutting_down",
    // JIT information and debugging (10)
    "mono_jit_info_table_find", "mono_jit_info_get_code_start", "mono_jit_info_get_code_size", "mono_pmip",
    "mono_stack_walk", "mono_debug_init", "mono_debug_open_image_from_memory", "mono_debug_lookup_source_location",
    "mono_debug_free_source_location", "mono_is_debugger_attached",
    // Security and verification (4)
    "mono_security_set_mode", "mono_security_enable_core_clr", "mono_security_set_core_clr_platform_callback",
    "mono_verifier_set_mode",
    // Profiler (8)
    "mono_profiler_install", "mono_profiler_set_events", "mono_profiler_install_enter_leave",
    "mono_profiler_install_gc", "mono_profiler_install_allocation", "mono_profiler_install_jit_end",
    "mono_profiler_install_thread", "mono_profiler_install_exception",
    // Tracing (2)
    "mono_trace_set_level_string", "mono_trace_set_mask_string",
    // Additions of the player's runtime build (26)
    "mono_kavex_jit_cleanup", "mono_kavex_runtime_set_main_args", "mono_kavex_set_embeddinghostname",
    "mono_kavex_domain_set_config", "mono_kavex_socket_security_enabled_set", "mono_kavex_class_get",
    "mono_kavex_class_is_interface", "mono_kavex_class_is_abstract", "kavex_mono_method_is_generic",
    "kavex_mono_method_is_inflated", "mono_kavex_string_empty_wrapper", "mono_kavex_array_new_2d",
    "mono_kavex_array_new_3d", "mono_kavex_loader_get_last_error_and_error_prepare_exception", "mono_kavex_g_free",
    "mono_kavex_backtrace_from_context", "mono_kavex_liveness_calculation_begin",
    "mono_kavex_liveness_calculation_from_root", "mono_kavex_liveness_calculation_from_statics",
    "mono_kavex_liveness_calculation_end", "mono_kavex_set_vprintf_func", "mono_kavex_liveness_stop_gc_world",
    "mono_kavex_liveness_start_gc_world", "mono_kavex_liveness_finalize", "mono_kavex_liveness_free_struct",
    "kavex_mono_reflection_method_get_method",
};
// clang-format on
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) == 224, "the player binds 224 entry points");

// The entry points the shim itself must export; every other name must come
// from the runtime library (a shim that exported a stock name would hide
// the runtime's own).
// clang-format off
const char* const kShimEntryPoints[] = {
    "mono_assembly_name_parse", "mono_class_get_userdata_offset", "mono_class_get_userdata", "mono_class_set_userdata",
    "mono_class_is_blittable", "mono_class_is_generic", "mono_class_is_inflated", "mono_gchandle_is_in_domain",
    "mono_runtime_unhandled_exception_policy_set", "mono_security_set_mode", "mono_verifier_set_mode",
    "mono_set_find_plugin_callback", "mono_thread_push_appdomain_ref", "mono_thread_pop_appdomain_ref",
    "mono_thread_suspend_all_other_threads", "mono_thread_pool_cleanup", "mono_threads_set_shutting_down",
    "mono_kavex_jit_cleanup", "mono_kavex_runtime_set_main_args", "mono_kavex_set_embeddinghostname",
    "mono_kavex_domain_set_config", "mono_kavex_socket_security_enabled_set", "mono_kavex_class_get",
    "mono_kavex_class_is_interface", "mono_kavex_class_is_abstract", "kavex_mono_method_is_generic",
    "kavex_mono_method_is_inflated", "mono_kavex_string_empty_wrapper", "mono_kavex_array_new_2d",
    "mono_kavex_array_new_3d", "mono_kavex_loader_get_last_error_and_error_prepare_exception", "mono_kavex_g_free",
    "mono_kavex_backtrace_from_context", "mono_kavex_liveness_calculation_begin",
    "mono_kavex_liveness_calculation_from_root", "mono_kavex_liveness_calculation_from_statics",
    "mono_kavex_liveness_calculation_end", "mono_kavex_set_vprintf_func", "mono_kavex_liveness_stop_gc_world",
    "mono_kavex_liveness_start_gc_world", "mono_kavex_liveness_finalize", "mono_kavex_liveness_free_struct",
    "kavex_mono_reflection_method_get_method",
};
// clang-format on
static_assert(sizeof(kShimEntryPoints) / sizeof(kShimEntryPoints[0]) == 43, "the shim adds 43 entry points");

int g_Failures = 0;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

void Fail(const char* file, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: FAILED: %s\n", file, line, what.c_str());
    ++g_Failures;
}

#define CHECK(condition, ...)                              \
    do                                                     \
    {                                                      \
        if (!(condition))                                  \
            Fail(__FILE__, __LINE__, Format(__VA_ARGS__)); \
    } while (0)

// A failure that leaves nothing further to check.
[[noreturn]] void Abort(const std::string& what)
{
    std::fprintf(stderr, "kavex-mono-shim-check: %s\n", what.c_str());
    std::exit(1);
}

// The runtime's own loader entry, exported but not declared in its headers:
// what the resolution of a managed library import goes through.
typedef void* (*MonoDlOpenFunc)(const char* name, int flags, char** error);

// The functions the check calls, bound on the first library's handle.
#define KAVEX_CHECK_API(X)                                          \
    X(mono_set_dirs)                                                \
    X(mono_config_parse)                                            \
    X(mono_jit_init_version)                                        \
    X(mono_runtime_is_shutting_down)                                \
    X(mono_get_corlib)                                              \
    X(mono_domain_create_appdomain)                                 \
    X(mono_reflection_type_from_name)                               \
    X(mono_class_from_mono_type)                                    \
    X(mono_class_get_name)                                          \
    X(mono_class_get_namespace)                                     \
    X(mono_class_get_type)                                          \
    X(mono_class_get_type_token)                                    \
    X(mono_class_get_rank)                                          \
    X(mono_class_get_element_class)                                 \
    X(mono_class_get_parent)                                        \
    X(mono_class_get_method_from_name)                              \
    X(mono_class_get_field_from_name)                               \
    X(mono_class_get_property_from_name)                            \
    X(mono_class_value_size)                                        \
    X(mono_field_get_offset)                                        \
    X(mono_field_set_value)                                         \
    X(mono_property_get_get_method)                                 \
    X(mono_object_get_virtual_method)                               \
    X(mono_method_get_object)                                       \
    X(mono_type_get_object)                                         \
    X(mono_object_new)                                              \
    X(mono_object_get_class)                                        \
    X(mono_object_unbox)                                            \
    X(mono_runtime_object_init)                                     \
    X(mono_runtime_invoke)                                          \
    X(mono_string_new_wrapper)                                      \
    X(mono_string_length)                                           \
    X(mono_string_to_utf8)                                          \
    X(mono_array_new)                                               \
    X(mono_array_length)                                            \
    X(mono_array_addr_with_size)                                    \
    X(mono_get_object_class)                                        \
    X(mono_get_string_class)                                        \
    X(mono_get_array_class)                                         \
    X(mono_get_int32_class)                                         \
    X(mono_get_exception_class)                                     \
    X(mono_gc_wbarrier_generic_store)                               \
    X(mono_gchandle_new)                                            \
    X(mono_gchandle_free)                                           \
    X(mono_class_get_userdata_offset)                               \
    X(mono_class_get_userdata)                                      \
    X(mono_class_set_userdata)                                      \
    X(mono_class_is_blittable)                                      \
    X(mono_class_is_generic)                                        \
    X(mono_class_is_inflated)                                       \
    X(mono_gchandle_is_in_domain)                                   \
    X(mono_set_find_plugin_callback)                                \
    X(mono_threads_set_shutting_down)                               \
    X(mono_kavex_jit_cleanup)                                       \
    X(mono_kavex_class_get)                                         \
    X(mono_kavex_class_is_interface)                                \
    X(mono_kavex_class_is_abstract)                                 \
    X(kavex_mono_method_is_generic)                                 \
    X(kavex_mono_method_is_inflated)                                \
    X(kavex_mono_reflection_method_get_method)                      \
    X(mono_kavex_string_empty_wrapper)                              \
    X(mono_kavex_array_new_2d)                                      \
    X(mono_kavex_array_new_3d)                                      \
    X(mono_kavex_loader_get_last_error_and_error_prepare_exception) \
    X(mono_kavex_g_free)                                            \
    X(mono_kavex_backtrace_from_context)                            \
    X(mono_kavex_liveness_calculation_begin)                        \
    X(mono_kavex_liveness_calculation_from_root)                    \
    X(mono_kavex_liveness_calculation_from_statics)                 \
    X(mono_kavex_liveness_calculation_end)
} // namespace

namespace api
{
#define KAVEX_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
KAVEX_CHECK_API(KAVEX_DECLARE_POINTER)
#undef KAVEX_DECLARE_POINTER
MonoDlOpenFunc mono_dl_open = nullptr;
} // namespace api

namespace
{
std::string RealPath(const char* path)
{
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

bool IsShimEntryPoint(const char* name)
{
    for (const char* shimName : kShimEntryPoints)
        if (std::strcmp(shimName, name) == 0)
            return true;
    return false;
}

// Every name on the handle, each from the library that must provide it.
void* CheckEntryPoints(const char* path)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        CHECK(false, "cannot open %s: %s", path, dlerror());
        return nullptr;
    }
    std::string shimFile = RealPath(path);
    for (const char* name : kEntryPoints)
    {
        void* symbol = dlsym(library, name);
        if (!symbol)
        {
            CHECK(false, "%s: entry point %s not found", path, name);
            continue;
        }
        Dl_info info;
        std::string from = dladdr(symbol, &info) && info.dli_fname ? RealPath(info.dli_fname) : std::string("?");
        bool expectedFromShim = IsShimEntryPoint(name);
        CHECK((from == shimFile) == expectedFromShim, "%s: %s comes from %s, expected it from %s", path, name,
              from.c_str(), expectedFromShim ? "the shim" : "the runtime library");
    }
    return library;
}

void BindApi(void* library)
{
#define KAVEX_BIND_POINTER(name)                                              \
    api::name = reinterpret_cast<decltype(api::name)>(dlsym(library, #name)); \
    if (!api::name)                                                           \
        Abort("cannot bind " #name);
    KAVEX_CHECK_API(KAVEX_BIND_POINTER)
#undef KAVEX_BIND_POINTER
    api::mono_dl_open = reinterpret_cast<MonoDlOpenFunc>(dlsym(library, "mono_dl_open"));
    if (!api::mono_dl_open)
        Abort("cannot bind mono_dl_open");
}

// --- The backtrace of a signal's context ---------------------------------------

const int kFrameCapacity = 64;
void* g_Frames[kFrameCapacity];
volatile sig_atomic_t g_FrameCount = -1;
volatile sig_atomic_t g_FrameCountCapacityZero = -1;
volatile sig_atomic_t g_FrameCountCapacityOne = -1;

void OnBacktraceSignal(int, siginfo_t*, void* context)
{
    void* one[1];
    g_FrameCountCapacityZero = api::mono_kavex_backtrace_from_context(context, g_Frames, 0);
    g_FrameCountCapacityOne = api::mono_kavex_backtrace_from_context(context, one, 1);
    g_FrameCount = api::mono_kavex_backtrace_from_context(context, g_Frames, kFrameCapacity);
}

__attribute__((noinline)) void RaiseBacktraceSignal()
{
    raise(SIGUSR1);
    __asm__ volatile("" ::: "memory"); // keeps the call from becoming a tail call
}

void CheckBacktraceFromSignal()
{
    struct sigaction action;
    struct sigaction previous;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnBacktraceSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);
    RaiseBacktraceSignal();
    sigaction(SIGUSR1, &previous, nullptr);

    CHECK(g_FrameCount > 0 && g_FrameCount <= kFrameCapacity, "backtrace from a signal's context: %d frames",
          int(g_FrameCount));
    CHECK(g_FrameCountCapacityZero == 0, "backtrace into no room: %d frames", int(g_FrameCountCapacityZero));
    CHECK(g_FrameCountCapacityOne == 1, "backtrace into room for one: %d frames", int(g_FrameCountCapacityOne));
    // Past the signal frame: the check's own functions that raised it.
    Dl_info self;
    dladdr(reinterpret_cast<void*>(&CheckBacktraceFromSignal), &self);
    bool reachesCaller = false;
    for (int i = 0; i < g_FrameCount; ++i)
    {
        Dl_info info;
        if (dladdr(g_Frames[i], &info) && info.dli_fbase == self.dli_fbase)
            reachesCaller = true;
    }
    CHECK(reachesCaller, "backtrace from a signal's context does not reach the code that raised it");
}

// --- Runtime helpers --------------------------------------------------------------

MonoDomain* g_Domain = nullptr;
MonoImage* g_Corlib = nullptr;

// A class of the core library by its reflection name ("List`1[System.Int32]").
MonoClass* CorlibClass(const char* typeName)
{
    std::string name = typeName;
    MonoType* type = api::mono_reflection_type_from_name(&name[0], g_Corlib);
    MonoClass* klass = type ? api::mono_class_from_mono_type(type) : nullptr;
    if (!klass)
        Abort(Format("the core library has no type %s", typeName));
    return klass;
}

MonoMethod* FindMethod(MonoClass* klass, const char* name, int parameterCount)
{
    for (MonoClass* current = klass; current; current = api::mono_class_get_parent(current))
        if (MonoMethod* method = api::mono_class_get_method_from_name(current, name, parameterCount))
            return method;
    Abort(Format("no method %s.%s with %d parameters", api::mono_class_get_name(klass), name, parameterCount));
}

MonoObject* Invoke(MonoMethod* method, void* target, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = api::mono_runtime_invoke(method, target, arguments, &exception);
    if (exception)
        Abort(Format("a call into the core library threw %s",
                     api::mono_class_get_name(api::mono_object_get_class(exception))));
    return result;
}

// Keeps an object alive for the rest of the check.
template<class T>
T* Keep(T* object)
{
    api::mono_gchandle_new(reinterpret_cast<MonoObject*>(object), 0);
    return object;
}

MonoObject* NewString(const char* text)
{
    return Keep(reinterpret_cast<MonoObject*>(api::mono_string_new_wrapper(text)));
}

MonoArray* NewObjectArray(std::initializer_list<MonoObject*> elements)
{
    MonoArray* array = api::mono_array_new(g_Domain, api::mono_get_object_class(), elements.size());
    uintptr_t index = 0;
    for (MonoObject* element : elements)
        api::mono_gc_wbarrier_generic_store(api::mono_array_addr_with_size(array, sizeof(void*), index++), element);
    return array;
}

void StoreElement(MonoArray* array, uintptr_t index, MonoObject* element)
{
    api::mono_gc_wbarrier_generic_store(api::mono_array_addr_with_size(array, sizeof(void*), index), element);
}

// --- Classes ---------------------------------------------------------------------

void CheckClassQueries()
{
    // -1: not asked.
    struct ClassCase
    {
        const char* type;
        int blittable;
        int generic;
        int inflated;
        int isInterface;
        int isAbstract;
    };
    const ClassCase cases[] = {
        {"System.Int32", 1, 0, 0, 0, 0},
        {"System.Guid", 1, 0, 0, 0, 0},
        {"System.Decimal", 1, 0, 0, 0, 0},
        {"System.DateTime", 1, 0, 0, 0, 0},       // one ulong
        {"System.DateTimeOffset", 1, 0, 0, 0, 0}, // a DateTime inside: values in values
        {"System.DayOfWeek", 1, 0, 0, 0, 0},      // an enumeration over int
        {"System.Boolean", 0, 0, 0, 0, 0},
        {"System.Char", 0, 0, 0, 0, 0},
        {"System.String", 0, 0, 0, 0, 0},
        {"System.Exception", 0, 0, 0, 0, 0}, // holds references
        {"System.Int32[]", 0, 0, 0, -1, -1},
        {"System.Nullable`1[System.Int32]", 0, 0, 1, 0, 0}, // a bool beside the value
        {"System.Collections.Generic.KeyValuePair`2[System.Int32,System.Int64]", 1, 0, 1, 0, 0},
        {"System.Collections.Generic.KeyValuePair`2[System.String,System.Int32]", 0, 0, 1, 0, 0},
        {"System.Collections.Generic.KeyValuePair`2", 0, 1, 0, 0, 0},
        {"System.Collections.Generic.List`1", 0, 1, 0, 0, 0},
        {"System.Collections.Generic.List`1+Enumerator", 0, 1, 0, 0, 0}, // nested in a definition, no backtick
        {"System.Collections.Generic.List`1[System.Int32]", 0, 0, 1, 0, 0},
        {"System.IDisposable", -1, 0, 0, 1, 1},
        {"System.Array", -1, 0, 0, 0, 1},
    };
    for (const ClassCase& c : cases)
    {
        MonoClass* klass = CorlibClass(c.type);
        if (c.blittable >= 0)
        {
            // Twice: the second answer comes from the cache.
            int first = api::mono_class_is_blittable(klass) ? 1 : 0;
            int second = api::mono_class_is_blittable(klass) ? 1 : 0;
            CHECK(first == c.blittable && second == c.blittable, "%s: blittable %d then %d, expected %d", c.type, first,
                  second, c.blittable);
        }
        int generic = api::mono_class_is_generic(klass) ? 1 : 0;
        CHECK(generic == c.generic, "%s: generic %d, expected %d", c.type, generic, c.generic);
        int inflated = api::mono_class_is_inflated(klass) ? 1 : 0;
        CHECK(inflated == c.inflated, "%s: inflated %d, expected %d", c.type, inflated, c.inflated);
        if (c.isInterface >= 0)
        {
            int isInterface = api::mono_kavex_class_is_interface(klass) ? 1 : 0;
            CHECK(isInterface == c.isInterface, "%s: interface %d, expected %d", c.type, isInterface, c.isInterface);
        }
        if (c.isAbstract >= 0)
        {
            int isAbstract = api::mono_kavex_class_is_abstract(klass) ? 1 : 0;
            CHECK(isAbstract == c.isAbstract, "%s: abstract %d, expected %d", c.type, isAbstract, c.isAbstract);
        }
    }

    for (const char* type : {"System.Int32", "System.String", "System.Collections.Generic.List`1"})
    {
        MonoClass* klass = CorlibClass(type);
        MonoClass* found = api::mono_kavex_class_get(g_Corlib, api::mono_class_get_type_token(klass));
        CHECK(found == klass, "%s: the class of its own type token is %s", type,
              found ? api::mono_class_get_name(found) : "null");
    }
}

void CheckMethodQueries()
{
    MonoClass* openList = CorlibClass("System.Collections.Generic.List`1");
    MonoClass* intList = CorlibClass("System.Collections.Generic.List`1[System.Int32]");
    MonoMethod* empty = FindMethod(api::mono_get_array_class(), "Empty", 0);

    // Array.Empty<int> as reflection makes it: MakeGenericMethod(typeof(int)).
    MonoReflectionMethod* emptyInfo = api::mono_method_get_object(g_Domain, empty, nullptr);
    MonoMethod* fromInfo = api::kavex_mono_reflection_method_get_method(emptyInfo);
    CHECK(fromInfo == empty, "the method of Array.Empty's MethodInfo is not Array.Empty");
    MonoObject* notAMethod = NewString("not a method");
    CHECK(api::kavex_mono_reflection_method_get_method(reinterpret_cast<MonoReflectionMethod*>(notAMethod)) == nullptr,
          "a string has a method");
    MonoArray* typeArguments = api::mono_array_new(g_Domain, CorlibClass("System.Type"), 1);
    StoreElement(typeArguments, 0,
                 reinterpret_cast<MonoObject*>(
                     api::mono_type_get_object(g_Domain, api::mono_class_get_type(api::mono_get_int32_class()))));
    void* makeArguments[] = {typeArguments};
    MonoObject* emptyIntInfo =
        Invoke(FindMethod(api::mono_object_get_class(reinterpret_cast<MonoObject*>(emptyInfo)), "MakeGenericMethod", 1),
               emptyInfo, makeArguments);
    MonoMethod* emptyInt =
        api::kavex_mono_reflection_method_get_method(reinterpret_cast<MonoReflectionMethod*>(emptyIntInfo));
    CHECK(emptyInt != nullptr && emptyInt != empty, "Array.Empty<int> has no method of its own");

    struct MethodCase
    {
        const char* what;
        MonoMethod* method;
        int generic;
        int inflated;
    };
    const MethodCase cases[] = {
        {"List`1.Add", FindMethod(openList, "Add", 1), 0, 0},
        {"List<int>.Add", FindMethod(intList, "Add", 1), 0, 1},
        {"Array.Empty<T>", empty, 1, 0},
        {"Array.Empty<int>", emptyInt, 0, 1},
    };
    for (const MethodCase& c : cases)
    {
        if (!c.method)
            continue;
        int generic = api::kavex_mono_method_is_generic(c.method) ? 1 : 0;
        CHECK(generic == c.generic, "%s: generic %d, expected %d", c.what, generic, c.generic);
        int inflated = api::kavex_mono_method_is_inflated(c.method) ? 1 : 0;
        CHECK(inflated == c.inflated, "%s: inflated %d, expected %d", c.what, inflated, c.inflated);
    }
}

void CheckClassUserData()
{
    CHECK(api::mono_class_get_userdata_offset() == -1, "user data offset %d, expected -1 (a side table)",
          api::mono_class_get_userdata_offset());
    MonoClass* first = api::mono_get_int32_class();
    MonoClass* second = api::mono_get_string_class();
    int a = 0;
    int b = 0;
    CHECK(api::mono_class_get_userdata(first) == nullptr, "user data of a class nobody set");
    api::mono_class_set_userdata(first, &a);
    api::mono_class_set_userdata(second, &b);
    CHECK(api::mono_class_get_userdata(first) == &a && api::mono_class_get_userdata(second) == &b,
          "user data of two classes do not come back as set");
    api::mono_class_set_userdata(first, &b);
    CHECK(api::mono_class_get_userdata(first) == &b, "user data set again does not replace");
    api::mono_class_set_userdata(first, nullptr);
    CHECK(api::mono_class_get_userdata(first) == nullptr && api::mono_class_get_userdata(second) == &b,
          "clearing one class's user data");
}

void CheckGCHandleDomains()
{
    std::string name = "Other";
    MonoDomain* other = api::mono_domain_create_appdomain(&name[0], nullptr);
    uint32_t handle = api::mono_gchandle_new(NewString("target"), 0);
    uint32_t noTarget = api::mono_gchandle_new(nullptr, 0);
    CHECK(api::mono_gchandle_is_in_domain(handle, g_Domain), "a handle is not in the domain of its target");
    CHECK(other && !api::mono_gchandle_is_in_domain(handle, other), "a handle is in a domain its target is not in");
    CHECK(!api::mono_gchandle_is_in_domain(noTarget, g_Domain), "a handle without a target is in a domain");
    api::mono_gchandle_free(handle);
    api::mono_gchandle_free(noTarget);
}

void CheckArrays()
{
    MonoMethod* getLength = FindMethod(api::mono_get_array_class(), "GetLength", 1);
    struct ArrayCase
    {
        const char* element;
        int rank;
        size_t lengths[3];
    };
    const ArrayCase cases[] = {
        {"System.Int32", 2, {2, 3, 0}},
        {"System.Int32", 2, {3, 0, 0}}, // an empty dimension
        {"System.Int32", 3, {2, 3, 4}},
        {"System.String", 3, {1, 5, 2}},
    };
    for (const ArrayCase& c : cases)
    {
        MonoClass* element = CorlibClass(c.element);
        MonoArray* array =
            c.rank == 2 ? api::mono_kavex_array_new_2d(g_Domain, element, c.lengths[0], c.lengths[1])
                        : api::mono_kavex_array_new_3d(g_Domain, element, c.lengths[0], c.lengths[1], c.lengths[2]);
        std::string what = Format("%s[%zu,%zu%s]", c.element, c.lengths[0], c.lengths[1],
                                  c.rank == 3 ? Format(",%zu", c.lengths[2]).c_str() : "");
        if (!array)
        {
            CHECK(false, "%s: not made", what.c_str());
            continue;
        }
        MonoClass* klass = api::mono_object_get_class(reinterpret_cast<MonoObject*>(array));
        CHECK(api::mono_class_get_rank(klass) == c.rank, "%s: rank %d", what.c_str(), api::mono_class_get_rank(klass));
        CHECK(api::mono_class_get_element_class(klass) == element, "%s: another element class", what.c_str());
        size_t total = 1;
        for (int d = 0; d < c.rank; ++d)
            total *= c.lengths[d];
        CHECK(api::mono_array_length(array) == total, "%s: %zu elements", what.c_str(),
              size_t(api::mono_array_length(array)));
        for (int d = 0; d < c.rank; ++d)
        {
            int dimension = d;
            void* arguments[] = {&dimension};
            int length = *static_cast<int*>(api::mono_object_unbox(Invoke(getLength, array, arguments)));
            CHECK(size_t(length) == c.lengths[d], "%s: GetLength(%d) is %d", what.c_str(), d, length);
        }
    }
}

void CheckStringsExceptionsAndMemory()
{
    MonoString* empty = api::mono_kavex_string_empty_wrapper();
    CHECK(empty && api::mono_object_get_class(reinterpret_cast<MonoObject*>(empty)) == api::mono_get_string_class() &&
              api::mono_string_length(empty) == 0,
          "the empty string is not an empty string");

    MonoException* exception = api::mono_kavex_loader_get_last_error_and_error_prepare_exception();
    if (!exception)
    {
        CHECK(false, "no exception for the loader's last error");
        return;
    }
    MonoObject* object = reinterpret_cast<MonoObject*>(exception);
    MonoClass* klass = api::mono_object_get_class(object);
    CHECK(std::strcmp(api::mono_class_get_namespace(klass), "System") == 0 &&
              std::strcmp(api::mono_class_get_name(klass), "TypeLoadException") == 0,
          "the loader's last error is a %s.%s", api::mono_class_get_namespace(klass), api::mono_class_get_name(klass));
    MonoMethod* getMessage = api::mono_object_get_virtual_method(
        object, api::mono_property_get_get_method(
                    api::mono_class_get_property_from_name(api::mono_get_exception_class(), "Message")));
    MonoString* message = reinterpret_cast<MonoString*>(Invoke(getMessage, object, nullptr));
    char* text = message ? api::mono_string_to_utf8(message) : nullptr;
    CHECK(text && std::strstr(text, "signature"), "the loader error's message \"%s\" does not name the signature",
          text ? text : "");
    api::mono_kavex_g_free(text);
}

// --- Native plugins ----------------------------------------------------------------

std::string g_PluginPath;
std::vector<std::string> g_PluginsAskedFor;

const char* FindPlugin(const char* name)
{
    g_PluginsAskedFor.push_back(name);
    return std::strcmp(name, "kavex-check-plugin") == 0 ? g_PluginPath.c_str() : nullptr;
}

void CheckPluginCallback(const char* pluginPath)
{
    g_PluginPath = pluginPath;
    api::mono_set_find_plugin_callback(FindPlugin);
    char* error = nullptr;
    void* found = api::mono_dl_open("kavex-check-plugin", 0, &error);
    api::mono_kavex_g_free(error);
    error = nullptr;
    void* missing = api::mono_dl_open("kavex-check-missing-plugin", 0, &error);
    api::mono_kavex_g_free(error);
    CHECK(found != nullptr, "a library the plugin callback finds does not open");
    CHECK(missing == nullptr, "a library the plugin callback does not know opens");
    auto asked = [](const char* name)
    { return std::find(g_PluginsAskedFor.begin(), g_PluginsAskedFor.end(), name) != g_PluginsAskedFor.end(); };
    CHECK(asked("kavex-check-plugin") && asked("kavex-check-missing-plugin"),
          "the plugin callback was not asked for both libraries");
}

// --- Liveness ------------------------------------------------------------------------

struct Reported
{
    std::vector<MonoObject*> objects;
    int calls = 0;
    int emptyCalls = 0;
    int largestBatch = 0;
};

std::string g_WorldEvents;

void OnReport(MonoObject** objects, int count, void* userData)
{
    Reported& reported = *static_cast<Reported*>(userData);
    ++reported.calls;
    if (count <= 0)
        ++reported.emptyCalls;
    reported.largestBatch = std::max(reported.largestBatch, count);
    reported.objects.insert(reported.objects.end(), objects, objects + count);
}

void OnWorldStopped()
{
    g_WorldEvents += "stopped;";
}

void OnWorldStarted()
{
    g_WorldEvents += "started;";
}

// One calculation over the roots (and the statics when asked); checks what
// holds for every calculation and returns what it reported.
Reported RunLiveness(const char* what, MonoClass* filter, int capacity, const std::vector<MonoObject*>& roots,
                     bool statics)
{
    Reported reported;
    g_WorldEvents.clear();
    void* state = api::mono_kavex_liveness_calculation_begin(filter, capacity, OnReport, &reported, OnWorldStarted,
                                                             OnWorldStopped);
    CHECK(state != nullptr, "%s: no calculation", what);
    CHECK(g_WorldEvents == "stopped;", "%s: world events after beginning: %s", what, g_WorldEvents.c_str());
    if (statics)
        api::mono_kavex_liveness_calculation_from_statics(state);
    for (MonoObject* root : roots)
        api::mono_kavex_liveness_calculation_from_root(root, state);
    size_t beforeEnd = reported.objects.size();
    api::mono_kavex_liveness_calculation_end(state);
    CHECK(g_WorldEvents == "stopped;started;", "%s: world events after the end: %s", what, g_WorldEvents.c_str());
    CHECK(reported.objects.size() == beforeEnd, "%s: %zu objects reported only at the end; each call reports its own",
          what, reported.objects.size() - beforeEnd);
    CHECK(reported.emptyCalls == 0, "%s: %d reports of no objects", what, reported.emptyCalls);
    if (capacity > 0)
        CHECK(reported.largestBatch <= capacity, "%s: a batch of %d objects, capacity %d", what, reported.largestBatch,
              capacity);
    std::set<MonoObject*> unique(reported.objects.begin(), reported.objects.end());
    CHECK(unique.size() == reported.objects.size(), "%s: %zu objects reported more than once", what,
          reported.objects.size() - unique.size());
    return reported;
}

void CheckLiveness()
{
    MonoClass* stringClass = api::mono_get_string_class();
    MonoObject* s1 = NewString("one");
    MonoObject* s2 = NewString("two");
    MonoObject* s3 = NewString("three");
    // a = {s1, s2, b, s1, null}, b = {a, s3, s2}: a cycle, a repeat, a hole.
    MonoArray* b = Keep(NewObjectArray({nullptr, s3, s2}));
    MonoArray* a = Keep(NewObjectArray({s1, s2, reinterpret_cast<MonoObject*>(b), s1, nullptr}));
    StoreElement(b, 0, reinterpret_cast<MonoObject*>(a));
    MonoObject* ao = reinterpret_cast<MonoObject*>(a);
    MonoObject* bo = reinterpret_cast<MonoObject*>(b);

    // References in an array of values: a dictionary's entries.
    MonoObject* k1 = NewString("key one");
    MonoObject* v1 = NewString("value one");
    MonoObject* k2 = NewString("key two");
    MonoObject* v2 = NewString("value two");
    MonoClass* dictionaryClass = CorlibClass("System.Collections.Generic.Dictionary`2[System.String,System.String]");
    MonoObject* dictionary = Keep(api::mono_object_new(g_Domain, dictionaryClass));
    api::mono_runtime_object_init(dictionary);
    MonoMethod* add = FindMethod(dictionaryClass, "Add", 2);
    void* firstPair[] = {k1, v1};
    void* secondPair[] = {k2, v2};
    Invoke(add, dictionary, firstPair);
    Invoke(add, dictionary, secondPair);

    // A reference in a value held in an object's field: Tuple<KeyValuePair<string, int>, int>.
    MonoObject* s4 = NewString("in a value");
    MonoClass* pairClass = CorlibClass("System.Collections.Generic.KeyValuePair`2[System.String,System.Int32]");
    MonoClass* tupleClass = CorlibClass(
        "System.Tuple`2[[System.Collections.Generic.KeyValuePair`2[[System.String],[System.Int32]]],[System.Int32]]");
    uint32_t alignment = 0;
    std::vector<char> pair(size_t(api::mono_class_value_size(pairClass, &alignment)), 0);
    MonoClassField* keyField = api::mono_class_get_field_from_name(pairClass, "key");
    MonoClassField* itemField = api::mono_class_get_field_from_name(tupleClass, "m_Item1");
    if (!keyField || !itemField)
        Abort("KeyValuePair`2.key or Tuple`2.m_Item1 is missing");
    std::memcpy(pair.data() + api::mono_field_get_offset(keyField) - sizeof(MonoObject), &s4, sizeof(s4));
    MonoObject* tuple = Keep(api::mono_object_new(g_Domain, tupleClass));
    api::mono_field_set_value(tuple, itemField, pair.data());

    struct LivenessCase
    {
        const char* what;
        MonoClass* filter;
        int capacity;
        std::vector<MonoObject*> roots;
        std::set<MonoObject*> expected;
    };
    const LivenessCase cases[] = {
        {"strings of a cycle", stringClass, 16, {ao}, {s1, s2, s3}},
        {"everything of a cycle, no filter", nullptr, 16, {ao}, {ao, bo, s1, s2, s3}},
        {"classes derived from the filter", api::mono_get_object_class(), 2, {ao}, {ao, bo, s1, s2, s3}},
        {"arrays, one a report", api::mono_get_array_class(), 1, {ao}, {ao, bo}},
        {"nothing of the filter class", api::mono_get_exception_class(), 4, {ao}, {}},
        {"a second root reached already", stringClass, 16, {ao, bo}, {s1, s2, s3}},
        {"a null root", stringClass, 16, {nullptr}, {}},
        {"references in an array of values", stringClass, 16, {dictionary}, {k1, v1, k2, v2}},
        {"a reference in a value in a field", stringClass, 16, {tuple}, {s4}},
        {"default batch size", stringClass, 0, {ao, dictionary, tuple}, {s1, s2, s3, k1, v1, k2, v2, s4}},
    };
    for (const LivenessCase& c : cases)
    {
        Reported reported = RunLiveness(c.what, c.filter, c.capacity, c.roots, false);
        std::set<MonoObject*> found(reported.objects.begin(), reported.objects.end());
        CHECK(found == c.expected, "%s: %zu objects reported, %zu expected%s", c.what, found.size(), c.expected.size(),
              found.size() == c.expected.size() ? " (others)" : "");
    }

    // A chain far deeper than a recursive walk could follow on the stack.
    const int kChainLength = 300000;
    MonoArray* head = nullptr;
    for (int i = 0; i < kChainLength; ++i)
        head = NewObjectArray({reinterpret_cast<MonoObject*>(head)});
    Keep(head);
    Reported chain = RunLiveness("a deep chain", nullptr, 0, {reinterpret_cast<MonoObject*>(head)}, false);
    CHECK(chain.objects.size() == size_t(kChainLength), "a deep chain: %zu of %d links reported", chain.objects.size(),
          kChainLength);

    // The statics: only strings, String.Empty among them.
    Reported statics = RunLiveness("the statics", stringClass, 256, {}, true);
    MonoObject* empty = reinterpret_cast<MonoObject*>(api::mono_kavex_string_empty_wrapper());
    CHECK(std::find(statics.objects.begin(), statics.objects.end(), empty) != statics.objects.end(),
          "the statics: String.Empty is not among the %zu strings reported", statics.objects.size());
    for (MonoObject* object : statics.objects)
        if (api::mono_object_get_class(object) != stringClass)
        {
            CHECK(false, "the statics: a %s passed the string filter",
                  api::mono_class_get_name(api::mono_object_get_class(object)));
            break;
        }
}

// --- Set-up ----------------------------------------------------------------------------

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    bool ok = in && out;
    char buffer[65536];
    size_t count;
    while (ok && (count = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        ok = std::fwrite(buffer, 1, count, out) == count;
    if (in)
        std::fclose(in);
    if (out && std::fclose(out) != 0)
        ok = false;
    return ok;
}

bool Readable(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

// The runtime looks for its core library under <assemblies>/mono/4.5.
struct AssemblyFolder
{
    std::string root;

    explicit AssemblyFolder(const char* corlib)
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/kavex-mono-shim-check.XXXXXX";
        if (!mkdtemp(&pattern[0]))
            Abort("cannot make a temporary folder");
        root = pattern;
        if (mkdir((root + "/mono").c_str(), 0700) != 0 || mkdir((root + "/mono/4.5").c_str(), 0700) != 0 ||
            !CopyFile(corlib, root + "/mono/4.5/mscorlib.dll"))
        {
            Remove();
            Abort(Format("cannot copy %s into %s", corlib, root.c_str()));
        }
    }

    void Remove()
    {
        unlink((root + "/mono/4.5/mscorlib.dll").c_str());
        rmdir((root + "/mono/4.5").c_str());
        rmdir((root + "/mono").c_str());
        rmdir(root.c_str());
    }
};
} // namespace

int main(int argc, char** argv)
{
    const char* corlib = nullptr;
    std::vector<const char*> configFolders;
    std::vector<const char*> libraries;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--corlib") == 0 && i + 1 < argc)
            corlib = argv[++i];
        else if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc)
            configFolders.push_back(argv[++i]);
        else
            libraries.push_back(argv[i]);
    }
    if (!corlib || configFolders.empty() || libraries.empty())
        Abort("usage: kavex-mono-shim-check --corlib <mscorlib.dll> --config <etc folder>... <library>...");

    // Every copy binds every name.
    void* first = nullptr;
    for (const char* library : libraries)
    {
        void* handle = CheckEntryPoints(library);
        if (!first)
            first = handle;
    }
    if (!first)
        Abort("the first library does not open");
    BindApi(first);

    CheckBacktraceFromSignal();

    // The configuration folders beside the player: the runtime reads
    // <folder>/mono/config and <folder>/mono/4.5/machine.config.
    for (const char* folder : configFolders)
        for (const char* file : {"/mono/config", "/mono/4.5/machine.config"})
            CHECK(Readable(std::string(folder) + file), "%s%s is not readable", folder, file);

    AssemblyFolder assemblies(corlib);
    api::mono_set_dirs(assemblies.root.c_str(), configFolders[0]);
    api::mono_config_parse(nullptr);
    g_Domain = api::mono_jit_init_version("Check", "v4.0.30319");
    if (!g_Domain)
    {
        assemblies.Remove();
        Abort("the runtime does not start");
    }
    g_Corlib = api::mono_get_corlib();

    CheckClassQueries();
    CheckMethodQueries();
    CheckClassUserData();
    CheckGCHandleDomains();
    CheckArrays();
    CheckStringsExceptionsAndMemory();
    CheckPluginCallback(libraries[0]);
    CheckLiveness();

    api::mono_threads_set_shutting_down();
    CHECK(api::mono_runtime_is_shutting_down(), "the runtime is not shutting down after the threads were told");
    api::mono_kavex_jit_cleanup(g_Domain);
    assemblies.Remove();

    if (g_Failures)
    {
        std::fprintf(stderr, "kavex-mono-shim-check: %d checks failed\n", g_Failures);
        return 1;
    }
    std::printf("kavex-mono-shim-check: every check held\n");
    return 0;
}
