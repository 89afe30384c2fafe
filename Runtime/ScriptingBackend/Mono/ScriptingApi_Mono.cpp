#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStackTrace.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/UTF16String.h"

// --- Methods -------------------------------------------------------------------

ScriptingMethodPtr scripting_produce_method_from_backend(MonoMethod* method)
{
    if (method == nullptr)
        return ScriptingMethodPtr();
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        Scripting::LogException(mono_kavex_loader_get_last_error_and_error_prepare_exception(), 0, nullptr);
        return ScriptingMethodPtr();
    }
    return ScriptingMethodPtr(method, mono_signature_is_instance(signature) != 0);
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return mono_method_get_name(method.method);
}

ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method)
{
    return mono_method_get_class(method.method);
}

MonoMethodSignature* scripting_method_signature(ScriptingMethodPtr method)
{
    return mono_method_signature(method.method);
}

int scripting_method_get_argument_count(ScriptingMethodPtr method)
{
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method.method)));
}

ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method)
{
    return mono_signature_get_return_type(mono_method_signature(method.method));
}

ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index)
{
    if (index < 0)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method.method);
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
    {
        type = mono_signature_get_params(signature, &iterator);
        if (type == nullptr)
            break;
    }
    return type;
}

namespace
{
bool HasAttributeAndFree(MonoCustomAttrInfo* information, ScriptingClassPtr attributeClass)
{
    if (information == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(information, attributeClass) != 0;
    mono_custom_attrs_free(information);
    return has;
}

int ParameterCountOf(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : -1;
}

// Open generic methods have no code until they are instantiated, so a
// lookup never hands one out.
bool IsCallableGenericState(MonoMethod* method)
{
    return kavex_mono_method_is_inflated(method) != 0 || kavex_mono_method_is_generic(method) == 0;
}
} // namespace

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return HasAttributeAndFree(mono_custom_attrs_from_method(method.method), attributeClass);
}

ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception, bool)
{
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method.method, target, arguments.InMonoFormat(), &raised);
    if (exception != nullptr)
        *exception = ToScriptingException(raised);
    return raised != nullptr ? nullptr : result;
}

ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return scripting_produce_method_from_backend(mono_object_get_virtual_method(object, method.method));
}

// --- Classes -------------------------------------------------------------------

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return mono_class_from_name(image, nameSpace, name);
}

ScriptingClassPtr scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetMonoClassWithAssemblyName(core::string(className, kMemString),
                                                                      core::string(nameSpace, kMemString),
                                                                      core::string(assemblyName, kMemString))
                              : nullptr;
}

void scripting_class_search_images(const char* assemblyName, std::vector<ScriptingImagePtr>& images)
{
    images.clear();
    if (const MonoManager* manager = GetMonoManagerPtr())
        manager->GetClassSearchImages(core::string(assemblyName, kMemString), images);
}

ScriptingClassPtr scripting_class_get(ScriptingImagePtr image, unsigned token)
{
    return mono_kavex_class_get(image, token);
}

ScriptingImagePtr scripting_get_corlib()
{
    return mono_get_corlib();
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return mono_class_get_name(klass);
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return mono_class_get_namespace(klass);
}

const char* scripting_class_get_assemblyname(ScriptingClassPtr klass)
{
    return mono_image_get_name(mono_class_get_image(klass));
}

ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass)
{
    return mono_class_get_image(klass);
}

ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass)
{
    return mono_class_get_type(klass);
}

unsigned scripting_class_get_flags(ScriptingClassPtr klass)
{
    return mono_class_get_flags(klass);
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return mono_class_get_parent(klass);
}

ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass)
{
    return mono_class_get_nesting_type(klass);
}

ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    return mono_class_enum_basetype(klass);
}

bool scripting_class_is_valuetype(ScriptingClassPtr klass)
{
    return mono_class_is_valuetype(klass) != 0;
}

bool scripting_class_is_blittable(ScriptingClassPtr klass)
{
    return mono_class_is_blittable(klass) != 0;
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return mono_class_is_enum(klass) != 0;
}

bool scripting_class_is_generic(ScriptingClassPtr klass)
{
    return mono_class_is_generic(klass) != 0;
}

bool scripting_class_is_inflated(ScriptingClassPtr klass)
{
    return mono_class_is_inflated(klass) != 0;
}

bool scripting_class_is_abstract(ScriptingClassPtr klass)
{
    return mono_kavex_class_is_abstract(klass) != 0;
}

bool scripting_class_is_interface(ScriptingClassPtr klass)
{
    return mono_kavex_class_is_interface(klass) != 0;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return mono_class_is_subclass_of(klass, parent, 1) != 0;
}

bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return mono_class_is_subclass_of(klass, parent, 0) != 0;
}

int scripting_class_instance_size(ScriptingClassPtr klass)
{
    return mono_class_instance_size(klass);
}

