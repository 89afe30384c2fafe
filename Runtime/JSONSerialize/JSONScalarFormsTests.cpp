#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// One row of the table: the JSON text of a field "v" and what it stands
// for. A row that writes checks that the value prints as the text; a row
// that reads checks that the text reads into the value (from a field that
// held something else, so an untouched field is caught).
struct JSONScalarCase
{
    enum Direction
    {
        kBoth,
        kWriteOnly,
        kReadOnly
    };
    const char* text;
    Direction direction;
    std::function<core::string()> write;
    std::function<bool(const char* document)> read;
};

template<class T>
bool SameValue(const T& a, const T& b)
{
    if constexpr (std::is_floating_point<T>::value)
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)) || (a == 0 && b == 0);
    else
        return a == b;
}

template<class T>
JSONScalarCase Row(const char* text, JSONScalarCase::Direction direction, T value, T before, uint32_t metaFlags = 0)
{
    JSONScalarCase row;
    row.text = text;
    row.direction = direction;
    row.write = [value, metaFlags]()
    {
        JSONWrite writer;
        T copy = value;
        writer.Transfer(copy, "v", metaFlags);
        core::string out;
        writer.OutputToString(out);
        return out;
    };
    row.read = [value, before, metaFlags](const char* document)
    {
        JSONRead reader(document);
        T field = before;
        reader.Transfer(field, "v", metaFlags);
        return reader.DidReadLastProperty() && SameValue(field, value);
    };
    return row;
}

const double kNaN = std::nan("");
const double kInf = HUGE_VAL;

struct JSONFlagHolder
{
    unsigned char flag = 1;
    unsigned long long id = 1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(id, "id");
    }
};

DateTime MakeDate(int year, int month, int day, int hour, int minute, int second, int ticks = 0)
{
    return DateTime(year, month, day, hour, minute, second, ticks);
}
} // namespace

