// The entry points that libkavexmono-2.0 adds to Debian's Boehm runtime
// (libmonoboehm-2.0). The player opens our library and binds every runtime
// entry point by name on its handle; the runtime's own names come from the
// runtime library (a dependency of ours), these come from us. Some of them
// are stock embedding functions that Debian's build does not export, the
// others belong to the player's own runtime build.
//
// Everything here has C linkage; the version script (exports.map) keeps
// every other symbol of the library local.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

// The names the shim exports (the check program takes the declarations
// only for their types; it binds the functions with dlsym).
#define KAVEX_MONO_SHIM_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C"
{
#endif

    // --- Stock embedding functions that Debian's runtime lacks -----------------

    KAVEX_MONO_SHIM_API mono_bool mono_assembly_name_parse(const char* name, MonoAssemblyName* aname);

    KAVEX_MONO_SHIM_API int mono_class_get_userdata_offset(void);
    KAVEX_MONO_SHIM_API void* mono_class_get_userdata(MonoClass* klass);
    KAVEX_MONO_SHIM_API void mono_class_set_userdata(MonoClass* klass, void* userdata);

    KAVEX_MONO_SHIM_API mono_bool mono_class_is_blittable(MonoClass* klass);
    KAVEX_MONO_SHIM_API mono_bool mono_class_is_generic(MonoClass* klass);
    KAVEX_MONO_SHIM_API mono_bool mono_class_is_inflated(MonoClass* klass);

    KAVEX_MONO_SHIM_API mono_bool mono_gchandle_is_in_domain(uint32_t gchandle, MonoDomain* domain);

    KAVEX_MONO_SHIM_API void mono_runtime_unhandled_exception_policy_set(int policy);
    KAVEX_MONO_SHIM_API void mono_security_set_mode(int mode);
    KAVEX_MONO_SHIM_API void mono_verifier_set_mode(int mode);

    typedef const char* (*MonoFindPluginCallback)(const char* libraryName);
    KAVEX_MONO_SHIM_API void mono_set_find_plugin_callback(MonoFindPluginCallback callback);

    KAVEX_MONO_SHIM_API void mono_thread_push_appdomain_ref(MonoDomain* domain);
    KAVEX_MONO_SHIM_API void mono_thread_pop_appdomain_ref(void);
    KAVEX_MONO_SHIM_API void mono_thread_suspend_all_other_threads(void);
    KAVEX_MONO_SHIM_API void mono_thread_pool_cleanup(void);
    KAVEX_MONO_SHIM_API void mono_threads_set_shutting_down(void);

    // --- The player's runtime additions ------------------------------------------

    KAVEX_MONO_SHIM_API void mono_kavex_jit_cleanup(MonoDomain* domain);
    KAVEX_MONO_SHIM_API void mono_kavex_runtime_set_main_args(int argc, char** argv);
    KAVEX_MONO_SHIM_API void mono_kavex_set_embeddinghostname(const char* name);
    KAVEX_MONO_SHIM_API void mono_kavex_domain_set_config(MonoDomain* domain, const char* baseDir,
                                                          const char* configFileName);
    KAVEX_MONO_SHIM_API void mono_kavex_socket_security_enabled_set(mono_bool enabled);

    KAVEX_MONO_SHIM_API MonoClass* mono_kavex_class_get(MonoImage* image, uint32_t typeToken);
    KAVEX_MONO_SHIM_API mono_bool mono_kavex_class_is_interface(MonoClass* klass);
    KAVEX_MONO_SHIM_API mono_bool mono_kavex_class_is_abstract(MonoClass* klass);
    KAVEX_MONO_SHIM_API mono_bool kavex_mono_method_is_generic(MonoMethod* method);
    KAVEX_MONO_SHIM_API mono_bool kavex_mono_method_is_inflated(MonoMethod* method);
    KAVEX_MONO_SHIM_API MonoMethod* kavex_mono_reflection_method_get_method(MonoReflectionMethod* method);

    KAVEX_MONO_SHIM_API MonoString* mono_kavex_string_empty_wrapper(void);
    KAVEX_MONO_SHIM_API MonoArray* mono_kavex_array_new_2d(MonoDomain* domain, MonoClass* elementClass, size_t length0,
                                                           size_t length1);
    KAVEX_MONO_SHIM_API MonoArray* mono_kavex_array_new_3d(MonoDomain* domain, MonoClass* elementClass, size_t length0,
                                                           size_t length1, size_t length2);

    KAVEX_MONO_SHIM_API MonoException* mono_kavex_loader_get_last_error_and_error_prepare_exception(void);
    KAVEX_MONO_SHIM_API void mono_kavex_g_free(void* memory);

    typedef int (*MonoKavexVPrintfFunc)(const char* format, va_list args);
    KAVEX_MONO_SHIM_API void mono_kavex_set_vprintf_func(MonoKavexVPrintfFunc func);

    // Writes the instruction addresses of the stack that `context` (the
    // ucontext_t a signal handler received) interrupted, innermost first, and
    // returns how many it wrote. Safe to call from a signal handler.
    KAVEX_MONO_SHIM_API int mono_kavex_backtrace_from_context(void* context, void** frames, int capacity);

    // Liveness calculation: reports every object reachable from the roots given
    // to it whose class is the filter class or derives from it (every object for
    // a null filter), each object once per calculation, `capacityHint` objects
    // at most per call of `report`.
    typedef void (*MonoKavexLivenessReportFunc)(MonoObject** objects, int count, void* userData);
    typedef void (*MonoKavexLivenessWorldFunc)(void);
    KAVEX_MONO_SHIM_API void* mono_kavex_liveness_calculation_begin(MonoClass* filter, int capacityHint,
                                                                    MonoKavexLivenessReportFunc report, void* userData,
                                                                    MonoKavexLivenessWorldFunc onWorldStarted,
                                                                    MonoKavexLivenessWorldFunc onWorldStopped);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_calculation_from_root(MonoObject* root, void* state);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_calculation_from_statics(void* state);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_calculation_end(void* state);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_stop_gc_world(void);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_start_gc_world(void);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_finalize(void* state);
    KAVEX_MONO_SHIM_API void mono_kavex_liveness_free_struct(void* state);

#ifdef __cplusplus
}
#endif
