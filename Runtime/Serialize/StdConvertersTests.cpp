#include "Runtime/Serialize/StdConverters.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A persistent type ID that no class of this build uses.
const int kStrippedPersistentTypeID = 1999999;
const uint8_t kUntouchedByte = 0xCC;

size_t StoredTypeSize(const std::string& type)
{
    if (type == "UInt64" || type == "SInt64" || type == "double")
        return 8;
    if (type == "int" || type == "unsigned int" || type == "float")
        return 4;
    if (type == "UInt16" || type == "SInt16")
        return 2;
    return 1;
}

// The stored bytes of a value written as text, in host byte order.
std::string EncodeStored(const std::string& type, const char* text)
{
    uint8_t bytes[8] = {};
    const size_t size = StoredTypeSize(type);
    if (type == "float")
    {
        const float value = strtof(text, nullptr);
        memcpy(bytes, &value, size);
    }
    else if (type == "double")
    {
        const double value = strtod(text, nullptr);
        memcpy(bytes, &value, size);
    }
    else if (text[0] == '-')
    {
        const long long value = strtoll(text, nullptr, 0);
        memcpy(bytes, &value, size); // the low bytes on a little-endian host
    }
    else
    {
        const unsigned long long value = strtoull(text, nullptr, 0);
        memcpy(bytes, &value, size);
    }
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The converted value as text; a bool as the number its byte holds.
std::string DecodeCurrent(const std::string& type, const uint8_t* data)
{
    char text[64];
    if (type == "UInt64")
    {
        uint64_t v;
        memcpy(&v, data, 8);
        snprintf(text, sizeof(text), "%" PRIu64, v);
    }
    else if (type == "SInt64")
    {
        int64_t v;
        memcpy(&v, data, 8);
        snprintf(text, sizeof(text), "%" PRId64, v);
    }
    else if (type == "int")
    {
        int32_t v;
        memcpy(&v, data, 4);
        snprintf(text, sizeof(text), "%" PRId32, v);
    }
    else if (type == "unsigned int")
    {
        uint32_t v;
        memcpy(&v, data, 4);
        snprintf(text, sizeof(text), "%" PRIu32, v);
    }
    else if (type == "UInt16")
    {
        uint16_t v;
        memcpy(&v, data, 2);
        snprintf(text, sizeof(text), "%u", unsigned(v));
    }
    else if (type == "SInt16")
    {
        int16_t v;
        memcpy(&v, data, 2);
        snprintf(text, sizeof(text), "%d", int(v));
    }
    else if (type == "UInt8" || type == "bool")
        snprintf(text, sizeof(text), "%u", unsigned(data[0]));
    else if (type == "SInt8")
        snprintf(text, sizeof(text), "%d", int(static_cast<int8_t>(data[0])));
    else if (type == "float")
    {
        float v;
        memcpy(&v, data, 4);
        snprintf(text, sizeof(text), "%.9g", v);
    }
    else if (type == "double")
    {
        double v;
        memcpy(&v, data, 8);
        snprintf(text, sizeof(text), "%.17g", v);
    }
    else if (type == "Type*")
    {
        const Kavex::Type* v;
        memcpy(&v, data, sizeof(v));
        return v == nullptr ? "null" : v->GetName();
    }
    return text;
}

size_t CurrentTypeSize(const std::string& type)
{
    return type == "Type*" ? sizeof(void*) : StoredTypeSize(type);
}

// Reads storedBytes as the one field "value" of storedType through the
// tolerant reader, asking for it as currentType, and returns the result as
// text; "no converter" or "refused" when nothing was stored. The stored
// node's byte size is that of the bytes given.
std::string ConvertThroughRegistry(const char* storedType, const char* currentType, const std::string& storedBytes,
                                   bool swapBytes)
{
    TypeTree tree;
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), "Holder");
    const TypeTreeIterator field = tree.AddChild(tree.Root());
    tree.AssignNameString(field, "value");
    tree.AssignTypeString(field, storedType);
    tree.GetNodeMutable(field).m_ByteSize = static_cast<int32_t>(storedBytes.size());

    uint8_t destination[16];
    memset(destination, kUntouchedByte, sizeof(destination));
    SafeBinaryRead reader(tree, storedBytes.data(), storedBytes.size(), swapBytes);
    std::string result;
    CHECK_EQUAL(1, reader.BeginTransfer("Base", "Holder", nullptr));
    SafeBinaryReadConverter converter = nullptr;
    const int found = reader.BeginTransfer("value", currentType, &converter);
    if (found == 0)
        result = "missing";
    else if (found > 0)
    {
        // The reader reads a value of its own type directly; the table's
        // converter for the pair reads it the same way.
        converter = FindConverter(storedType, currentType);
        if (converter == nullptr)
            result = "no converter";
        else if (!converter(destination, reader))
            result = "refused";
    }
    else if (converter == nullptr)
        result = "no converter";
    else if (!converter(destination, reader))
        result = "refused";
    if (found != 0)
        reader.EndTransfer();
    reader.EndTransfer();
    if (!result.empty())
        return result;
    // Nothing is written past the current value.
    for (size_t i = CurrentTypeSize(currentType); i < sizeof(destination); ++i)
        if (destination[i] != kUntouchedByte)
            return "wrote past the value";
    return DecodeCurrent(currentType, destination);
}

