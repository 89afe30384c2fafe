#include "Runtime/Scripting/ScriptingRuntime.h"

#include <algorithm>
#include <cstring>

#include "External/Unicode/UTF8.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

const char* const kScriptingCorlibAssembly = "mscorlib";

struct ScriptingField
{
    core::string name;
    ScriptingClass* type = nullptr;
    ScriptingClass* parent = nullptr;
    ScriptingClass* fixedBufferElement = nullptr;
    int offset = 0;
    uint32_t flags = 0;
};

struct ScriptingMethod
{
    core::string name;
    ScriptingClass* klass = nullptr;
    ScriptingMethodImpl body = nullptr;
    int argumentCount = 0;
};

struct ScriptingClass
{
    core::string name;
    core::string nameSpace;
    core::string assembly;
    ScriptingClassKind kind = kScriptingClassReference;
    ScriptingClass* parent = nullptr;
    ScriptingClass* enumBase = nullptr;
    ScriptingClass* element = nullptr; // arrays and Lists
    ScriptingClass* arrayClass = nullptr;
    ScriptingClass* listClass = nullptr;
    bool serializable = false;
    bool isAbstract = false;
    bool isArray = false;
    bool isList = false;
    int typeCode = kScriptingTypeClass;
    int instanceSize = 0; // with the header
    int alignment = 1;    // of the data
    std::vector<ScriptingField*> fields;
    std::vector<ScriptingMethod*> methods;
    std::vector<ScriptingClass*> interfaces;
    ScriptingFinalizer finalizer = nullptr;
};

// The array layout of the embedded runtime on 64-bit targets: the header,
// the bounds pointer (null for a single dimension) and the length.
struct ScriptingArray
{
    ScriptingClass* klass;
    void* monitor;
    void* bounds;
    uintptr_t length;
};

namespace
{
struct ObjectHeader
{
    ScriptingClass* klass;
    void* monitor;
};

static_assert(sizeof(ObjectHeader) == offsetof(ScriptingObject, cachedPtr), "engine wrappers start with the header");
static_assert(offsetof(ScriptingStringObject, length) == sizeof(ObjectHeader), "strings start with the header");

struct ManagedHeap
{
    std::vector<void*> allocations;
    std::vector<ScriptingClass*> classes;
};

ManagedHeap& GetManagedHeap()
{
    static ManagedHeap heap;
    return heap;
}

void* AllocateManaged(ScriptingClass* klass, size_t bytes)
{
    void* memory = KAVEX_MALLOC(kMemMono, bytes);
    memset(memory, 0, bytes);
    static_cast<ObjectHeader*>(memory)->klass = klass;
    GetManagedHeap().allocations.push_back(memory);
    return memory;
}

size_t AlignManagedOffset(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

ScriptingClass* NewScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClass* klass = new ScriptingClass;
    klass->assembly = assembly;
    klass->nameSpace = nameSpace;
    klass->name = name;
    return klass;
}

// The corlib classes the runtime itself needs (strings, exceptions, Lists,
// the primitive classes), made once.
struct Corlib
{
    ScriptingClassPtr object, valueType, enumClass, string, exception, argumentException, intPtr, int32, list;
};

ScriptingObjectPtr ListConstructor(void* self, void**, ScriptingExceptionPtr*)
{
    ScriptingObjectPtr list = static_cast<ScriptingObjectPtr>(self);
    ScriptingClassPtr element = scripting_class_get_element_class(scripting_object_get_class(list));
    scripting_list_set_items(list, scripting_array_new(element, scripting_class_array_element_size(element), 0), 0);
    return nullptr;
}

const Corlib& GetCorlib();

ScriptingClassPtr BuildCorlibPrimitive(const char* name, int typeCode, int size)
{
    return ScriptingClassBuilder(kScriptingCorlibAssembly, "System", name, kScriptingClassValueType)
        .Primitive(typeCode, size)
        .Serializable()
        .Build();
}

Corlib MakeCorlib()
{
    Corlib corlib;
    corlib.object = ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "Object").Serializable().Build();
    corlib.object->typeCode = kScriptingTypeObject;
    corlib.valueType = ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "ValueType").Abstract().Build();
    corlib.enumClass = ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "Enum").Abstract().Build();
    corlib.string = ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "String").Serializable().Build();
    corlib.string->typeCode = kScriptingTypeString;
    corlib.string->instanceSize = static_cast<int>(offsetof(ScriptingStringObject, firstChar));
    BuildCorlibPrimitive("Boolean", kScriptingTypeBoolean, 1);
    BuildCorlibPrimitive("Char", kScriptingTypeChar, 2);
    BuildCorlibPrimitive("SByte", kScriptingTypeI1, 1);
    BuildCorlibPrimitive("Byte", kScriptingTypeU1, 1);
    BuildCorlibPrimitive("Int16", kScriptingTypeI2, 2);
    BuildCorlibPrimitive("UInt16", kScriptingTypeU2, 2);
    corlib.int32 = BuildCorlibPrimitive("Int32", kScriptingTypeI4, 4);
    BuildCorlibPrimitive("UInt32", kScriptingTypeU4, 4);
    BuildCorlibPrimitive("Int64", kScriptingTypeI8, 8);
    BuildCorlibPrimitive("UInt64", kScriptingTypeU8, 8);
    BuildCorlibPrimitive("Single", kScriptingTypeR4, 4);
    BuildCorlibPrimitive("Double", kScriptingTypeR8, 8);
    corlib.intPtr = BuildCorlibPrimitive("IntPtr", kScriptingTypeIntPtr, static_cast<int>(sizeof(void*)));
    corlib.exception = ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "Exception")
                           .Field("_message", corlib.string, 0)
                           .Build();
    corlib.argumentException =
        ScriptingClassBuilder(kScriptingCorlibAssembly, "System", "ArgumentException").Parent(corlib.exception).Build();
    // The open generic List; its instances are made by
    // scripting_class_get_list_class.
    corlib.list = nullptr;
    return corlib;
}

