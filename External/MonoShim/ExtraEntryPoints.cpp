// The player's runtime additions, as thin layers over the stock embedding
// interface.
#include "MonoShim.h"
#include "RuntimeExports.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/threads.h>
#include <mono/utils/mono-error.h>

// The runtime's checked class look-up (exported, not in its headers): it
// reports a type that cannot be resolved instead of aborting the process.
extern "C" MonoClass* mono_class_get_checked(MonoImage* image, uint32_t type_token, MonoError* error);

// The player shuts the runtime down once, at process exit. The stock
// clean-up (mono_jit_cleanup) ends by waiting for the runtime's own threads
// to park on its joinable list, and the Boehm build's finalizer thread never
// reports there: every exit paid the whole 2 s timeout and printed "Waiting
// on threads to park on joinable thread list timed out.". So the shutdown
// keeps the steps that callers can see (the runtime waits for the managed
// foreground threads to end, then refuses new work) and leaves the runtime's
// memory and parked threads to the exit that follows.
void mono_kavex_jit_cleanup(MonoDomain*)
{
    mono_thread_manage();
    mono_runtime_set_shutting_down();
}

void mono_kavex_runtime_set_main_args(int argc, char** argv)
{
    mono_runtime_set_main_args(argc, argv);
}

// The host name only names the embedding application; the stock runtime has
// no use for it, so it is kept and nothing more.
namespace
{
std::mutex g_HostNameLock;
std::string* g_EmbeddingHostName = nullptr;
} // namespace

void mono_kavex_set_embeddinghostname(const char* name)
{
    std::lock_guard<std::mutex> guard(g_HostNameLock);
    if (!g_EmbeddingHostName)
        g_EmbeddingHostName = new std::string();
    g_EmbeddingHostName->assign(name ? name : "");
}

void mono_kavex_domain_set_config(MonoDomain* domain, const char* baseDir, const char* configFileName)
{
    mono_domain_set_config(domain, baseDir, configFileName);
}

// The stock runtime applies no socket policy checks to switch off: no effect.
void mono_kavex_socket_security_enabled_set(mono_bool) {}

// Null for a token whose type cannot be resolved (a damaged assembly can
// name a base class that exists nowhere): the stock mono_class_get asserts
// on such a type and aborts the process.
MonoClass* mono_kavex_class_get(MonoImage* image, uint32_t typeToken)
{
    MonoError error;
    mono_error_init(&error);
    MonoClass* klass = mono_class_get_checked(image, typeToken, &error);
    if (!mono_error_ok(&error))
    {
        mono_error_cleanup(&error);
        return nullptr;
    }
    return klass;
}

mono_bool mono_kavex_class_is_interface(MonoClass* klass)
{
    return klass && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

mono_bool mono_kavex_class_is_abstract(MonoClass* klass)
{
    return klass && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

// A generic method definition (one with type parameters of its own).
mono_bool kavex_mono_method_is_generic(MonoMethod* method)
{
    return method && mono_method_get_generic_container(method) != nullptr;
}

// A method with type arguments filled in: every method of a constructed
// generic class (List<int>.Add) and every instantiation of a generic method
// (Array.Empty<int>), both of which the runtime gives a generic context.
mono_bool kavex_mono_method_is_inflated(MonoMethod* method)
{
    if (!method)
        return 0;
    return mono_method_get_context(method) != nullptr || mono_class_is_inflated(mono_method_get_class(method));
}

// Reflection method objects (MethodInfo, ConstructorInfo) keep the runtime
// method in their "mhandle" field; null for anything else. The player binds
// this but does not call it.
MonoMethod* kavex_mono_reflection_method_get_method(MonoReflectionMethod* method)
{
    if (!method)
        return nullptr;
    MonoObject* object = reinterpret_cast<MonoObject*>(method);
    for (MonoClass* klass = mono_object_get_class(object); klass; klass = mono_class_get_parent(klass))
    {
        if (MonoClassField* field = mono_class_get_field_from_name(klass, "mhandle"))
        {
            MonoMethod* result = nullptr;
            mono_field_get_value(object, field, &result);
            return result;
        }
    }
    return nullptr;
}

MonoString* mono_kavex_string_empty_wrapper(void)
{
    return mono_string_empty_wrapper();
}

MonoArray* mono_kavex_array_new_2d(MonoDomain* domain, MonoClass* elementClass, size_t length0, size_t length1)
{
    uintptr_t lengths[2] = {length0, length1};
    return mono_array_new_full(domain, mono_array_class_get(elementClass, 2), lengths, nullptr);
}

MonoArray* mono_kavex_array_new_3d(MonoDomain* domain, MonoClass* elementClass, size_t length0, size_t length1,
                                   size_t length2)
{
    uintptr_t lengths[3] = {length0, length1, length2};
    return mono_array_new_full(domain, mono_array_class_get(elementClass, 3), lengths, nullptr);
}

// The stock runtime keeps its loader's last error to itself; the player
// asks for it only after a method's signature failed to load, so that is
// what the exception says.
MonoException* mono_kavex_loader_get_last_error_and_error_prepare_exception(void)
{
    return mono_exception_from_name_msg(mono_get_corlib(), "System", "TypeLoadException",
                                        "The method's signature could not be loaded");
}

void mono_kavex_g_free(void* memory)
{
    mono_free(memory);
}

// The runtime's output goes through its own print handlers; the function is
// kept for whoever asks and the runtime's output is not redirected. The
// player binds this but does not call it.
namespace
{
std::mutex g_VPrintfLock;
MonoKavexVPrintfFunc g_VPrintfFunc = nullptr;
} // namespace

void mono_kavex_set_vprintf_func(MonoKavexVPrintfFunc func)
{
    std::lock_guard<std::mutex> guard(g_VPrintfLock);
    g_VPrintfFunc = func;
}

// A crash in native code belongs to the player, which prints its own mixed
// backtrace (and whose tests recover from deliberate crashes): the runtime
// passes such signals on to the handler installed before it, writes no
// crash summary files into the player's working folder, and never forks a
// debugger to describe the crash (the forked copy of the player would run
// its exit-time clean-up, deleting what the player still uses). Set as the
// library loads, before any runtime starts; a developer's own MONO_DEBUG
// stays as it is.
extern "C" void mono_set_crash_chaining(mono_bool chain);
namespace
{
__attribute__((constructor)) void ChainNativeCrashesToTheEmbedder()
{
    mono_set_crash_chaining(1);
    setenv("MONO_CRASH_NOFILE", "1", 0);
    setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
}
} // namespace
