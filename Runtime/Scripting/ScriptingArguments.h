#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

// The argument list of one managed call, built in order and copyable (a
// copy holds its own values). A method body receives one pointer per
// argument: value types (int, bool, float, enums, IntPtr, structs) as the
// address of the value held here, references (strings, objects, arrays) as
// the reference itself, the way the embedded runtime passes them.
//
// At most kMaxArguments arguments and kMaxStorageBytes of values; adding
// beyond either is a programming error, asserted and dropped.
class ScriptingArguments
{
public:
    enum
    {
        kMaxArguments = 16,
        kMaxStorageBytes = 256
    };

    enum ArgumentKind
    {
        kArgumentInt,
        kArgumentBoolean,
        kArgumentFloat,
        kArgumentIntPtr,
        kArgumentEnum,
        kArgumentString,
        kArgumentObject,
        kArgumentArray,
        kArgumentStruct
    };

    ScriptingArguments() : m_Count(0), m_Used(0) {}

    void AddInt(int value) { AddValue(kArgumentInt, &value, sizeof(value)); }
    void AddBoolean(bool value) { AddValue(kArgumentBoolean, &value, sizeof(value)); }
    void AddFloat(float value) { AddValue(kArgumentFloat, &value, sizeof(value)); }
    void AddIntPtr(void* value) { AddValue(kArgumentIntPtr, &value, sizeof(value)); }
    // An enum travels as its underlying 32-bit value.
    void AddEnum(int value) { AddValue(kArgumentEnum, &value, sizeof(value)); }
    // A new managed string from UTF-8 text; a null C string is a null string.
    void AddString(const char* text);
    void AddString(const core::string& text);
    void AddObject(ScriptingObjectPtr object) { AddReference(kArgumentObject, object); }
    void AddArray(ScriptingArrayPtr array) { AddReference(kArgumentArray, array); }
    // Copies `size` bytes of a value record; the callee sees the copy.
    void AddStruct(const void* data, size_t size) { AddValue(kArgumentStruct, data, size); }
    template<class T>
    void AddStruct(const T& value)
    {
        AddStruct(&value, sizeof(T));
    }

    int GetCount() const { return m_Count; }
    ArgumentKind GetKind(int index) const { return static_cast<ArgumentKind>(m_Kinds[index]); }
    // Fills `out` (GetCount() entries) with what a method body receives.
    void GetArgumentPointers(void** out) const;
    void Clear() { m_Count = 0, m_Used = 0; }

private:
    void AddValue(ArgumentKind kind, const void* data, size_t size);
    void AddReference(ArgumentKind kind, void* reference) { AddValue(kind, &reference, sizeof(reference)); }

    int m_Count;
    uint16_t m_Used;
    uint8_t m_Kinds[kMaxArguments];
    uint16_t m_Offsets[kMaxArguments];
    alignas(16) unsigned char m_Storage[kMaxStorageBytes];
};
