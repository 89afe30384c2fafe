#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace Kavex
{
class Type;
}

// The value sent with a message, passed by reference to the callbacks. The
// value word is pointer-wide: it holds an int, a bool, the bits of a float,
// or a pointer to the object or record that `type` names (a Collision, a
// Kavex::Component, a GameObject). An empty MessageData is all zero.
struct MessageData
{
    // Type of the value; null when the message carries none. A correct send
    // uses the message's parameterType (CheckMessageDataType tests it; the
    // dispatch does not).
    const Kavex::Type* type;
    intptr_t data;
    // The value when `type` is the ScriptingObjectPtr type; null otherwise.
    ScriptingObjectPtr scriptingObject;

    MessageData() : type(nullptr), data(0), scriptingObject(nullptr) {}

    // Stores an int, bool, float (its bits) or pointer under the type record.
    template<class T>
    void SetData(T value, const Kavex::Type* valueType)
    {
        type = valueType;
        data = 0;
        if constexpr (std::is_pointer<T>::value)
            data = reinterpret_cast<intptr_t>(value);
        else if constexpr (std::is_same<T, bool>::value)
            data = value ? 1 : 0;
        else if constexpr (std::is_same<T, float>::value)
        {
            uint32_t bits;
            memcpy(&bits, &value, sizeof(bits));
            data = static_cast<intptr_t>(bits);
        }
        else
        {
            static_assert(std::is_integral<T>::value && sizeof(T) <= sizeof(int32_t),
                          "a message value is an int, a bool, a float or a pointer");
            data = static_cast<intptr_t>(value);
        }
    }

    // The value as SetData stored it.
    template<class T>
    T GetData() const
    {
        if constexpr (std::is_pointer<T>::value)
            return reinterpret_cast<T>(data);
        else if constexpr (std::is_same<T, bool>::value)
            return data != 0;
        else if constexpr (std::is_same<T, float>::value)
        {
            const uint32_t bits = static_cast<uint32_t>(data);
            float value;
            memcpy(&value, &bits, sizeof(value));
            return value;
        }
        else
        {
            static_assert(std::is_integral<T>::value && sizeof(T) <= sizeof(int32_t),
                          "a message value is an int, a bool, a float or a pointer");
            return static_cast<T>(data);
        }
    }

    void SetScriptingObject(ScriptingObjectPtr object, const Kavex::Type* objectType)
    {
        type = objectType;
        data = 0;
        scriptingObject = object;
    }
};

static_assert(sizeof(MessageData::data) == sizeof(void*), "the value word holds a pointer");
