#include "Runtime/Misc/ScriptingStringToProperty.h"

#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The property value of a script string holding `units`.
int PropertyOfUnits(const std::vector<unsigned short>& units)
{
    std::vector<unsigned short> text(units);
    text.push_back(0);
    ScriptingStringPtr string = mono_string_from_utf16(reinterpret_cast<const uint16_t*>(text.data()));
    const int value = ScriptingStringToProperty(ICallString(string));
    return value;
}

std::vector<unsigned short> AsciiUnits(const std::string& text)
{
    return std::vector<unsigned short>(text.begin(), text.end());
}

int PropertyOfText(const char* text)
{
    Trexel::FastPropertyName property;
    property.index = -1;
    property.Init(text);
    return property.index;
}
} // namespace

UNIT_TEST_SUITE(ScriptingStringToProperty)
{
    TEST(NoString_GivesMinusOne)
    {
        CHECK_EQUAL(-1, ScriptingStringToProperty(ICallString(nullptr)));
    }

    // 255 ASCII characters take the stack, 256 and any character from 128
    // up go through UTF-8: both give the value of the same text.
    TEST(BothRoads_GiveTheValueOfTheText)
    {
        const std::string short255(255, 'a');
        const std::string long256(256, 'a');
        CHECK_EQUAL(PropertyOfText(short255.c_str()), PropertyOfUnits(AsciiUnits(short255)));
        CHECK_EQUAL(PropertyOfText(long256.c_str()), PropertyOfUnits(AsciiUnits(long256)));
        CHECK(PropertyOfText(short255.c_str()) != PropertyOfText(long256.c_str()));

        // "_Couleur\u00e9" as UTF-16, and its UTF-8 text.
        std::vector<unsigned short> accented = AsciiUnits("_Couleur");
        accented.push_back(0xE9);
        CHECK_EQUAL(PropertyOfText("_Couleur\xc3\xa9"), PropertyOfUnits(accented));
        CHECK_EQUAL(PropertyOfUnits(AsciiUnits("_MainTex")), PropertyOfUnits(AsciiUnits("_MainTex")));
        CHECK_EQUAL("_MainTex", std::string(Trexel::FastPropertyName{PropertyOfText("_MainTex")}.GetName()));
        CHECK(PropertyOfText("_MainTex") != PropertyOfText("_maintex"));
        CHECK(PropertyOfText("") >= 0);
    }
}
