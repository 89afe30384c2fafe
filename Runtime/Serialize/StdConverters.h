#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeConverters.h"

// The standard converters between the basic number types of the type
// trees, entered in this order (stored -> requested):
//   "float" -> "double", "double" -> "float", "int" -> "float";
//   each of "UInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8",
//   "SInt8", "bool" to each of "UInt64", "SInt64", "int", "unsigned int",
//   "UInt16", "SInt16", "UInt8", "SInt8", "bool" (72, each type to itself
//   included);
//   "SInt16", "UInt16", "int", "unsigned int" -> "Type*".
// 79 in all. Replaces any converter registered before for those pairs.
// Nothing reads a stored "SInt64", and no float becomes an integer.
void InitializeStdConverters();
// Removes every converter (SafeBinaryRead::CleanupConverterTable).
void CleanupStdConverters();

const int kStdConverterCount = 79;

namespace StdConvertersDetail
{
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

// Reads one Stored value at the reader's current field and stores it as
// Requested the way the language converts it: integers keep their low bits
// (two's complement), widen with their sign, and floating point rounds to
// nearest. Any conversion to bool stores exactly 0 or 1: 1 when the stored
// value is not 0. A stored value that lies outside the object's data is
// not converted (false, nothing stored).
template<class Stored, class Requested>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& reader)
{
    typename StdConvertersDetail::StoredRepresentation<Stored>::type value{};
    if (!reader.ReadCurrentValue(&value, sizeof(value)))
        return false; // outside the object's data: the field keeps its value
    Requested converted;
    if constexpr (std::is_same<Requested, bool>::value)
        converted = value != 0;
    else
        converted = static_cast<Requested>(value);
    memcpy(data, &converted, sizeof(Requested));
    return true;
}

// Reads a stored integer as a persistent type ID and stores a
// `const Kavex::Type*`: null when all bits of the stored width are set (-1
// for the signed types, 0xFFFF for "UInt16", 0xFFFFFFFF for "unsigned
// int"), else the registered type of that ID or, when this build has no
// class for it, the ID's deserialization stub.
template<class Stored>
bool ConvertIntegerToTypePtr(void* data, SafeBinaryRead& reader)
{
    typedef typename std::make_unsigned<Stored>::type Bits;
    Stored value{};
    if (!reader.ReadCurrentValue(&value, sizeof(value)))
        return false;
    const Kavex::Type* type = nullptr;
    if (static_cast<Bits>(value) != static_cast<Bits>(~Bits(0)))
    {
        const int persistentTypeID = static_cast<int>(value);
        type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
        if (type == nullptr)
            type = Kavex::Type::GetDeserializationStubForPersistentTypeID(persistentTypeID);
    }
    memcpy(data, &type, sizeof(type));
    return true;
}