const Corlib& GetCorlib()
{
    // The classes are built while the table is being made: builders of
    // corlib classes must not ask for it, which MakeCorlib respects.
    static const Corlib corlib = MakeCorlib();
    return corlib;
}

ScriptingClass* FindRegisteredClass(const char* assembly, const char* nameSpace, const char* name)
{
    for (ScriptingClass* klass : GetManagedHeap().classes)
        if (klass->name == name && klass->nameSpace == nameSpace &&
            (assembly == nullptr || klass->assembly == assembly) && !klass->isArray && !klass->isList)
            return klass;
    return nullptr;
}
} // namespace

// --- Addressing --------------------------------------------------------------

size_t scripting_object_header_size()
{
    return sizeof(ObjectHeader);
}

size_t scripting_array_data_offset()
{
    return sizeof(ScriptingArray);
}

size_t scripting_reference_size()
{
    return sizeof(void*);
}

// --- Classes -----------------------------------------------------------------

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object)
{
    return object != nullptr ? reinterpret_cast<ObjectHeader*>(object)->klass : nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    if (parent == nullptr)
        return false;
    for (; klass != nullptr; klass = klass->parent)
        if (klass == parent)
            return true;
    return false;
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->name.c_str() : "";
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->nameSpace.c_str() : "";
}

const char* scripting_class_get_assembly_name(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->assembly.c_str() : "";
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->parent : nullptr;
}

bool scripting_class_is_valuetype(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->kind == kScriptingClassValueType || klass->kind == kScriptingClassEnum);
}

bool scripting_class_is_enum(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->kind == kScriptingClassEnum;
}

bool scripting_class_is_interface(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->kind == kScriptingClassInterface;
}

bool scripting_class_is_abstract(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->isAbstract || klass->kind == kScriptingClassInterface);
}

bool scripting_class_is_serializable(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->serializable;
}

ScriptingClassPtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    return scripting_class_is_enum(klass) ? klass->enumBase : nullptr;
}

int scripting_class_get_type_code(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->typeCode : 0;
}

bool scripting_class_implements(ScriptingClassPtr klass, ScriptingClassPtr iface)
{
    if (iface == nullptr)
        return false;
    for (; klass != nullptr; klass = klass->parent)
    {
        if (klass == iface)
            return true;
        for (ScriptingClass* implemented : klass->interfaces)
            if (implemented == iface || scripting_class_implements(implemented, iface))
                return true;
    }
    return false;
}

int scripting_class_instance_size(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->instanceSize : 0;
}

int scripting_class_array_element_size(ScriptingClassPtr klass)
{
    if (scripting_class_is_valuetype(klass))
        return klass->instanceSize - static_cast<int>(scripting_object_header_size());
    return static_cast<int>(scripting_reference_size());
}

