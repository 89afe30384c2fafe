#include "Runtime/Scripting/ScriptingString.h"

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ICallString)
{
    PARAMETRIC_TEST_SOURCE(ICallString_ReadsTheManagedString, (std::string, std::vector<uint16_t>))
    {
        testCase.WithName("empty").WithValues(std::string(), std::vector<uint16_t>());
        testCase.WithName("ASCII").WithValues(std::string("Jump"), std::vector<uint16_t>{'J', 'u', 'm', 'p'});
        testCase.WithName("Latin-1 and CJK")
            .WithValues(std::string("h\xC3\xA9\xE6\x97\xA5"), std::vector<uint16_t>{'h', 0x00E9, 0x65E5});
        testCase.WithName("outside the BMP, a surrogate pair")
            .WithValues(std::string("a\xF0\x9F\x98\x80"), std::vector<uint16_t>{'a', 0xD83D, 0xDE00});
    }
    PARAMETRIC_TEST(ICallString_ReadsTheManagedString, (std::string utf8, std::vector<uint16_t> units))
    {
        ScriptingStringPtr managed = scripting_string_new(utf8.c_str());
        const ICallString string(managed);
        CHECK(!string.IsNull());
        CHECK(string.GetScriptingString() == managed);
        CHECK_EQUAL(static_cast<int>(units.size()), string.Utf16CodeUnits());
        if (string.Utf16CodeUnits() == static_cast<int>(units.size()) && !units.empty())
            CHECK_ARRAY_EQUAL(units.data(), string.GetRawCharBuffer(), static_cast<int>(units.size()));
        CHECK_EQUAL(utf8, std::string(string.ToUTF8().c_str()));

        // The same answers as the backend's functions of the same role.
        CHECK_EQUAL(scripting_icall_string_utf16_code_units(managed), string.Utf16CodeUnits());
        CHECK(scripting_icall_string_get_raw_char_buffer(managed) == string.GetRawCharBuffer());
        CHECK_EQUAL(std::string(scripting_icall_string_to_utf8(managed).c_str()), std::string(string.ToUTF8().c_str()));
    }

    TEST(ICallString_OfNoString_IsEmpty)
    {
        const ICallString string(nullptr);
        CHECK(string.IsNull());
        CHECK_EQUAL(0, string.Utf16CodeUnits());
        CHECK(string.GetRawCharBuffer() == nullptr);
        CHECK(string.ToUTF8().empty());
    }

    TEST(Conversions_OnlyReinterpretTheHandle)
    {
        ScriptingStringPtr managed = scripting_string_new("x");
        ScriptingObjectPtr object = ToScriptingObject(managed);
        CHECK(static_cast<void*>(object) == static_cast<void*>(managed));
        CHECK(ToScriptingString(object) == managed);
        CHECK(Scripting::ScriptingObjectNULL(nullptr) == nullptr);
        CHECK(Scripting::ScriptingObjectNULL(nullptr, managed) == nullptr);

        std::ostringstream written;
        std::ostringstream expected;
        written << object;
        expected << static_cast<const void*>(object);
        CHECK_EQUAL(expected.str(), written.str());
    }
}
