#include "Runtime/Scripting/ScriptingArguments.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

ScriptingArguments::ScriptingArguments() : count(0)
{
    memset(values, 0, sizeof(values));
    memset(arguments, 0, sizeof(arguments));
    memset(types, 0, sizeof(types));
}

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other) : ScriptingArguments()
{
    CopyFromOther(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    if (this != &other)
        CopyFromOther(other);
    return *this;
}

bool ScriptingArguments::HasRoom() const
{
    if (count < kMaxArguments)
        return true;
    ErrorString("A script call takes at most 12 arguments; the argument is dropped");
    return false;
}

bool ScriptingArguments::AddValue(int type, const void* data, size_t size)
{
    if (!HasRoom())
        return false;
    values[count] = 0;
    memcpy(&values[count], data, size);
    arguments[count] = &values[count];
    types[count] = type;
    ++count;
    return true;
}

bool ScriptingArguments::AddPointer(int type, void* pointer)
{
    if (!HasRoom())
        return false;
    values[count] = 0;
    arguments[count] = pointer;
    types[count] = type;
    ++count;
    return true;
}

void ScriptingArguments::AddBoolean(bool value)
{
    // A managed bool is one byte.
    const uint8_t byte = value ? 1 : 0;
    AddValue(ARGTYPE_BOOLEAN, &byte, sizeof(byte));
}

void ScriptingArguments::AddInt(int value)
{
    AddValue(ARGTYPE_INT, &value, sizeof(value));
}

void ScriptingArguments::AddFloat(float value)
{
    AddValue(ARGTYPE_FLOAT, &value, sizeof(value));
}

void ScriptingArguments::AddDouble(double value)
{
    AddValue(ARGTYPE_DOUBLE, &value, sizeof(value));
}

void ScriptingArguments::AddString(const char* utf8)
{
    AddPointer(ARGTYPE_STRING, scripting_string_new(utf8));
}

void ScriptingArguments::AddScriptingString(ScriptingStringPtr string)
{
    AddPointer(ARGTYPE_STRING, string);
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    AddPointer(ARGTYPE_OBJECT, object);
}

void ScriptingArguments::AddStruct(const void* data)
{
    AddPointer(ARGTYPE_STRUCT, const_cast<void*>(data));
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    AddPointer(ARGTYPE_ARRAY, array);
}

void ScriptingArguments::AddEnum(int value)
{
    AddValue(ARGTYPE_ENUM, &value, sizeof(value));
}

void ScriptingArguments::AddInt64(long long value)
{
    AddValue(ARGTYPE_INT64, &value, sizeof(value));
}

void ScriptingArguments::AddIntPtr(void* value)
{
    AddValue(ARGTYPE_INTPTR, &value, sizeof(value));
}

void ScriptingArguments::AddUInt64(unsigned long long value)
{
    AddValue(ARGTYPE_UINT64, &value, sizeof(value));
}

void ScriptingArguments::AddOutObject(ScriptingObjectPtr* object)
{
    AddPointer(ARGTYPE_OUT_OBJECT, object);
}

void ScriptingArguments::CopyFromOther(const ScriptingArguments& other)
{
    if (this == &other)
        return;
    count = 0;
    for (int i = 0; i < other.count; ++i)
    {
        switch (other.types[i])
        {
            case ARGTYPE_BOOLEAN: AddBoolean(other.GetBooleanAt(i)); break;
            case ARGTYPE_INT:
            case ARGTYPE_FLOAT:
            case ARGTYPE_ENUM:
            {
                const uint32_t word = other.Read<uint32_t>(i);
                AddValue(other.types[i], &word, sizeof(word));
                break;
            }
            // A native pointer is 8 bytes here, so its slot is copied whole.
            case ARGTYPE_INTPTR:
            case ARGTYPE_DOUBLE:
            case ARGTYPE_INT64:
            case ARGTYPE_UINT64: AddValue(other.types[i], &other.values[i], sizeof(uint64_t)); break;
            case ARGTYPE_STRING:
            case ARGTYPE_OBJECT:
            case ARGTYPE_STRUCT:
            case ARGTYPE_ARRAY:
            case ARGTYPE_OUT_OBJECT: AddPointer(other.types[i], other.arguments[i]); break;
            default: AddUnknownArgumentTypeFromOther(other, i); break;
        }
    }
}

void ScriptingArguments::AddUnknownArgumentTypeFromOther(const ScriptingArguments& other, int index)
{
    Assert(other.HoldsIndex(index));
    AddValue(other.types[index], &other.values[index], sizeof(uint64_t));
}

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    const int parameters = scripting_method_get_argument_count(method);
    if (parameters < count)
        count = parameters;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const
{
    if (scripting_method_get_argument_count(method) != count)
        return false;
    MonoMethodSignature* signature = scripting_method_signature(method);
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (types[i] != ARGTYPE_OBJECT || arguments[i] == nullptr)
            continue;
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(arguments[i]));
        if (!scripting_class_has_parent(argumentClass, mono_class_from_mono_type(parameter)))
            return false;
    }
    return true;
}