ScriptingClassPtr scripting_class_get_element_class(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->element : nullptr;
}

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr element)
{
    if (element == nullptr)
        return nullptr;
    if (element->arrayClass == nullptr)
    {
        ScriptingClass* array =
            NewScriptingClass(element->assembly.c_str(), element->nameSpace.c_str(), (element->name + "[]").c_str());
        array->parent = nullptr;
        array->element = element;
        array->isArray = true;
        array->typeCode = kScriptingTypeSingleDimensionArray;
        array->instanceSize = static_cast<int>(sizeof(ScriptingArray));
        array->serializable = true;
        array->alignment = 8;
        element->arrayClass = array;
        GetManagedHeap().classes.push_back(array);
    }
    return element->arrayClass;
}

bool scripting_class_is_array(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->isArray;
}

ScriptingClassPtr scripting_class_get_list_class(ScriptingClassPtr element)
{
    if (element == nullptr)
        return nullptr;
    if (element->listClass == nullptr)
    {
        const Corlib& corlib = GetCorlib();
        ScriptingClassPtr list = ScriptingClassBuilder(kScriptingCorlibAssembly, "System.Collections.Generic", "List`1")
                                     .Serializable()
                                     .Field("_items", scripting_array_class_get(element), 0)
                                     .Field("_size", corlib.int32, 0)
                                     .Field("_version", corlib.int32, 0)
                                     .Constructor(&ListConstructor)
                                     .Build();
        list->element = element;
        list->isList = true;
        list->typeCode = kScriptingTypeGenericInstance;
        element->listClass = list;
    }
    return element->listClass;
}

bool scripting_class_is_list(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->isList;
}

int scripting_array_element_size(ScriptingClassPtr arrayClass)
{
    return arrayClass != nullptr ? scripting_class_array_element_size(arrayClass->element) : 0;
}

int scripting_class_get_field_count(ScriptingClassPtr klass)
{
    return klass != nullptr ? static_cast<int>(klass->fields.size()) : 0;
}

ScriptingFieldPtr scripting_class_get_field(ScriptingClassPtr klass, int index)
{
    if (klass == nullptr || index < 0 || index >= static_cast<int>(klass->fields.size()))
        return nullptr;
    return klass->fields[index];
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    for (; klass != nullptr; klass = klass->parent)
        for (ScriptingField* field : klass->fields)
            if (field->name == name)
                return field;
    return nullptr;
}

const char* scripting_field_get_name(ScriptingFieldPtr field)
{
    return field->name.c_str();
}

ScriptingClassPtr scripting_field_get_type(ScriptingFieldPtr field)
{
    return field->type;
}

int scripting_field_get_offset(ScriptingFieldPtr field)
{
    return field->offset;
}

uint32_t scripting_field_get_flags(ScriptingFieldPtr field)
{
    return field->flags;
}

ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field)
{
    return field->parent;
}

ScriptingClassPtr scripting_field_get_fixed_buffer_element(ScriptingFieldPtr field)
{
    return field->fixedBufferElement;
}

ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount)
{
    for (; klass != nullptr; klass = klass->parent)
        for (ScriptingMethod* method : klass->methods)
            if (method->name == name && (argumentCount < 0 || method->argumentCount == argumentCount))
                return method;
    return nullptr;
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return method->name.c_str();
}

ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method)
{
    return method->klass;
}

int scripting_method_get_argument_count(ScriptingMethodPtr method)
{
    return method->argumentCount;
}

ScriptingClassPtr scripting_class_from_name(const char* nameSpace, const char* name)
{
    GetCorlib();
    return FindRegisteredClass(nullptr, nameSpace, name);
}

ScriptingClassPtr scripting_class_from_name_in_assembly(const char* assembly, const char* nameSpace, const char* name)
{
    GetCorlib();
    return FindRegisteredClass(assembly, nameSpace, name);
}

ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name)
{
    return scripting_class_from_name_in_assembly(assembly, nameSpace, name);
}

// --- Objects -----------------------------------------------------------------

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    if (klass == nullptr || scripting_class_is_abstract(klass) || klass->isArray)
        return nullptr;
    return static_cast<ScriptingObjectPtr>(AllocateManaged(klass, static_cast<size_t>(klass->instanceSize)));
}

void* scripting_field_address(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return reinterpret_cast<char*>(object) + field->offset;
}

void* scripting_struct_field_address(void* structData, ScriptingFieldPtr field)
{
    return static_cast<char*>(structData) + field->offset - scripting_object_header_size();
}