int scripting_class_array_element_size(ScriptingClassPtr klass)
{
    return mono_class_array_element_size(klass);
}

void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingTempVector<ScriptingMethodPtr>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        ScriptingMethodPtr handle = scripting_produce_method_from_backend(method);
        if (!handle.IsNull())
            methods.push_back(handle);
    }
}

void scripting_class_get_fields(ScriptingClassPtr klass, ScriptingTempVector<ScriptingFieldPtr>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

void scripting_class_get_interfaces(ScriptingClassPtr klass, ScriptingTempVector<ScriptingClassPtr>& interfaces)
{
    void* iterator = nullptr;
    while (MonoClass* item = mono_class_get_interfaces(klass, &iterator))
        interfaces.push_back(item);
}

void scripting_class_get_nested_types(ScriptingClassPtr klass, ScriptingTempVector<ScriptingClassPtr>& nested)
{
    void* iterator = nullptr;
    while (MonoClass* item = mono_class_get_nested_types(klass, &iterator))
        nested.push_back(item);
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount)
{
    return scripting_class_get_method_from_name_filter(klass, name, argumentCount, ScriptingMethodFiltering::kNoFilter);
}

ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argumentCount,
                                                               ScriptingMethodFiltering::MethodSearchFilter filter)
{
    if (name == nullptr)
        return ScriptingMethodPtr();
    const bool examineSignature = ScriptingMethodFiltering::FilterOnSignature(filter);
    // The walk up the parents is a loop, so a deep hierarchy costs no stack.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            const char* methodName = mono_method_get_name(method);
            if (methodName[0] != name[0] || strcmp(methodName, name) != 0)
                continue;
            if (argumentCount != -1 && ParameterCountOf(method) != argumentCount)
                continue;
            if (!IsCallableGenericState(method))
                continue;
            if (examineSignature)
            {
                MonoMethodSignature* signature = mono_method_signature(method);
                if (signature == nullptr || !ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(
                                                filter, mono_signature_is_instance(signature) != 0,
                                                static_cast<int>(mono_signature_get_param_count(signature))))
                    continue;
            }
            return scripting_produce_method_from_backend(method);
        }
        if ((filter & ScriptingMethodFiltering::kThisClassOnly) != 0)
            break;
    }
    return ScriptingMethodPtr();
}

bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return HasAttributeAndFree(mono_custom_attrs_from_class(klass), attributeClass);
}

ScriptingSystemTypeObjectPtr scripting_class_get_object(ScriptingClassPtr klass)
{
    return ToScriptingSystemTypeObject(mono_class_get_object(klass));
}

ScriptingSystemTypeObjectPtr scripting_class_get_system_type_object(ScriptingClassPtr klass)
{
    return scripting_class_get_object(klass);
}

namespace
{
// A System.Type object holds the runtime's type right after its header.
MonoType* TypeOfSystemTypeObject(const void* typeObject)
{
    return *reinterpret_cast<MonoType* const*>(static_cast<const char*>(typeObject) + kMonoObjectHeaderSize);
}
} // namespace

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr type)
{
    return type != nullptr ? mono_class_from_mono_type(TypeOfSystemTypeObject(type)) : nullptr;
}

int scripting_type_object_get_blittable_struct_sizeof(ScriptingSystemTypeObjectPtr type)
{
    return mono_class_instance_size(mono_class_from_mono_type(TypeOfSystemTypeObject(type))) -
           static_cast<int>(kMonoObjectHeaderSize);
}

void scripting_class_set_kavexclassinformation(ScriptingClassPtr klass, const Kavex::Type* type)
{
    mono_class_set_userdata(klass, const_cast<Kavex::Type*>(type));
}

const Kavex::Type* scripting_get_kavexclassinformation_from_systemtypeinstance(ScriptingObjectPtr typeObject)
{
    return static_cast<const Kavex::Type*>(
        mono_class_get_userdata(mono_class_from_mono_type(TypeOfSystemTypeObject(typeObject))));
}

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, unsigned rank)
{
    return mono_array_class_get(elementClass, rank);
}

int scripting_array_element_size(ScriptingClassPtr arrayClass)
{
    return mono_array_element_size(arrayClass);
}

// --- Fields and types ------------------------------------------------------------

const char* scripting_field_get_name(ScriptingFieldPtr field)
{
    return mono_field_get_name(field);
}

ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field)
{
    return mono_field_get_type(field);
}

ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field)
{
    return mono_field_get_parent(field);
}

int scripting_field_get_offset(ScriptingFieldPtr field)
{
    return static_cast<int>(mono_field_get_offset(field));
}

int scripting_field_get_flags(ScriptingFieldPtr field)
{
    return static_cast<int>(mono_field_get_flags(field));
}