std::string Reversed(std::string bytes)
{
    return std::string(bytes.rbegin(), bytes.rend());
}

// Puts the standard set back after a test that changed the registry.
struct StdConverterRegistryFixture
{
    StdConverterRegistryFixture() { InitializeStdConverters(); }
    ~StdConverterRegistryFixture()
    {
        CleanupStdConverters();
        InitializeStdConverters();
    }
};

bool ConverterThatRefuses(void*, SafeBinaryRead&)
{
    return false;
}
} // namespace

UNIT_TEST_SUITE(StdConverters)
{
    // Every registered pair: (stored type, current type, stored value,
    // expected value). The integer inputs carry a set top bit in each of
    // their low bytes (0x...8081), so truncation and sign extension show.
    PARAMETRIC_TEST_SOURCE(Convert_StoredValueBecomesTheCurrentType,
                           (const char*, const char*, const char*, const char*))
    {
        testCase.WithValues("float", "double", "0.1", "0.10000000149011612");
        testCase.WithValues("double", "float", "16777217", "16777216");
        testCase.WithValues("int", "float", "3", "3");

        testCase.WithValues("UInt64", "UInt64", "6442483841", "6442483841");
        testCase.WithValues("UInt64", "SInt64", "6442483841", "6442483841");
        testCase.WithValues("UInt64", "int", "6442483841", "-2147450751");
        testCase.WithValues("UInt64", "unsigned int", "6442483841", "2147516545");
        testCase.WithValues("UInt64", "UInt16", "6442483841", "32897");
        testCase.WithValues("UInt64", "SInt16", "6442483841", "-32639");
        testCase.WithValues("UInt64", "UInt8", "6442483841", "129");
        testCase.WithValues("UInt64", "SInt8", "6442483841", "-127");
        testCase.WithValues("UInt64", "bool", "6442483841", "1");

        testCase.WithValues("int", "UInt64", "-2147450751", "18446744071562100865");
        testCase.WithValues("int", "SInt64", "-2147450751", "-2147450751");
        testCase.WithValues("int", "int", "-2147450751", "-2147450751");
        testCase.WithValues("int", "unsigned int", "-2147450751", "2147516545");
        testCase.WithValues("int", "UInt16", "-2147450751", "32897");
        testCase.WithValues("int", "SInt16", "-2147450751", "-32639");
        testCase.WithValues("int", "UInt8", "-2147450751", "129");
        testCase.WithValues("int", "SInt8", "-2147450751", "-127");
        testCase.WithValues("int", "bool", "2", "1");

        testCase.WithValues("unsigned int", "UInt64", "2147516545", "2147516545");
        testCase.WithValues("unsigned int", "SInt64", "2147516545", "2147516545");
        testCase.WithValues("unsigned int", "int", "2147516545", "-2147450751");
        testCase.WithValues("unsigned int", "unsigned int", "2147516545", "2147516545");
        testCase.WithValues("unsigned int", "UInt16", "2147516545", "32897");
        testCase.WithValues("unsigned int", "SInt16", "2147516545", "-32639");
        testCase.WithValues("unsigned int", "UInt8", "2147516545", "129");
        testCase.WithValues("unsigned int", "SInt8", "2147516545", "-127");
        testCase.WithValues("unsigned int", "bool", "0", "0");

        testCase.WithValues("UInt16", "UInt64", "32897", "32897");
        testCase.WithValues("UInt16", "SInt64", "32897", "32897");
        testCase.WithValues("UInt16", "int", "32897", "32897");
        testCase.WithValues("UInt16", "unsigned int", "32897", "32897");
        testCase.WithValues("UInt16", "UInt16", "32897", "32897");
        testCase.WithValues("UInt16", "SInt16", "32897", "-32639");
        testCase.WithValues("UInt16", "UInt8", "32897", "129");
        testCase.WithValues("UInt16", "SInt8", "32897", "-127");
        testCase.WithValues("UInt16", "bool", "256", "1");

        testCase.WithValues("SInt16", "UInt64", "-32639", "18446744073709518977");
        testCase.WithValues("SInt16", "SInt64", "-32639", "-32639");
        testCase.WithValues("SInt16", "int", "-32639", "-32639");
        testCase.WithValues("SInt16", "unsigned int", "-32639", "4294934657");
        testCase.WithValues("SInt16", "UInt16", "-32639", "32897");
        testCase.WithValues("SInt16", "SInt16", "-32639", "-32639");
        testCase.WithValues("SInt16", "UInt8", "-32639", "129");
        testCase.WithValues("SInt16", "SInt8", "-32639", "-127");
        testCase.WithValues("SInt16", "bool", "-256", "1");

        testCase.WithValues("UInt8", "UInt64", "129", "129");
        testCase.WithValues("UInt8", "SInt64", "129", "129");
        testCase.WithValues("UInt8", "int", "129", "129");
        testCase.WithValues("UInt8", "unsigned int", "129", "129");
        testCase.WithValues("UInt8", "UInt16", "129", "129");
        testCase.WithValues("UInt8", "SInt16", "129", "129");
        testCase.WithValues("UInt8", "UInt8", "129", "129");
        testCase.WithValues("UInt8", "SInt8", "129", "-127");
        testCase.WithValues("UInt8", "bool", "129", "1");

        testCase.WithValues("SInt8", "UInt64", "-127", "18446744073709551489");
        testCase.WithValues("SInt8", "SInt64", "-127", "-127");
        testCase.WithValues("SInt8", "int", "-127", "-127");
        testCase.WithValues("SInt8", "unsigned int", "-1", "4294967295");
        testCase.WithValues("SInt8", "UInt16", "-127", "65409");
        testCase.WithValues("SInt8", "SInt16", "-127", "-127");
        testCase.WithValues("SInt8", "UInt8", "-127", "129");
        testCase.WithValues("SInt8", "SInt8", "-127", "-127");
        testCase.WithValues("SInt8", "bool", "-128", "1");

        // A stored bool byte keeps its value in an integer; as a bool it
        // becomes exactly 1.
        testCase.WithValues("bool", "UInt64", "2", "2");
        testCase.WithValues("bool", "SInt64", "2", "2");
        testCase.WithValues("bool", "int", "2", "2");
        testCase.WithValues("bool", "unsigned int", "2", "2");
        testCase.WithValues("bool", "UInt16", "2", "2");
        testCase.WithValues("bool", "SInt16", "2", "2");
        testCase.WithValues("bool", "UInt8", "2", "2");
        testCase.WithValues("bool", "SInt8", "255", "-1");
        testCase.WithValues("bool", "bool", "2", "1");

        testCase.WithValues("SInt16", "Type*", "-1", "null");
        // All bits of the stored width mean "no type", not type 65535.
        testCase.WithName("UInt16AllBitsIsNoType").WithValues("UInt16", "Type*", "65535", "null");
        testCase.WithValues("UInt16", "Type*", "150", "PreloadData");
        testCase.WithValues("int", "Type*", "1999999", "[UNREGISTERED]");
        testCase.WithValues("unsigned int", "Type*", "4294967295", "null");

        // Beyond one row per pair: the edges of the conversion rules.
        testCase.WithName("UInt64ToIntKeepsTheLowWord").WithValues("UInt64", "int", "4294967297", "1");
        testCase.WithName("UInt64ToBoolLooksAtAllBits").WithValues("UInt64", "bool", "4294967296", "1");
        testCase.WithName("IntToBoolOfZeroIsFalse").WithValues("int", "bool", "0", "0");
        testCase.WithName("IntToBoolAboveTheLowByte").WithValues("int", "bool", "256", "1");
        testCase.WithName("BoolZeroStaysFalse").WithValues("bool", "bool", "0", "0");
        testCase.WithName("IntToFloatRoundsToEven").WithValues("int", "float", "16777219", "16777220");
        testCase.WithName("DoubleToFloatRoundsToNearest").WithValues("double", "float", "0.1", "0.100000001");
    }
    PARAMETRIC_TEST(Convert_StoredValueBecomesTheCurrentType,
                    (const char* storedType, const char* currentType, const char* storedValue, const char* expected))
    {
        InitializeStdConverters();
        const std::string stored = EncodeStored(storedType, storedValue);
        CHECK_EQUAL(expected, ConvertThroughRegistry(storedType, currentType, stored, false));
        // The same value from a file of the other byte order.
        CHECK_EQUAL(expected, ConvertThroughRegistry(storedType, currentType, Reversed(stored), true));
    }

    TEST_FIXTURE(StdConverterRegistryFixture, Initialize_RegistersTheStandardSetOnceAndOnlyIt)
    {
        CleanupStdConverters();
        CHECK_EQUAL(size_t(0), GetConverterCount());
        InitializeStdConverters();
        CHECK_EQUAL(size_t(kStdConverterCount), GetConverterCount());
        InitializeStdConverters();
        CHECK_EQUAL(size_t(kStdConverterCount), GetConverterCount());

        // Pairs outside the set: "SInt64" is never a stored type here, and
        // floating point converts only along the three listed pairs.
        const char* const absent[][2] = {{"SInt64", "int"}, {"float", "int"},    {"double", "int"},
                                         {"int", "double"}, {"UInt8", "Type*"},  {"SInt8", "Type*"},
                                         {"bool", "float"}, {"UInt64", "Type*"}, {"float", "float"}};
        for (const auto& pair : absent)
            CHECK(FindConverter(pair[0], pair[1]) == nullptr);
    }

    TEST_FIXTURE(StdConverterRegistryFixture, Register_ReplacesTheConverterOfAPair)
    {
        CHECK((FindConverter("int", "float") == &StdTemplateConversionFunction<int32_t, float>));
        SafeBinaryRead::RegisterConverter("int", "float", &ConverterThatRefuses);
        CHECK(FindConverter("int", "float") == &ConverterThatRefuses);
        CHECK_EQUAL(size_t(kStdConverterCount), GetConverterCount());
        // Keys compare by text: a pair looked up through other storage matches.
        const std::string stored("int"), current("float");
        CHECK(FindConverter(stored.c_str(), current.c_str()) == &ConverterThatRefuses);
        CHECK_EQUAL("refused", ConvertThroughRegistry("int", "float", std::string(4, '\1'), false));
    }

    TEST(Convert_AStoredValueRunningPastTheDataIsRefused)
    {
        InitializeStdConverters();
        // A stored node shorter than its type name says: the converter's
        // read leaves the object's data, and the destination is left alone.
        const char* const cases[][2] = {{"int", "UInt64"}, {"double", "float"}, {"unsigned int", "Type*"}};
        for (const auto& pair : cases)
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Serialized data is corrupt: read past the end of the stream");
            CHECK_EQUAL("refused", ConvertThroughRegistry(pair[0], pair[1], std::string(2, '\1'), false));
        }
        CHECK_EQUAL("1", ConvertThroughRegistry("bool", "int", std::string(4, '\1'), false));
    }

    TEST(ConvertToType_StrippedClassGivesItsDeserializationStub)
    {
        InitializeStdConverters();
        const int32_t id = kStrippedPersistentTypeID;
        CHECK_EQUAL("[UNREGISTERED]",
                    ConvertThroughRegistry("int", "Type*", std::string(reinterpret_cast<const char*>(&id), 4), false));
    }
}