void* scripting_object_get_wrapped_native(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scripting_object_header_size());
}

void scripting_object_set_wrapped_native(ScriptingObjectPtr object, void* native)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scripting_object_header_size()) = native;
}

namespace Scripting
{
void RuntimeObjectInitLogException(ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = scripting_object_get_class(object);
    if (klass == nullptr)
        return;
    // The constructor of the class itself: a constructor chains to its
    // parent's on its own.
    for (ScriptingMethod* method : klass->methods)
    {
        if (method->name == ".ctor" && method->argumentCount == 0)
        {
            ScriptingExceptionPtr exception = nullptr;
            InvokeMethodImpl(method, object, nullptr, &exception);
            if (exception != nullptr)
                LogException(exception);
            return;
        }
    }
}

ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object != nullptr)
        RuntimeObjectInitLogException(object);
    return object;
}

size_t GetManagedObjectCount()
{
    return GetManagedHeap().allocations.size();
}

void ReleaseAllManagedObjects()
{
    std::vector<void*> allocations;
    allocations.swap(GetManagedHeap().allocations);
    for (void* memory : allocations)
    {
        ScriptingClass* klass = static_cast<ObjectHeader*>(memory)->klass;
        if (klass != nullptr && klass->finalizer != nullptr)
            klass->finalizer(static_cast<ScriptingObjectPtr>(memory));
    }
    for (void* memory : allocations)
        KAVEX_FREE(kMemMono, memory);
}
} // namespace Scripting

// --- Arrays ------------------------------------------------------------------

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int elementSize, int count)
{
    Assert(elementClass != nullptr && count >= 0 && elementSize > 0);
    const size_t bytes = scripting_array_data_offset() + static_cast<size_t>(elementSize) * static_cast<size_t>(count);
    ScriptingArray* array =
        static_cast<ScriptingArray*>(AllocateManaged(scripting_array_class_get(elementClass), bytes));
    array->length = static_cast<uintptr_t>(count);
    return array;
}

int scripting_array_length(ScriptingArrayPtr array)
{
    return array != nullptr ? static_cast<int>(array->length) : 0;
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize)
{
    return reinterpret_cast<char*>(array) + scripting_array_data_offset() +
           static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(elementSize);
}

ScriptingObjectPtr scripting_array_as_object(ScriptingArrayPtr array)
{
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingArrayPtr scripting_object_as_array(ScriptingObjectPtr object)
{
    return scripting_class_is_array(scripting_object_get_class(object)) ? reinterpret_cast<ScriptingArrayPtr>(object)
                                                                        : nullptr;
}

namespace Scripting
{
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index)
{
    return static_cast<ScriptingObjectPtr*>(
        scripting_array_element_ptr(array, index, static_cast<int>(scripting_reference_size())));
}

ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index)
{
    return static_cast<ScriptingStringPtr*>(
        scripting_array_element_ptr(array, index, static_cast<int>(scripting_reference_size())));
}

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr object)
{
    *GetScriptingArrayObjectElementImpl(array, index) = object;
}
} // namespace Scripting

// --- Lists -------------------------------------------------------------------

ScriptingArrayPtr scripting_list_get_items(ScriptingObjectPtr list)
{
    ScriptingFieldPtr items = scripting_class_get_field_from_name(scripting_object_get_class(list), "_items");
    return *static_cast<ScriptingArrayPtr*>(scripting_field_address(list, items));
}

int scripting_list_get_size(ScriptingObjectPtr list)
{
    ScriptingFieldPtr size = scripting_class_get_field_from_name(scripting_object_get_class(list), "_size");
    return *static_cast<int32_t*>(scripting_field_address(list, size));
}

void scripting_list_set_items(ScriptingObjectPtr list, ScriptingArrayPtr items, int size)
{
    ScriptingClassPtr klass = scripting_object_get_class(list);
    *static_cast<ScriptingArrayPtr*>(
        scripting_field_address(list, scripting_class_get_field_from_name(klass, "_items"))) = items;
    *static_cast<int32_t*>(scripting_field_address(list, scripting_class_get_field_from_name(klass, "_size"))) = size;
    ++*static_cast<int32_t*>(scripting_field_address(list, scripting_class_get_field_from_name(klass, "_version")));
}

// --- Strings -----------------------------------------------------------------

