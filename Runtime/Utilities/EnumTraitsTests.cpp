#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/EnumTraits.h"

namespace
{
KAVEX_REFLECTABLE_ENUM(Counting, (Zero), (One), (Two));
KAVEX_REFLECTABLE_ENUM(Sparse, (Red = 1, "A red color"), (Green = 7, "A green color"), (Blue = 10, "A blue color"));
KAVEX_REFLECTABLE_ENUM(Annotated, (First = 1, "First"), (Second = 2), (Third = 10));
KAVEX_REFLECTABLE_ENUM(Implicit, (Red = 1, "A red color"), (Green, "A green color"), (Blue, "A blue color"),
                       (White = 7), (Black, "Black"));
KAVEX_REFLECTABLE_ENUM(Extremes, (AlmostMin = -2147483647), (MinusTen = -10), (Min = -2147483647 - 1),
                       (Max = 2147483647));
KAVEX_REFLECTABLE_ENUM(WithAlias, (Start = 1), (Begin = 1), (End = 2));
KAVEX_REFLECTABLE_FLAGS_ENUM(Flags, (Nothing = 0), (Flag1 = 1), (Flag2 = 2), (OldNameForFlag3 = 4), (Flag3 = 4),
                             (Flag4 = 8), (Flag3And4 = 12), (Everything = 15));
KAVEX_REFLECTABLE_FLAGS_ENUM(Letters, (None = 0), (A = 1), (B = 2));

// A class that holds a flags enumeration of its own.
class Holder
{
public:
    KAVEX_REFLECTABLE_FLAGS_ENUM(Mode, (Off = 0), (Read = 1), (Write = 2));
    static Mode ReadWrite() { return Mode::Read | Mode::Write; }
};

// An enumeration that supplies the trait functions itself.
struct CustomTraits
{
    int value;
    static size_t Count() { return 3; }
    static const char* const* GetNames()
    {
        static const char* const names[] = {"One", "Two", "Cat"};
        return names;
    }
    static const int* GetValues()
    {
        static const int values[] = {1, 3, 10};
        return values;
    }
    static const char* const* GetAnnotations()
    {
        static const char* const annotations[] = {nullptr, nullptr, nullptr};
        return annotations;
    }
    static bool IsFlags() { return false; }
    static int ToInt(CustomTraits v) { return v.value; }
    static CustomTraits FromIntUnchecked(int v) { return CustomTraits{v}; }
};

template<typename T>
core::string JoinedNames()
{
    core::string text;
    for (size_t i = 0; i < EnumTraits::Count<T>(); ++i)
        text += core::string(i == 0 ? "" : ",") + EnumTraits::GetNames<T>()[i];
    return text;
}

template<typename T>
core::string JoinedValues()
{
    core::string text;
    for (size_t i = 0; i < EnumTraits::Count<T>(); ++i)
        text += core::string(i == 0 ? "" : ",") + IntToString(EnumTraits::GetValues<T>()[i]);
    return text;
}
} // namespace