void scripting_field_set_value_object(ScriptingObjectPtr object, ScriptingFieldPtr field, ScriptingObjectPtr value)
{
    mono_field_set_value(object, field, value);
}

bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return HasAttributeAndFree(mono_custom_attrs_from_field(klass, field), attributeClass);
}

int scripting_type_get_type(ScriptingTypePtr type)
{
    return mono_type_get_type(type);
}

char* scripting_type_get_name(ScriptingTypePtr type)
{
    return mono_type_get_name(type);
}

ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type)
{
    return mono_class_from_mono_type(type);
}

ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type)
{
    return mono_type_get_class_or_element_class(type);
}

// --- Objects -------------------------------------------------------------------

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object)
{
    return mono_object_get_class(object);
}

int scripting_object_get_size(ScriptingObjectPtr object)
{
    return static_cast<int>(mono_object_get_size(object));
}

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

ScriptingObjectPtr scripting_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                       ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object != nullptr)
        mono_runtime_object_init_exception(object, exception);
    return object;
}

void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    mono_runtime_object_init_exception(object, exception);
}

void scripting_object_init(ScriptingObjectPtr object)
{
    mono_runtime_object_init(object);
}

ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* data)
{
    return mono_value_box(mono_domain_get(), klass, data);
}

void* scripting_object_unbox(ScriptingObjectPtr object)
{
    return mono_object_unbox(object);
}

void scripting_raise_exception(ScriptingExceptionPtr exception)
{
    mono_raise_exception(exception);
    abort();
}

// --- Strings -------------------------------------------------------------------

ScriptingStringPtr scripting_string_new(const char* utf8)
{
    return MonoStringNew(utf8);
}

ScriptingStringPtr scripting_string_new(const core::string& utf8)
{
    return MonoStringNew(utf8);
}

ScriptingStringPtr scripting_string_new(const uint16_t* utf16)
{
    return mono_string_from_utf16(utf16);
}

ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length)
{
    return MonoStringNewLength(utf8, static_cast<int>(length));
}

const uint16_t* scripting_string_chars(ScriptingStringPtr string)
{
    return MonoStringChars(string);
}

int scripting_string_length(ScriptingStringPtr string)
{
    return MonoStringLength(string);
}

core::string scripting_cpp_string_for(ScriptingStringPtr string)
{
    return MonoStringToCpp(string);
}

core::string scripting_icall_string_to_utf8(MonoString* string)
{
    return MonoStringToCpp(string);
}

int scripting_icall_string_utf16_code_units(MonoString* string)
{
    return string != nullptr ? MonoStringLength(string) : 0;
}

uint16_t* scripting_icall_string_get_raw_char_buffer(MonoString* string)
{
    return MonoStringChars(string);
}

void scripting_icall_string_clear(MonoString** target)
{
    *target = mono_string_new_wrapper("");
}

// --- Arrays --------------------------------------------------------------------

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, unsigned long, unsigned long length)
{
    return mono_array_new(mono_domain_get(), elementClass, length);
}

ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, unsigned long, unsigned long length0,
                                         unsigned long length1)
{
    return mono_array_new_2d(static_cast<int>(length0), static_cast<int>(length1), elementClass);
}

ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, unsigned long, unsigned long length0,
                                         unsigned long length1, unsigned long length2)
{
    return mono_array_new_3d(static_cast<int>(length0), static_cast<int>(length1), static_cast<int>(length2),
                             elementClass);
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, unsigned long elementSize)
{
    return reinterpret_cast<char*>(array) + kMonoArrayDataOffset + static_cast<long>(index) * elementSize;
}

int scripting_array_length(ScriptingArrayPtr array)
{
    return static_cast<int>(mono_array_length(array));
}

int scripting_array_length_safe(ScriptingArrayPtr array)
{
    return static_cast<int>(mono_array_length_safe(array));
}

// --- Runtime services ----------------------------------------------------------

ScriptingDomainPtr scripting_domain_get()
{
    return mono_domain_get();
}

namespace
{
#if defined(__SANITIZE_THREAD__)
// The thread sanitizer holds a signal back while its thread waits for a
// mutex, and the collector stops the world with signals: a thread joining
// or leaving the runtime (both wait for the collector's lock) while
// another collects would never answer. Joins, leaves and explicit
// collections take turns through a semaphore instead, whose wait does let
// signals in.
struct RuntimeTurns
{
    Semaphore turn;
    RuntimeTurns() { turn.Signal(); }
};
RuntimeTurns& GetRuntimeTurns()
{
    static RuntimeTurns turns;
    return turns;
}
struct RuntimeTurn
{
    RuntimeTurn() { GetRuntimeTurns().turn.WaitForSignal(); }
    ~RuntimeTurn() { GetRuntimeTurns().turn.Signal(); }
};
#else
struct RuntimeTurn
{
    RuntimeTurn() {}
    ~RuntimeTurn() {}
};
#endif
} // namespace

ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain)
{
    RuntimeTurn turn;
    return mono_thread_attach(domain);
}

