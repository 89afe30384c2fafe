#include "Runtime/Serialize/StdConverters.h"

namespace
{
template<class Stored, class Requested>
void RegisterStdConverter(const char* storedType, const char* requestedType)
{
    SafeBinaryRead::RegisterConverter(storedType, requestedType, &StdTemplateConversionFunction<Stored, Requested>);
}

// Every requested integer type for one stored type, in the registration
// order of the requested types.
template<class Stored>
void RegisterStdIntegerConverters(const char* storedType)
{
    RegisterStdConverter<Stored, uint64_t>(storedType, "UInt64");
    RegisterStdConverter<Stored, int64_t>(storedType, "SInt64");
    RegisterStdConverter<Stored, int32_t>(storedType, "int");
    RegisterStdConverter<Stored, uint32_t>(storedType, "unsigned int");
    RegisterStdConverter<Stored, uint16_t>(storedType, "UInt16");
    RegisterStdConverter<Stored, int16_t>(storedType, "SInt16");
    RegisterStdConverter<Stored, uint8_t>(storedType, "UInt8");
    RegisterStdConverter<Stored, int8_t>(storedType, "SInt8");
    RegisterStdConverter<Stored, bool>(storedType, "bool");
}

static_assert(sizeof(bool) == 1, "a stored bool is one byte");
} // namespace

void InitializeStdConverters()
{
    RegisterStdConverter<float, double>("float", "double");
    RegisterStdConverter<double, float>("double", "float");
    RegisterStdConverter<int32_t, float>("int", "float");

    RegisterStdIntegerConverters<uint64_t>("UInt64");
    RegisterStdIntegerConverters<int32_t>("int");
    RegisterStdIntegerConverters<uint32_t>("unsigned int");
    RegisterStdIntegerConverters<uint16_t>("UInt16");
    RegisterStdIntegerConverters<int16_t>("SInt16");
    RegisterStdIntegerConverters<uint8_t>("UInt8");
    RegisterStdIntegerConverters<int8_t>("SInt8");
    RegisterStdIntegerConverters<bool>("bool");

    SafeBinaryRead::RegisterConverter("SInt16", "Type*", &ConvertIntegerToTypePtr<int16_t>);
    SafeBinaryRead::RegisterConverter("UInt16", "Type*", &ConvertIntegerToTypePtr<uint16_t>);
    SafeBinaryRead::RegisterConverter("int", "Type*", &ConvertIntegerToTypePtr<int32_t>);
    SafeBinaryRead::RegisterConverter("unsigned int", "Type*", &ConvertIntegerToTypePtr<uint32_t>);
}

void CleanupStdConverters()
{
    SafeBinaryRead::CleanupConverterTable();
}
