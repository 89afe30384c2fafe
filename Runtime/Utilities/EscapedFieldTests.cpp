#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/EscapedField.h"

namespace
{
// The two kinds of store: one adds \# and refuses a bare NUL (the global
// preferences), one adds \0 and keeps a bare NUL (the player preferences).
const FieldEscapes kCommentEscapes = {'#', '#', true};
const FieldEscapes kNulEscapes = {'0', '\0', false};

enum EscapedFieldStores
{
    kCommentStore = 1,
    kNulStore = 2,
    kBothStores = kCommentStore | kNulStore
};

// What ReadEscapedField made of the field: "damaged", or the text read and
// the bytes consumed.
std::string Read(const std::string& field, bool stopAtEquals, const FieldEscapes& escapes)
{
    const char* cursor = field.data();
    core::string out;
    if (!ReadEscapedField(cursor, field.data() + field.size(), stopAtEquals, escapes, out))
        return "damaged";
    return std::string(out.c_str(), out.size()) + "|" + std::to_string(cursor - field.data());
}
} // namespace

UNIT_TEST_SUITE(EscapedField)
{
    PARAMETRIC_TEST_SOURCE(Read_UnescapesUpToTheEqualsOrTheEnd, (std::string, bool, int, std::string))
    {
        using namespace std::string_literals;
        testCase.WithName("plain value").WithValues("plain"s, false, int(kBothStores), "plain|5"s);
        testCase.WithName("empty value").WithValues(""s, false, int(kBothStores), "|0"s);
        testCase.WithName("key stops on the equals").WithValues("key=value"s, true, int(kBothStores), "key|3"s);
        testCase.WithName("escaped equals stays in the key").WithValues("a\\=b=c"s, true, int(kBothStores), "a=b|4"s);
        testCase.WithName("value keeps a bare equals").WithValues("x=y"s, false, int(kBothStores), "x=y|3"s);
        testCase.WithName("common escapes").WithValues("\\\\\\n\\r\\="s, false, int(kBothStores), "\\\n\r=|8"s);
        testCase.WithName("key without equals").WithValues("no equals"s, true, int(kBothStores), "damaged"s);
        testCase.WithName("empty key without equals").WithValues(""s, true, int(kBothStores), "damaged"s);
        testCase.WithName("trailing backslash").WithValues("abc\\"s, false, int(kBothStores), "damaged"s);
        testCase.WithName("trailing backslash in a key").WithValues("abc\\"s, true, int(kBothStores), "damaged"s);
        testCase.WithName("unknown escape").WithValues("a\\tb"s, false, int(kBothStores), "damaged"s);
        testCase.WithName("escaped letter case counts").WithValues("a\\N"s, false, int(kBothStores), "damaged"s);
        testCase.WithName("bare carriage return").WithValues("a\rb"s, false, int(kBothStores), "damaged"s);

        testCase.WithName("comment escape").WithValues("\\#x"s, false, int(kCommentStore), "#x|3"s);
        testCase.WithName("comment escape, NUL store").WithValues("\\#x"s, false, int(kNulStore), "damaged"s);
        testCase.WithName("NUL escape").WithValues("a\\0b"s, false, int(kNulStore), "a\0b|4"s);
        testCase.WithName("NUL escape, comment store").WithValues("a\\0b"s, false, int(kCommentStore), "damaged"s);
        testCase.WithName("bare NUL").WithValues("a\0b"s, false, int(kNulStore), "a\0b|3"s);
        testCase.WithName("bare NUL, comment store").WithValues("a\0b"s, false, int(kCommentStore), "damaged"s);
        testCase.WithName("bare hash").WithValues("#a"s, false, int(kBothStores), "#a|2"s);
    }
    PARAMETRIC_TEST(Read_UnescapesUpToTheEqualsOrTheEnd,
                    (std::string field, bool stopAtEquals, int stores, std::string expected))
    {
        if ((stores & kCommentStore) != 0)
            CHECK_EQUAL(expected, Read(field, stopAtEquals, kCommentEscapes));
        if ((stores & kNulStore) != 0)
            CHECK_EQUAL(expected, Read(field, stopAtEquals, kNulEscapes));
    }
}