UNIT_TEST_SUITE(JSONScalarForms)
{
    TEST(Table_TextsAndValues_MatchInTheirDirections)
    {
        typedef JSONScalarCase C;
        const JSONScalarCase rows[] = {
            // Integers of every width, both signs.
            Row<unsigned char>("10", C::kBoth, 10, 1),
            Row<unsigned short>("42000", C::kBoth, 42000, 1),
            Row<unsigned int>("70000", C::kBoth, 70000, 1),
            Row<unsigned long long>("10000000000000000", C::kBoth, 10000000000000000ULL, 1),
            Row<signed char>("-10", C::kBoth, -10, 1),
            Row<short>("-32000", C::kBoth, -32000, 1),
            Row<int>("-70000", C::kBoth, -70000, 1),
            Row<long long>("-1000000000000000", C::kBoth, -1000000000000000LL, 1),
            // char is sign-extended and written unsigned.
            Row<char>("65", C::kBoth, 'A', 'x'),
            Row<char>("4294967295", C::kBoth, static_cast<char>(-1), 'x'),
            Row<char>("\"s\"", C::kReadOnly, 's', 'x'),
            Row<char>("\"7\"", C::kReadOnly, '7', 'x'),
            Row<char>("\"65\"", C::kReadOnly, static_cast<char>(65), 'x'),
            Row<char>("7", C::kReadOnly, static_cast<char>(7), 'x'),
            // Conversions into integers.
            Row<int>("3.9", C::kReadOnly, 3, 1),
            Row<int>("-3.9", C::kReadOnly, -3, 1),
            Row<int>("3000000000", C::kReadOnly, -1294967296, 1),
            Row<int>("NaN", C::kReadOnly, 0, 1),
            Row<int>("\"1\"", C::kReadOnly, 1, 5),
            Row<int>("\"12abc\"", C::kReadOnly, 12, 5),
            Row<int>("null", C::kReadOnly, 0, 1),
            Row<int>("true", C::kReadOnly, 0, 1),
            Row<int>("{}", C::kReadOnly, 0, 1),
            Row<unsigned char>("300", C::kReadOnly, 44, 1),
            Row<unsigned char>("true", C::kReadOnly, 0, 1),
            Row<unsigned int>("-1", C::kReadOnly, 4294967295u, 1),
            Row<long long>("18446744073709551615", C::kReadOnly, -1LL, 1),
            Row<unsigned long long>("-1", C::kReadOnly, 18446744073709551615ULL, 1),
            Row<long long>("false", C::kReadOnly, 0LL, 1),
            // Booleans.
            Row<bool>("true", C::kBoth, true, false),
            Row<bool>("false", C::kBoth, false, true),
            Row<bool>("\"TRUE\"", C::kReadOnly, true, false),
            Row<bool>("\"false\"", C::kReadOnly, false, true),
            Row<bool>("\"yes\"", C::kReadOnly, false, true),
            Row<bool>("\"1\"", C::kReadOnly, false, true),
            Row<bool>("0.5", C::kReadOnly, true, false),
            Row<bool>("NaN", C::kReadOnly, true, false),
            Row<bool>("0", C::kReadOnly, false, true),
            Row<bool>("null", C::kReadOnly, false, true),
            Row<bool>("true", C::kWriteOnly, true, false, kByteAsBooleanMetaFlag),
            // Bytes that hold booleans.
            Row<unsigned char>("false", C::kBoth, 0, 1, kByteAsBooleanMetaFlag),
            Row<unsigned char>("true", C::kWriteOnly, 7, 1, kByteAsBooleanMetaFlag),
            Row<unsigned char>("true", C::kReadOnly, 1, 0, kByteAsBooleanMetaFlag),
            // 64-bit integers as sixteen hexadecimal digits, low byte first.
            Row<unsigned long long>("\"0100000000000000\"", C::kBoth, 1ULL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"0201000000000000\"", C::kBoth, 258ULL, 5, kInt64AsHexMetaFlag),
            Row<long long>("\"ffffffffffffffff\"", C::kBoth, -1LL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"0A00000000000000\"", C::kReadOnly, 10ULL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"01\"", C::kReadOnly, 0ULL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"010000000000000\"", C::kReadOnly, 0ULL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"01000000000000000\"", C::kReadOnly, 0ULL, 5, kInt64AsHexMetaFlag),
            Row<unsigned long long>("\"010000000000000g\"", C::kReadOnly, 0ULL, 5, kInt64AsHexMetaFlag),
            // Reals: shortest digits, the layouts of small and large values.
            Row<float>("1.25", C::kBoth, 1.25f, 0.0f),
            Row<double>("1.23456789", C::kBoth, 1.23456789, 0.0),
            Row<double>("5.0", C::kBoth, 5.0, 0.0),
            Row<double>("0.0", C::kBoth, 0.0, 1.0),
            Row<double>("0.0", C::kWriteOnly, -0.0, 1.0),
            Row<float>("0.0", C::kWriteOnly, -0.0f, 1.0f),
            Row<double>("1e21", C::kBoth, 1e21, 0.0),
            Row<double>("100000000000000000000.0", C::kBoth, 1e20, 0.0),
            Row<double>("0.000001", C::kBoth, 0.000001, 0.0),
            Row<double>("1e-7", C::kBoth, 1e-7, 0.0),
            Row<double>("1.5e-7", C::kBoth, 1.5e-7, 0.0),
            Row<double>("1.2345e100", C::kBoth, 1.2345e100, 0.0),
            Row<double>("-2.5", C::kBoth, -2.5, 0.0),
            Row<float>("0.10000000149011612", C::kBoth, 0.1f, 0.0f),
            Row<double>("NaN", C::kBoth, kNaN, 0.0),
            Row<double>("Infinity", C::kBoth, kInf, 0.0),
            Row<double>("-Infinity", C::kBoth, -kInf, 0.0),
            Row<float>("NaN", C::kBoth, static_cast<float>(kNaN), 0.0f),
            Row<float>("Infinity", C::kBoth, static_cast<float>(kInf), 0.0f),
            Row<float>("-Infinity", C::kBoth, static_cast<float>(-kInf), 0.0f),
            Row<double>("Inf", C::kReadOnly, kInf, 0.0),
            Row<double>("-Inf", C::kReadOnly, -kInf, 0.0),
            Row<double>("-NaN", C::kReadOnly, kNaN, 0.0),
            Row<float>("\"1.0\"", C::kReadOnly, 1.0f, 0.0f),
            Row<float>("\"2.5e3\"", C::kReadOnly, 2.5f, 0.0f),
            Row<float>("\" 2\"", C::kReadOnly, 0.0f, 1.0f),
            Row<double>("\"0.1\"", C::kReadOnly, static_cast<double>(0.1f), 0.0),
            Row<float>("null", C::kReadOnly, 0.0f, 1.0f),
            Row<float>("[]", C::kReadOnly, 0.0f, 1.0f),
            // Strings: escapes, and every value kind read as text.
            Row<core::string>("\"Hello\"", C::kBoth, core::string("Hello"), core::string("x")),
            Row<core::string>("\"q\\\" b\\\\ /\\b\\t\\n\\f\\r\\u0001\\u001F\x7f\xc3\xa9\"", C::kBoth,
                              core::string("q\" b\\ /\b\t\n\f\r\x01\x1f\x7f\xc3\xa9"), core::string("x")),
            Row<core::string>("\"\\u00e9\"", C::kReadOnly, core::string("\xc3\xa9"), core::string("x")),
            Row<core::string>("\"\\ud83d\\ude00\"", C::kReadOnly, core::string("\xf0\x9f\x98\x80"), core::string("x")),
            Row<core::string>("\"a\\u0000b\"", C::kReadOnly, core::string("a"), core::string("x")),
            Row<core::string>("1.2345", C::kReadOnly, core::string("1.234500"), core::string("x")),
            Row<core::string>("1.5", C::kReadOnly, core::string("1.500000"), core::string("x")),
            Row<core::string>("1", C::kReadOnly, core::string("1"), core::string("x")),
            Row<core::string>("-5", C::kReadOnly, core::string("-5"), core::string("x")),
            Row<core::string>("3000000000", C::kReadOnly, core::string("3000000000"), core::string("x")),
            Row<core::string>("-5000000000", C::kReadOnly, core::string("-5000000000"), core::string("x")),
            Row<core::string>("18446744073709551615", C::kReadOnly, core::string("18446744073709551615"),
                              core::string("x")),
            Row<core::string>("true", C::kReadOnly, core::string("true"), core::string("x")),
            Row<core::string>("false", C::kReadOnly, core::string("false"), core::string("x")),
            Row<core::string>("null", C::kReadOnly, core::string(""), core::string("Test")),
            Row<core::string>("{\"a\":1}", C::kReadOnly, core::string(""), core::string("Test")),
            // Date-times in ISO 8601, the fraction only when there is one.
            Row<DateTime>("\"2016-03-07T17:05:28Z\"", C::kBoth, MakeDate(2016, 3, 7, 17, 5, 28), DateTime()),
            Row<DateTime>("\"2016-03-07T17:05:28.5Z\"", C::kBoth, MakeDate(2016, 3, 7, 17, 5, 28, 5000000), DateTime()),
            Row<DateTime>("\"2016-03-07T17:05:28.1234567Z\"", C::kBoth, MakeDate(2016, 3, 7, 17, 5, 28, 1234567),
                          DateTime()),
            Row<DateTime>("\"2016-03-07\"", C::kReadOnly, MakeDate(2016, 3, 7, 0, 0, 0), DateTime()),
            Row<DateTime>("\"2016-03-07T17:05:28+02:00\"", C::kReadOnly, MakeDate(2016, 3, 7, 17, 5, 28), DateTime()),
            Row<DateTime>("\"\"", C::kReadOnly, MakeDate(1, 1, 1, 0, 0, 0), MakeDate(2000, 1, 1, 0, 0, 0)),
        };
        for (const JSONScalarCase& row : rows)
        {
            const core::string document = core::string("{\"v\":") + row.text + "}";
            if (row.direction != JSONScalarCase::kReadOnly)
                CHECK_EQUAL(document, row.write());
            if (row.direction != JSONScalarCase::kWriteOnly && !row.read(document.c_str()))
                CHECK_EQUAL("read as its value", document);
        }
    }

    TEST(AbsentMember_LeavesEveryKindOfField_Unchanged)
    {
        JSONRead reader("{\"other\":1}");
        int i = 7;
        double d = 2.5;
        bool b = true;
        core::string s("keep");
        DateTime t = MakeDate(2001, 2, 3, 4, 5, 6);
        long long h = 9;
        reader.Transfer(i, "v");
        reader.Transfer(d, "v");
        reader.Transfer(b, "v");
        reader.Transfer(s, "v");
        reader.Transfer(t, "v");
        reader.Transfer(h, "v", kInt64AsHexMetaFlag);
        CHECK(!reader.DidReadLastProperty());
        CHECK_EQUAL(7, i);
        CHECK_EQUAL(2.5, d);
        CHECK(b);
        CHECK_EQUAL("keep", s);
        CHECK(t == MakeDate(2001, 2, 3, 4, 5, 6));
        CHECK_EQUAL(9, h);
    }

    TEST(MetaFlags_OfAnEnclosingField_ReachTheScalarsInside)
    {
        JSONFlagHolder holder;
        JSONWrite writer;
        writer.Transfer(holder, "h", kByteAsBooleanMetaFlag | kInt64AsHexMetaFlag);
        core::string text;
        writer.OutputToString(text);
        CHECK_EQUAL("{\"h\":{\"flag\":true,\"id\":\"0100000000000000\"}}", text);

        JSONFlagHolder read;
        read.flag = 0;
        read.id = 0;
        JSONRead reader(text.c_str());
        reader.Transfer(read, "h", kByteAsBooleanMetaFlag | kInt64AsHexMetaFlag);
        CHECK_EQUAL(1, read.flag);
        CHECK_EQUAL(1u, read.id);
    }
}
