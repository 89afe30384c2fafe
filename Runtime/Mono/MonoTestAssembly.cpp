#include "Runtime/Mono/MonoTestAssembly.h"

#include <pthread.h>
#include <sys/mman.h>

#include <thread>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace TestScripts
{
MonoImage* GetImage()
{
    static MonoImage* image = nullptr;
    if (image == nullptr)
    {
        const core::string path =
            AppendPathName(GetFileSystem().GetApplicationFolder(), "TestAssemblies/Assembly-CSharp-NativeTests.dll");
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        CHECK(assembly != nullptr);
        if (assembly != nullptr)
            image = mono_assembly_get_image(assembly);
    }
    return image;
}

MonoClass* GetClass(const char* name)
{
    MonoImage* image = GetImage();
    return image != nullptr ? mono_class_from_name(image, "KavexNativeTests", name) : nullptr;
}

MonoMethod* GetMethod(const char* className, const char* methodName, int parameterCount)
{
    MonoClass* klass = GetClass(className);
    CHECK(klass != nullptr);
    if (klass == nullptr)
        return nullptr;
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, parameterCount);
    CHECK(method != nullptr);
    return method;
}

MonoObject* CallStatic(const char* className, const char* methodName, void** arguments, int parameterCount,
                       MonoObject** exception)
{
    MonoMethod* method = GetMethod(className, methodName, parameterCount);
    if (method == nullptr)
        return nullptr;
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &raised);
    if (exception != nullptr)
        *exception = raised;
    else
        CHECK(raised == nullptr);
    return result;
}
MonoObject* NewEngineObjectWrapper()
{
    MonoClass* objectClass = GetCoreScriptingClasses().object;
    CHECK(objectClass != nullptr);
    return objectClass != nullptr ? mono_object_new(mono_domain_get(), objectClass) : nullptr;
}

namespace
{
struct AttachedThreadCall
{
    MonoDomain* domain;
    void (*function)(void* data);
    void* data;
};

void* RunAttached(void* argument)
{
    const AttachedThreadCall& call = *static_cast<AttachedThreadCall*>(argument);
    MonoThread* attached = mono_thread_attach(call.domain);
    call.function(call.data);
    mono_thread_detach(attached);
    return nullptr;
}

// The collector keys its per-thread allocation caches by stack address, and
// a script thread that ended can leave its entry behind: a native thread
// that starts on the same stack and attaches then allocates from the dead
// thread's cache. These threads therefore run on a stack of their own that
// no other thread ever had, made once and kept.
void* AttachedThreadStack(size_t size)
{
    static void* stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    return stack != MAP_FAILED ? stack : nullptr;
}
} // namespace

void RunOnAttachedThread(void (*function)(void* data), void* data)
{
    const size_t kStackSize = 8 * 1024 * 1024;
    AttachedThreadCall call = {mono_get_root_domain(), function, data};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    void* stack = AttachedThreadStack(kStackSize);
    CHECK(stack != nullptr);
    if (stack != nullptr)
        pthread_attr_setstack(&attributes, stack, kStackSize);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, &RunAttached, &call);
    pthread_attr_destroy(&attributes);
    CHECK_EQUAL(0, created);
    if (created == 0)
        pthread_join(thread, nullptr);
}

core::string ExceptionMessage(MonoException* exception)
{
    if (exception == nullptr)
        return core::string();
    MonoObject* object = reinterpret_cast<MonoObject*>(exception);
    MonoProperty* message = mono_class_get_property_from_name(mono_get_exception_class(), "Message");
    MonoObject* raised = nullptr;
    MonoObject* text = mono_runtime_invoke(mono_property_get_get_method(message), object, nullptr, &raised);
    return raised == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : core::string();
}

core::string CallLogText()
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallStatic("CallLog", "Text", nullptr, 0)));
}

void ClearCallLog()
{
    CallStatic("CallLog", "Clear", nullptr, 0);
}

void CollectGarbage()
{
    mono_gc_collect(mono_gc_max_generation());
}
} // namespace TestScripts