ScriptingStringPtr scripting_string_new(const char* text)
{
    return scripting_string_new(text, text != nullptr ? strlen(text) : 0);
}

ScriptingStringPtr scripting_string_new(const char* text, size_t length)
{
    dynamic_array<unsigned short, 2> units(kMemTempAlloc);
    if (length != 0)
        ConvertUTF8toUTF16(reinterpret_cast<const unsigned char*>(text), static_cast<int>(length), units);
    const size_t bytes = offsetof(ScriptingStringObject, firstChar) + (units.size() + 1) * sizeof(uint16_t);
    ScriptingStringObject* string = static_cast<ScriptingStringObject*>(AllocateManaged(GetCorlib().string, bytes));
    string->length = static_cast<int32_t>(units.size());
    if (!units.empty())
        memcpy(string->firstChar, units.data(), units.size() * sizeof(uint16_t));
    return string;
}

core::string scripting_cpp_string_for(ScriptingStringPtr string)
{
    return ICallString(string).ToUTF8();
}

// --- Exceptions --------------------------------------------------------------

namespace Scripting
{
ScriptingExceptionPtr CreateException(ScriptingClassPtr klass, const char* message)
{
    const Corlib& corlib = GetCorlib();
    Assert(scripting_class_is_subclass_of(klass, corlib.exception));
    ScriptingObjectPtr exception = scripting_object_new(klass);
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, "_message");
    *static_cast<ScriptingStringPtr*>(scripting_field_address(exception, field)) = scripting_string_new(message);
    return exception;
}

ScriptingExceptionPtr CreateArgumentException(const char* message)
{
    return CreateException(GetCorlib().argumentException, message);
}

core::string GetExceptionMessage(ScriptingExceptionPtr exception)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(exception), "_message");
    if (field == nullptr)
        return core::string();
    return scripting_cpp_string_for(*static_cast<ScriptingStringPtr*>(scripting_field_address(exception, field)));
}

void LogException(ScriptingExceptionPtr exception, int instanceID)
{
    LogException(exception, instanceID, core::string());
}

void LogException(ScriptingExceptionPtr exception, int instanceID, const core::string& message)
{
    if (exception == nullptr)
        return;
    core::string text = Format("%s: %s", scripting_class_get_name(scripting_object_get_class(exception)),
                               GetExceptionMessage(exception).c_str());
    if (!message.empty())
        text = message + "\n" + text;
    DebugStringToFile(text, 0, __FILE__, __LINE__, kLogFlagScriptingException, instanceID);
}

ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name, int searchFilter)
{
    for (; klass != nullptr; klass = klass->parent)
    {
        for (ScriptingMethod* method : klass->methods)
            if (method->name == name)
                return method;
        if ((searchFilter & kMethodSearchOnlyThisClass) != 0)
            break;
    }
    return nullptr;
}

ScriptingObjectPtr InvokeMethodImpl(ScriptingMethodPtr method, void* self, void** arguments,
                                    ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = nullptr;
    // An abstract method (an interface's) has no body to run.
    if (method != nullptr && method->body != nullptr)
        result = method->body(self, arguments, &thrown);
    if (exception != nullptr)
        *exception = thrown;
    return thrown != nullptr ? nullptr : result;
}
} // namespace Scripting

// --- Describing classes ------------------------------------------------------

ScriptingClassBuilder::ScriptingClassBuilder(const char* assembly, const char* nameSpace, const char* name,
                                             ScriptingClassKind kind)
    : m_Class(NewScriptingClass(assembly, nameSpace, name))
{
    m_Class->kind = kind;
    switch (kind)
    {
        case kScriptingClassValueType:
        case kScriptingClassEnum:
            m_Class->typeCode = kScriptingTypeValueType;
            break;
        case kScriptingClassInterface:
            m_Class->isAbstract = true;
            break;
        case kScriptingClassReference:
            break;
    }
}

ScriptingClassBuilder::~ScriptingClassBuilder()
{
    // A builder that was never built leaves nothing registered.
    if (m_Class != nullptr)
    {
        for (ScriptingField* field : m_Class->fields)
            delete field;
        for (ScriptingMethod* method : m_Class->methods)
            delete method;
        delete m_Class;
    }
}

