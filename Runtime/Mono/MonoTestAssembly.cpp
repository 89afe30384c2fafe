#include "Runtime/Mono/MonoTestAssembly.h"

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

void RunOnAttachedThread(void (*function)(void* data), void* data)
{
    MonoDomain* domain = mono_get_root_domain();
    std::thread thread(
        [=]()
        {
            MonoThread* attached = mono_thread_attach(domain);
            function(data);
            mono_thread_detach(attached);
        });
    thread.join();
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
