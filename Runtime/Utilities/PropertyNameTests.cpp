#include <string>

#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PropertyName.h"

UNIT_TEST_SUITE(PropertyNames)
{
    // The same name as a C string and as a managed string gives the same id,
    // on the ASCII path and on the UTF-8 path alike.
    TEST(FromString_CStringAndManagedStringAgree_Table)
    {
        const std::u16string longAscii(300, u'n');
        const std::u16string longMixed = longAscii + u"\u00E9";
        struct Case
        {
            std::u16string managed;
            std::string utf8;
            int32_t id; // 0 where only the agreement is checked
        };
        const Case cases[] = {
            {u"", "", 0},
            {u"abc", "abc", 0x352441C2},
            {u"123456789", "123456789", static_cast<int32_t>(0xCBF43926u)},
            {u"\u00E9", "\xC3\xA9", 0},
            {u"m_\u20ACuro", "m_\xE2\x82\xACuro", 0},
            {longAscii, std::string(300, 'n'), 0},
            {longMixed, std::string(300, 'n') + "\xC3\xA9", 0},
        };
        for (const Case& c : cases)
        {
            ScriptingStringPtr managed = mono_string_from_utf16(reinterpret_cast<const uint16_t*>(c.managed.c_str()));
            const PropertyName fromManaged = PropertyNameFromString(ICallString(managed));
            const PropertyName fromUTF8 = PropertyNameFromString(c.utf8.c_str());
            CHECK_MSG(fromManaged.id == fromUTF8.id, c.utf8.c_str());
            if (c.id != 0 || c.utf8.empty())
                CHECK_EQUAL(c.id, fromUTF8.id);
        }
        CHECK_EQUAL(0, PropertyNameFromString(static_cast<const char*>(nullptr)).id);
        CHECK_EQUAL(0, PropertyNameFromString(ICallString(nullptr)).id);
        CHECK(PropertyNameFromString("abc").id != PropertyNameFromString("abd").id);
    }

    TEST(ToString_ShowsTheId)
    {
        PropertyName name;
        CHECK_EQUAL("UNKNOWN:0", name.ToString());
        name.id = 5;
        CHECK_EQUAL("UNKNOWN:5", name.ToString());
        name.id = -17;
        CHECK_EQUAL("UNKNOWN:-17", name.ToString());
        name.id = PropertyNameFromString("abc").id;
        CHECK_EQUAL("UNKNOWN:891568578", name.ToString());
    }
}