ScriptingClassBuilder& ScriptingClassBuilder::Parent(ScriptingClassPtr parent)
{
    m_Class->parent = parent;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Serializable(bool serializable)
{
    m_Class->serializable = serializable;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Abstract()
{
    m_Class->isAbstract = true;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Implements(ScriptingClassPtr iface)
{
    m_Class->interfaces.push_back(iface);
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::EnumBase(ScriptingClassPtr integerClass)
{
    m_Class->enumBase = integerClass;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Field(const char* name, ScriptingClassPtr type, uint32_t flags)
{
    Assert(type != nullptr);
    ScriptingField* field = new ScriptingField;
    field->name = name;
    field->type = type;
    field->flags = flags;
    field->parent = m_Class;
    m_Class->fields.push_back(field);
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::FixedBuffer(const char* name, ScriptingClassPtr element, int count,
                                                          uint32_t flags)
{
    // The compiler's nested buffer struct: one element field, sized to hold
    // them all.
    const int elementSize = scripting_class_array_element_size(element);
    ScriptingClassPtr buffer =
        ScriptingClassBuilder(m_Class->assembly.c_str(), m_Class->nameSpace.c_str(),
                              Format("<%s>e__FixedBuffer", name).c_str(), kScriptingClassValueType)
            .Field("FixedElementField", element, kScriptingFieldPublic)
            .Build();
    buffer->instanceSize = static_cast<int>(scripting_object_header_size()) + elementSize * count;
    Field(name, buffer, flags);
    m_Class->fields.back()->fixedBufferElement = element;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Method(const char* name, ScriptingMethodImpl body, int argumentCount)
{
    ScriptingMethod* method = new ScriptingMethod;
    method->name = name;
    method->klass = m_Class;
    method->body = body;
    method->argumentCount = argumentCount;
    m_Class->methods.push_back(method);
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Finalizer(ScriptingFinalizer finalizer)
{
    m_Class->finalizer = finalizer;
    return *this;
}

ScriptingClassBuilder& ScriptingClassBuilder::Primitive(int typeCode, int size)
{
    m_Class->typeCode = typeCode;
    m_Class->instanceSize = static_cast<int>(scripting_object_header_size()) + size;
    m_Class->alignment = size;
    return *this;
}

ScriptingClassPtr ScriptingClassBuilder::Build()
{
    ScriptingClass* klass = m_Class;
    m_Class = nullptr;
    const bool valueType = klass->kind == kScriptingClassValueType || klass->kind == kScriptingClassEnum;
    if (klass->kind == kScriptingClassEnum)
    {
        Assert(klass->enumBase != nullptr);
        klass->instanceSize = klass->enumBase->instanceSize;
        klass->alignment = klass->enumBase->alignment;
    }
    else if (klass->instanceSize == 0)
    {
        // Reference classes continue after the parent's fields; structs start
        // right after the (boxed) header.
        size_t offset = scripting_object_header_size();
        size_t alignment = valueType ? 1 : sizeof(void*);
        if (!valueType && klass->parent != nullptr)
        {
            offset = static_cast<size_t>(klass->parent->instanceSize);
            alignment = std::max<size_t>(alignment, static_cast<size_t>(klass->parent->alignment));
        }
        for (ScriptingField* field : klass->fields)
        {
            if ((field->flags & (kScriptingFieldStatic | kScriptingFieldConst)) != 0)
                continue;
            const size_t size = static_cast<size_t>(scripting_class_array_element_size(field->type));
            const size_t fieldAlignment = scripting_class_is_valuetype(field->type)
                                              ? static_cast<size_t>(std::max(field->type->alignment, 1))
                                              : sizeof(void*);
            offset = AlignManagedOffset(offset, fieldAlignment);
            field->offset = static_cast<int>(offset);
            offset += size;
            alignment = std::max(alignment, fieldAlignment);
        }
        if (valueType && klass->fields.empty())
            offset += 1; // an empty struct still takes a byte
        klass->instanceSize = static_cast<int>(AlignManagedOffset(offset, alignment));
        klass->alignment = static_cast<int>(alignment);
    }
    if (klass->parent == nullptr && klass->assembly != kScriptingCorlibAssembly)
        klass->parent = valueType ? scripting_class_from_name("System", "ValueType")
                                  : scripting_class_from_name("System", "Object");
    if (klass->parent == nullptr && klass->kind == kScriptingClassReference && klass->name != "Object")
        klass->parent = FindRegisteredClass(kScriptingCorlibAssembly, "System", "Object");
    if (klass->kind == kScriptingClassInterface)
        klass->parent = nullptr;
    GetManagedHeap().classes.push_back(klass);
    return klass;
}
