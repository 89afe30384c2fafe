#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/TypeConverters.h"

// The standard converters between the basic number types of the type
// trees, entered in this order (stored -> current):
//   "float" -> "double", "double" -> "float", "int" -> "float";
//   each of "UInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8",
//   "SInt8", "bool" to each of "UInt64", "SInt64", "int", "unsigned int",
//   "UInt16", "SInt16", "UInt8", "SInt8", "bool" (72, each type to itself
//   included);
//   "SInt16", "UInt16", "int", "unsigned int" -> "Type*".
// 79 in all. Replaces any converter registered before for those pairs.
void InitializeStdConverters();

const int kStdConverterCount = 79;

namespace StdConvertersDetail
{
// The stored value in host byte order; false when the stored bytes do not
// hold one value of type T.
template<class T>
bool ReadStoredValue(const StoredFieldBytes& stored, T& value)
{
    if (stored.size != sizeof(T) || stored.data == nullptr)
        return false;
    uint8_t bytes[sizeof(T)];
    memcpy(bytes, stored.data, sizeof(T));
    if (stored.swapBytes)
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            const uint8_t byte = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = byte;
        }
    memcpy(&value, bytes, sizeof(T));
    return true;
}

// A stored bool is the byte as written; its value is that byte, so a
// stored 2 reads as 2 into an integer.
template<class T>
struct StoredRepresentation
{
    typedef T type;
};
template<>
struct StoredRepresentation<bool>
{
    typedef uint8_t type;
};
} // namespace StdConvertersDetail

// Reads one Stored value and stores it as Current the way the language
// converts it: integers keep their low bits (two's complement), widen with
// their sign, and floating point rounds to nearest. Any conversion to bool
// stores exactly 0 or 1: 1 when the stored value is not 0.
template<class Stored, class Current>
bool StdTemplateConversionFunction(void* destination, const StoredFieldBytes& stored)
{
    typename StdConvertersDetail::StoredRepresentation<Stored>::type value;
    if (!StdConvertersDetail::ReadStoredValue(stored, value))
        return false;
    Current converted;
    if constexpr (std::is_same<Current, bool>::value)
        converted = value != 0;
    else
        converted = static_cast<Current>(value);
    memcpy(destination, &converted, sizeof(Current));
    return true;
}

// Reads a stored integer as a persistent type ID and stores a
// `const Kavex::Type*`: null for -1, the registered type of that ID, or,
// when this build has no class for it, the ID's deserialization stub.
template<class Stored>
bool ConvertIntegerToTypePtr(void* destination, const StoredFieldBytes& stored)
{
    Stored value;
    if (!StdConvertersDetail::ReadStoredValue(stored, value))
        return false;
    const int persistentTypeID = static_cast<int>(value);
    const Kavex::Type* type = nullptr;
    if (persistentTypeID != -1)
    {
        type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
        if (type == nullptr)
            type = Kavex::Type::GetDeserializationStubForPersistentTypeID(persistentTypeID);
    }
    memcpy(destination, &type, sizeof(type));
    return true;
}