UNIT_TEST_SUITE(EnumTraits)
{
    TEST(DeclaredEntries_KeepNamesValuesAndOrder)
    {
        CHECK_EQUAL("Zero,One,Two", JoinedNames<Counting>());
        CHECK_EQUAL("0,1,2", JoinedValues<Counting>());
        CHECK_EQUAL("Red,Green,Blue", JoinedNames<Sparse>());
        CHECK_EQUAL("1,7,10", JoinedValues<Sparse>());
        CHECK_EQUAL("Red,Green,Blue,White,Black", JoinedNames<Implicit>());
        CHECK_EQUAL("1,2,3,7,8", JoinedValues<Implicit>());
        CHECK_EQUAL("-2147483647,-10,-2147483648,2147483647", JoinedValues<Extremes>());
        CHECK_EQUAL(3u, EnumTraits::Count<Counting>());
        CHECK_EQUAL(8u, EnumTraits::Count<Flags>());
        CHECK(!EnumTraits::IsFlags<Counting>());
        CHECK(EnumTraits::IsFlags<Flags>());
    }

    TEST(ToIntAndFromIntUnchecked_RoundTrip)
    {
        CHECK_EQUAL(0, EnumTraits::ToInt<Counting>(Counting::Zero));
        CHECK_EQUAL(2, EnumTraits::ToInt<Counting>(Counting::Two));
        CHECK(EnumTraits::FromIntUnchecked<Counting>(1) == Counting::One);
        CHECK_EQUAL(-2147483647 - 1, EnumTraits::ToInt<Extremes>(Extremes::Min));
        CHECK_EQUAL(1234, EnumTraits::ToInt(EnumTraits::FromIntUnchecked<Sparse>(1234)));
        Counting c = Counting::Two;
        CHECK(c == Counting::Two);
        CHECK(c != Counting(Counting::One));
    }

    TEST(Annotations_AreKeptPerEntry)
    {
        const char* const* annotations = EnumTraits::GetAnnotations<Implicit>();
        CHECK_EQUAL("A red color", core::string(annotations[0]));
        CHECK_EQUAL("A green color", core::string(annotations[1]));
        CHECK_EQUAL("A blue color", core::string(annotations[2]));
        CHECK_NULL(annotations[3]);
        CHECK_EQUAL("Black", core::string(annotations[4]));
        CHECK_EQUAL("A blue color", core::string(EnumTraits::GetAnnotations<Sparse>()[2]));
    }

    TEST(ReflectionInfo_IsOneRecordFilledFromTraits)
    {
        const EnumTraits::ReflectionInfo& info = EnumTraits::GetReflectionInfo<Annotated>();
        CHECK(&info == &EnumTraits::GetReflectionInfo<Annotated>());
        CHECK_EQUAL(3u, info.count);
        CHECK(info.names == EnumTraits::GetNames<Annotated>());
        CHECK(info.values == EnumTraits::GetValues<Annotated>());
        CHECK_EQUAL("First", core::string(info.annotations[0]));
        CHECK_NULL(info.annotations[1]);
        CHECK_NULL(info.annotations[2]);
        CHECK(!info.isFlags);
        CHECK_EQUAL("First", core::string(info.GetNameForValue(1)));
        CHECK_EQUAL("Second", core::string(info.GetNameForValue(2)));
        CHECK_EQUAL("Third", core::string(info.GetNameForValue(10)));
        CHECK_NULL(info.GetNameForValue(3));
        CHECK(EnumTraits::GetReflectionInfo<Flags>().isFlags);
    }

    PARAMETRIC_TEST_SOURCE(IsValidName_ComparesWholeNames, (const char*, bool, bool))
    {
        testCase.WithValues("One", true, true);
        testCase.WithValues("Horse", false, false);
        testCase.WithValues("one", true, false);
        testCase.WithValues("On", false, false);
        testCase.WithValues("One ", false, false);
        testCase.WithValues("", false, false);
    }

    PARAMETRIC_TEST(IsValidName_ComparesWholeNames, (const char* name, bool ignoringCase, bool respectingCase))
    {
        CHECK_EQUAL(ignoringCase, EnumTraits::IsValidName<Counting>(name));
        CHECK_EQUAL(ignoringCase, EnumTraits::IsValidName<Counting>(name, true));
        CHECK_EQUAL(respectingCase, EnumTraits::IsValidName<Counting>(name, false));
    }

    TEST(IsValidValue_PlainNeedsExactValue_FlagsNeedDeclaredBits)
    {
        CHECK(EnumTraits::IsValidValue<Sparse>(Sparse::Green));
        CHECK(!EnumTraits::IsValidValue(EnumTraits::FromIntUnchecked<Sparse>(5)));
        CHECK(EnumTraits::IsValidValue<Flags>(Flags::Flag1 | Flags::Flag2));
        CHECK(EnumTraits::IsValidValue<Flags>(Flags::Nothing));
        CHECK(!EnumTraits::IsValidValue(EnumTraits::FromIntUnchecked<Flags>(16 | 1)));
        CHECK(!EnumTraits::IsValidValue(EnumTraits::FromIntUnchecked<Flags>(-1)));
    }

    TEST(PlainToStringAndFromString_RoundTrip)
    {
        CHECK_EQUAL("Zero", EnumTraits::ToString<Counting>(Counting::Zero));
        CHECK_EQUAL("One", EnumTraits::ToString<Counting>(Counting::One));
        CHECK_EQUAL("Two", EnumTraits::ToString<Counting>(Counting::Two));
        CHECK(EnumTraits::FromString<Counting>("Two") == Counting::Two);
        CHECK(EnumTraits::FromString<Counting>("two") == Counting::Two);
        CHECK(EnumTraits::FromString<Counting>("two", false) == Counting::Zero);
        CHECK_EQUAL("Start", EnumTraits::ToString<WithAlias>(WithAlias::Begin));
        CHECK_EQUAL("", EnumTraits::ToString(EnumTraits::FromIntUnchecked<Sparse>(5)));
        // No entry has 0, yet a failed parse gives the value 0.
        CHECK_EQUAL(0, EnumTraits::ToInt(EnumTraits::FromString<Sparse>("Purple")));
        CHECK_EQUAL(kMemStringId, EnumTraits::ToString<Counting>(Counting::One).get_memory_label().identifier);
    }

    PARAMETRIC_TEST_SOURCE(FlagsToString_NamesCoveringEntries, (int, const char*))
    {
        testCase.WithValues(1, "Flag1");
        testCase.WithValues(3, "Flag1, Flag2");
        testCase.WithValues(13, "Flag1, Flag3And4");
        testCase.WithValues(15, "Everything");
        testCase.WithValues(0, "Nothing");
        testCase.WithValues(4, "Flag3");
        testCase.WithValues(6, "Flag2, Flag3");
        testCase.WithName("UndeclaredBitsAreLeftOut").WithValues(16 | 2, "Flag2");
        testCase.WithName("OnlyUndeclaredBits").WithValues(32, "");
    }

    PARAMETRIC_TEST(FlagsToString_NamesCoveringEntries, (int value, const char* expected))
    {
        CHECK_EQUAL(expected, EnumTraits::ToString(EnumTraits::FromIntUnchecked<Flags>(value)));
    }

    // Text, case ignored, expected result, value after the call (starting
    // from Flag4 = 8).
    PARAMETRIC_TEST_SOURCE(FlagsTryFromString_ParsesCommaLists, (const char*, bool, bool, int))
    {
        testCase.WithValues("Flag1, Flag2", true, true, 3);
        testCase.WithValues("flag1,flag2", true, true, 3);
        testCase.WithValues("flag1,flag2", false, false, 8);
        testCase.WithValues("Flag1 ,  Flag3And4", true, true, 13);
        testCase.WithValues("Flag1,Flag2,Flag3", true, true, 7);
        testCase.WithName("TrailingComma").WithValues("Flag1, ", true, true, 1);
        testCase.WithName("LeadingComma").WithValues(",Flag1", true, false, 8);
        testCase.WithName("WhiteSpaceThenComma").WithValues("  ,Flag1", true, false, 8);
        testCase.WithName("TwoCommas").WithValues("Flag1,,Flag2", true, false, 1);
        testCase.WithName("WhiteSpaceBeforeFirst").WithValues(" Flag1, Flag2", true, false, 8);
        testCase.WithName("WhiteSpaceAfterLast").WithValues("Flag1, Flag2 ", true, false, 1);
        testCase.WithName("UnknownSecond").WithValues("Flag1, Horse", true, false, 1);
        testCase.WithName("SingleName").WithValues("Everything", true, true, 15);
        testCase.WithName("SingleUnknown").WithValues("Horse", true, false, 8);
    }

    PARAMETRIC_TEST(FlagsTryFromString_ParsesCommaLists, (const char* text, bool ignoreCase, bool ok, int after))
    {
        Flags value = Flags::Flag4;
        CHECK_EQUAL(ok, EnumTraits::TryFromString(text, ignoreCase, value));
        CHECK_EQUAL(after, EnumTraits::ToInt(value));
    }

    TEST(FlagsTryFromString_SingleCharacterFirstItem)
    {
        Letters value = Letters::None;
        CHECK(EnumTraits::TryFromString("A,B", true, value));
        CHECK_EQUAL(3, EnumTraits::ToInt(value));
        CHECK(EnumTraits::TryFromString("b, a", true, value));
        CHECK_EQUAL(3, EnumTraits::ToInt(value));
    }

    TEST(FlagOperators_ActOnIntegers_AlsoInsideAClass)
    {
        CHECK_EQUAL(3, EnumTraits::ToInt<Flags>(Flags::Flag1 | Flags::Flag2));
        CHECK_EQUAL(4, EnumTraits::ToInt<Flags>(Flags::Flag3And4 & Flags::Flag3));
        CHECK_EQUAL(11, EnumTraits::ToInt<Flags>(Flags::Flag3And4 ^ Flags::Everything ^ Flags::Flag4));
        Flags value = Flags::Flag1;
        value |= Flags::Flag4;
        CHECK_EQUAL(9, EnumTraits::ToInt(value));
        value &= Flags::Flag4;
        CHECK_EQUAL(8, EnumTraits::ToInt(value));
        value ^= Flags::Everything;
        CHECK_EQUAL(7, EnumTraits::ToInt(value));
        Flags::ActualEnumType raw = Flags::Flag1;
        raw |= Flags::Flag2;
        CHECK_EQUAL(3, static_cast<int>(raw));
        CHECK_EQUAL("Read, Write", EnumTraits::ToString<Holder::Mode>(Holder::ReadWrite()));
    }

    TEST(CustomTraits_WorkWithGenericOperations)
    {
        CHECK_EQUAL(3u, EnumTraits::Count<CustomTraits>());
        CHECK_EQUAL(1, EnumTraits::ToInt(CustomTraits{1}));
        CHECK_EQUAL(3, EnumTraits::ToInt(CustomTraits{3}));
        CHECK_EQUAL(10, EnumTraits::ToInt(CustomTraits{10}));
        CHECK_EQUAL(1, EnumTraits::FromString<CustomTraits>("One").value);
        CHECK_EQUAL("Cat", EnumTraits::ToString(CustomTraits{10}));
        CHECK(EnumTraits::IsValidValue(CustomTraits{3}));
        CHECK(!EnumTraits::IsValidValue(CustomTraits{2}));
        CHECK_NULL(EnumTraits::GetReflectionInfo<CustomTraits>().annotations[0]);
    }
}