void scripting_thread_detach(ScriptingThreadPtr thread)
{
    RuntimeTurn turn;
    mono_thread_detach(thread);
}

ScriptingThreadPtr scripting_thread_current()
{
    return mono_thread_current();
}

bool scripting_thread_is_attached()
{
    return mono_domain_get() != nullptr;
}

bool scripting_is_debugger_attached()
{
    return mono_is_debugger_attached() != 0;
}

void scripting_gc_collect(int generation)
{
    RuntimeTurn turn;
    mono_gc_collect(generation);
}

void scripting_gc_collect_unsafe(int generation)
{
    RuntimeTurn turn;
    mono_gc_collect(generation);
}

int scripting_gc_maxgeneration()
{
    return mono_gc_max_generation();
}

long long scripting_gc_get_used_size()
{
    return mono_gc_get_used_size();
}

long long scripting_gc_get_heap_size()
{
    return mono_gc_get_heap_size();
}

void scripting_add_internal_call(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
}

void* scripting_liveness_calculation_begin(ScriptingClassPtr filter, int capacity,
                                           void (*report)(MonoObject** objects, int count, void* userData),
                                           void* userData, void (*onWorldStarted)(), void (*onWorldStopped)())
{
    return mono_kavex_liveness_calculation_begin(filter, capacity, report, userData, onWorldStarted, onWorldStopped);
}

void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, void* state)
{
    mono_kavex_liveness_calculation_from_root(root, state);
}

void scripting_liveness_calculation_from_statics(void* state)
{
    mono_kavex_liveness_calculation_from_statics(state);
}

void scripting_liveness_calculation_end(void* state)
{
    mono_kavex_liveness_calculation_end(state);
}

// --- Static-method lookup --------------------------------------------------------

MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* nameSpace, const char* className, const char* methodName)
{
    MonoClass* klass = mono_class_from_name(image, nameSpace, className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

namespace
{
MonoMethod* FindStaticMonoMethodInNameSpaces(const char* const* nameSpaces, int count, const char* className,
                                             const char* methodName)
{
    for (int i = 0; i < count; ++i)
    {
        const MonoManager* manager = GetMonoManagerPtr();
        MonoClass* klass = manager != nullptr ? manager->GetMonoClass(className, nameSpaces[i])
                                              : mono_class_from_name(mono_get_corlib(), nameSpaces[i], className);
        if (klass != nullptr)
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}
} // namespace

MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName)
{
    return FindStaticMonoMethodInNameSpaces(&nameSpace, 1, className, methodName);
}

MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName)
{
    static const char* const kNameSpaces[] = {"KavexEngine", "KavexEditor", "KavexEditorInternal"};
    return FindStaticMonoMethodInNameSpaces(kNameSpaces, 3, className, methodName);
}

// --- Stack traces ----------------------------------------------------------------

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    ScriptingObjectPtr message = nullptr;
    ScriptingObjectPtr stackTrace = nullptr;
    const ScriptingMethodPtr describe = GetMonoManagerPtr() != nullptr
                                            ? GetCoreScriptingClasses().extractStringFromExceptionInternal
                                            : ScriptingMethodPtr();
    if (!describe.IsNull())
    {
        ScriptingInvocation invocation(describe);
        invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        invocation.AddOutObject(&message);
        invocation.AddOutObject(&stackTrace);
        invocation.logException = false;
        ScriptingExceptionPtr raised = nullptr;
        invocation.Invoke(&raised);
        if (raised != nullptr)
        {
            core::string error("Couldn't extract exception string from exception (another exception of class '");
            error += mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(raised)));
            error += "' was thrown while processing the stack trace)";
            DebugStringToFile(error, 0, "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono", __LINE__, kLogFlagError);
            return;
        }
    }

    char* messageText = message != nullptr ? mono_string_to_utf8(reinterpret_cast<MonoString*>(message)) : nullptr;
    char* traceText = stackTrace != nullptr ? mono_string_to_utf8(reinterpret_cast<MonoString*>(stackTrace)) : nullptr;
    core::string processed(kMemString);
    core::string file(kMemString);
    int line = -1;
    if (traceText != nullptr && *traceText != '\0')
    {
        PostprocessStacktrace(traceText, processed);
        ExceptionToLineAndPath(processed, line, file);
    }
    info.message = messageText != nullptr ? messageText : "";
    info.processedStackTrace = processed;
    info.stackTrace = traceText != nullptr ? traceText : "";
    info.errorNum = 0;
    info.file = file;
    info.line = line;
    mono_kavex_g_free(messageText);
    mono_kavex_g_free(traceText);
}
