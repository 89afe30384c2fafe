#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The argument list of one managed call, laid out as the runtime takes its
// parameter vector: `arguments[i]` is what parameter i receives, the
// address of its value for a value kind (held in this very list's
// `values[i]`) and the object itself for a reference kind. Copies keep that
// invariant: a copy's value pointers point into the copy.
//
// At most kMaxArguments (12) arguments; an append beyond that is a
// programming error, logged and ignored. Readers take the index of an
// appended argument, below GetCount() (asserted, not otherwise checked).
// A plain stack value, not shared between threads.
class ScriptingArguments
{
public:
    enum
    {
        kMaxArguments = 12
    };

    enum ArgumentType
    {
        ARGTYPE_BOOLEAN = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_DOUBLE = 3,
        ARGTYPE_STRING = 4,
        ARGTYPE_OBJECT = 5,
        ARGTYPE_STRUCT = 6,
        ARGTYPE_ARRAY = 7,
        ARGTYPE_ENUM = 8,
        ARGTYPE_INT64 = 9,
        ARGTYPE_INTPTR = 10,
        ARGTYPE_UINT64 = 11,
        ARGTYPE_OUT_OBJECT = 12
    };

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    void AddDouble(double value);
    // A new managed string from UTF-8 text (null text: the empty string).
    void AddString(const char* utf8);
    void AddScriptingString(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    void AddNull() { AddObject(nullptr); }
    // The caller's struct data, not copied: it must outlive the call.
    void AddStruct(const void* data);
    void AddArray(ScriptingArrayPtr array);
    // Travels like an int.
    void AddEnum(int value);
    void AddInt64(long long value);
    // A native pointer passed by value as a native-sized integer.
    void AddIntPtr(void* value);
    void AddUInt64(unsigned long long value);
    // The address of the caller's handle, which the method may overwrite.
    void AddOutObject(ScriptingObjectPtr* object);

    bool GetBooleanAt(int index) const
    {
        Assert(HoldsIndex(index));
        return reinterpret_cast<const uint8_t*>(&values[index])[0] == 1;
    }
    int GetIntAt(int index) const { return Read<int32_t>(index); }
    long long GetInt64At(int index) const { return Read<int64_t>(index); }
    unsigned long long GetUInt64At(int index) const { return Read<uint64_t>(index); }
    float GetFloatAt(int index) const { return Read<float>(index); }
    double GetDoubleAt(int index) const { return Read<double>(index); }
    void* GetIntPtrAt(int index) const { return Read<void*>(index); }
    ScriptingStringPtr GetStringAt(int index) const
    {
        Assert(HoldsIndex(index));
        return static_cast<ScriptingStringPtr>(arguments[index]);
    }
    ScriptingObjectPtr GetObjectAt(int index) const
    {
        Assert(HoldsIndex(index));
        return static_cast<ScriptingObjectPtr>(arguments[index]);
    }
    int GetTypeAt(int index) const
    {
        Assert(HoldsIndex(index));
        return types[index];
    }
    int GetCount() const { return count; }

    // The parameter vector, as the runtime's invoke takes it.
    void** InMonoFormat() { return arguments; }

    // Cuts the list down to the method's parameter count; never raises it.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    // The count matches, and every object argument's class is the
    // parameter's class or derives from it (interfaces do not count). A null
    // object argument passes: null fits every reference parameter.
    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const;

    void CopyFromOther(const ScriptingArguments& other);
    // Appends entry `index` of another list: its 8-byte slot copied into this
    // list's own slot, its kind kept.
    void AddUnknownArgumentTypeFromOther(const ScriptingArguments& other, int index);

    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t types[kMaxArguments];
    int32_t count;

private:
    // The readers' own precondition: an argument that was appended.
    bool HoldsIndex(int index) const { return index >= 0 && index < count; }
    template<class T>
    T Read(int index) const
    {
        Assert(HoldsIndex(index));
        T value;
        memcpy(&value, &values[index], sizeof(T));
        return value;
    }
    // Stores `size` bytes of a value kind in the next slot and points at it;
    // false when the list is full.
    bool AddValue(int type, const void* data, size_t size);
    bool AddPointer(int type, void* pointer);
    bool HasRoom() const;
};
