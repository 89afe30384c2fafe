#include <sstream>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/DateTime.h"

namespace
{
DateTime FromTicks(int64_t ticks)
{
    DateTime value;
    value.ticks = ticks;
    return value;
}

core::string Text(const DateTime& value, int digits)
{
    core::string text;
    value.ToISO8601DateTimeString(text, digits);
    return text;
}

int64_t SecondsSinceEpoch(const DateTime& value)
{
    return SecondsBetween(FromTicks(DateTime::kUnixEpochInTicks), value);
}
} // namespace

UNIT_TEST_SUITE(DateTime)
{
    TEST(Components_SurviveTheRoundTripThroughTicks)
    {
        struct Components
        {
            int year, month, day, hour, minute, second;
        };
        std::vector<Components> cases = {
            {1970, 1, 1, 0, 0, 0},    {1972, 1, 1, 12, 0, 0},  {1972, 2, 28, 12, 0, 0}, {1972, 2, 29, 12, 0, 0},
            {1972, 3, 1, 0, 0, 0},    {1972, 12, 31, 23, 59, 59}, {9999, 1, 1, 0, 0, 0}, {9999, 12, 31, 23, 59, 59},
            {2000, 2, 29, 0, 0, 0},   {1900, 3, 1, 0, 0, 0},
        };
        const int firstYears[] = {1, 2};
        for (int year : firstYears)
        {
            cases.push_back({year, 1, 1, 0, 0, 0});
            cases.push_back({year, 12, 31, 23, 59, 59});
        }
        for (int year = 500; year <= 9500; year += 500)
            for (int y : {year, year + 1})
            {
                cases.push_back({y, 1, 1, 0, 0, 0});
                cases.push_back({y, 12, 31, 23, 59, 59});
            }

        for (const Components& c : cases)
        {
            const DateTime value(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
            int year, month, day, hour, minute, second, ticks;
            value.ToComponents(year, month, day, hour, minute, second, ticks);
            CHECK_EQUAL(c.year, year);
            CHECK_EQUAL(c.month, month);
            CHECK_EQUAL(c.day, day);
            CHECK_EQUAL(c.hour, hour);
            CHECK_EQUAL(c.minute, minute);
            CHECK_EQUAL(c.second, second);
            CHECK_EQUAL(0, ticks);
        }
    }

    TEST(EveryDayOfFourCenturies_WalksForwardOneDayAtATime)
    {
        // Catches a year estimate that lands one year low without the carry.
        int lastYear = 1600, lastMonth = 1, lastDay = 1;
        const DateTime start(1600, 1, 1, 0, 0, 0, 0);
        for (int64_t d = 1; d < 146097 + 400; ++d)
        {
            const DateTime value = FromTicks(start.ticks + d * DateTime::kTicksPerDay);
            int year, month, day, hour, minute, second, ticks;
            value.ToComponents(year, month, day, hour, minute, second, ticks);
            const bool nextDay = year == lastYear && month == lastMonth && day == lastDay + 1;
            const bool nextMonth = year == lastYear && month == lastMonth + 1 && day == 1;
            const bool nextYear = year == lastYear + 1 && month == 1 && day == 1 && lastMonth == 12 && lastDay == 31;
            const bool roundTrips = value.ticks == DateTime(year, month, day, 0, 0, 0, 0).ticks;
            if (!(nextDay || nextMonth || nextYear) || !roundTrips)
            {
                CHECK_MSG(false, "the calendar skipped or repeated a day");
                CHECK_EQUAL(lastYear, year);
                CHECK_EQUAL(lastMonth, month);
                CHECK_EQUAL(lastDay, day);
                break;
            }
            lastYear = year;
            lastMonth = month;
            lastDay = day;
        }
    }

    TEST(UnixEpochFigures)
    {
        CHECK_EQUAL(DateTime::kUnixEpochInTicks, DateTime(1970, 1, 1, 0, 0, 0, 0).ticks);
        CHECK_EQUAL(38666483, SecondsSinceEpoch(DateTime(1971, 3, 24, 12, 41, 23, 0)));
        CHECK_EQUAL(94694400, SecondsSinceEpoch(DateTime(1973, 1, 1, 0, 0, 0, 0)));
        CHECK_EQUAL(DateTime::kUnixEpochInTicks, DateTime::FromSecondsSinceUnixEpoch(0).ticks);
        CHECK_EQUAL(DateTime::kUnixEpochInTicks, DateTime::FromMicrosecondsSinceUnixEpoch(0).ticks);
        CHECK_EQUAL(DateTime::kUnixEpochInTicks + 15, DateTime::FromMicrosecondsSinceUnixEpoch(1).ticks + 5);

        // Seconds past 2038 are not cut to 32 bits.
        DateTime late;
        UnixTimeToKavexTime(4102444800LL, late); // 2100-01-01
        CHECK(late == DateTime(2100, 1, 1, 0, 0, 0, 0));
        DateTime early;
        UnixTimeToKavexTime(-86400, early);
        CHECK(early == DateTime(1969, 12, 31, 0, 0, 0, 0));
    }

    TEST(TextAndTicks_CorrespondBothWays)
    {
        struct Case
        {
            const char* text;
            int64_t ticks;
        };
        const Case cases[] = {
            {"0001-01-01T00:00:00Z", 0},
            {"0001-12-31T23:59:59Z", 315359990000000LL},
            {"0002-01-01T00:00:00Z", 315360000000000LL},
            {"9999-12-31T23:59:59Z", 3155378975990000000LL},
            {"1970-01-01T00:00:00Z", 621355968000000000LL},
            {"1970-01-01T00:00:00.001Z", 621355968000010000LL},
            {"1970-01-01T00:00:00.0000001Z", 621355968000000001LL},
            {"0001-01-01T00:00:00.001Z", 10000},
            {"0001-01-01T00:00:00.0000001Z", 1},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.text, Text(FromTicks(c.ticks), -1));
            CHECK_EQUAL(c.ticks, DateTime::FromISO8601DateTimeString(c.text).ticks);
        }
    }

    TEST(Parse_TakesWhatMatchesAndIgnoresTheRest)
    {
        struct Case
        {
            const char* text;
            int64_t ticks;
        };
        const Case cases[] = {
            {"2016", 635872032000000000LL},
            {"1971-01-21", DateTime::kUnixEpochInTicks + 33264000LL * DateTime::kTicksPerSecond},
            {"1971-01-04T15:23:41", DateTime::kUnixEpochInTicks + 31850621LL * DateTime::kTicksPerSecond},
            {"1971-01-04T15:23:41+05:00", DateTime::kUnixEpochInTicks + 31850621LL * DateTime::kTicksPerSecond},
            {"1970-01-01T00:00:00.5Z", DateTime::kUnixEpochInTicks + 5000000},
            {"1970-01-01T00:00:00.123456789Z", DateTime::kUnixEpochInTicks + 1234567},
            {"", 0},
            {"nonsense", 0},
            // Months outside 1 to 12 are refused, never read outside the table.
            {"2016-00-10", 0},
            {"2016-13-10", 0},
            {"2016-99-10", 0},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.ticks, DateTime::FromISO8601DateTimeString(c.text).ticks);
        CHECK_EQUAL(0, DateTime(2016, 13, 1, 0, 0, 0, 0).ticks);
        CHECK_EQUAL(0, DateTime(2016, 0, 1, 0, 0, 0, 0).ticks);
        CHECK_EQUAL(0, DateTime(2016, -5, 1, 0, 0, 0, 0).ticks);
        // Other components add on.
        CHECK(DateTime(2016, 1, 32, 0, 0, 0, 0) == DateTime(2016, 2, 1, 0, 0, 0, 0));
        CHECK(DateTime(2016, 1, 1, 24, 0, 0, 0) == DateTime(2016, 1, 2, 0, 0, 0, 0));
    }

    TEST(Print_FractionalDigits)
    {
        const DateTime newYear(2016, 1, 1, 0, 0, 0, 0);
        struct Case
        {
            int64_t ticks;
            int digits;
            const char* text;
        };
        const Case cases[] = {
            {0, 3, "0001-01-01T00:00:00.000Z"},
            {newYear.ticks + 123, 0, "2016-01-01T00:00:00Z"},
            {DateTime(2016, 1, 1, 12, 34, 56, 0).ticks, -1, "2016-01-01T12:34:56Z"},
            {newYear.ticks + 1234567, 1, "2016-01-01T00:00:00.1Z"},
            {newYear.ticks + 1234567, 6, "2016-01-01T00:00:00.123456Z"},
            {newYear.ticks + 1234567, 7, "2016-01-01T00:00:00.1234567Z"},
            {newYear.ticks + 1234567, 12, "2016-01-01T00:00:00.1234567Z"},
            {newYear.ticks + 1200000, -1, "2016-01-01T00:00:00.12Z"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.text, Text(FromTicks(c.ticks), c.digits));

        const DateTime oneTick = FromTicks(DateTime::kUnixEpochInTicks + 1);
        CHECK(DateTime::FromISO8601DateTimeString(Text(oneTick, -1)) == oneTick);

        std::ostringstream stream;
        stream << FromTicks(0);
        CHECK_EQUAL("0001-01-01T00:00:00Z", stream.str());
    }

    TEST(Comparisons_SecondsBetweenAndPrecision)
    {
        const DateTime a(2016, 1, 1, 0, 0, 0, 0);
        const DateTime same = a;
        const DateTime later = FromTicks(a.ticks + 15000000);
        CHECK(a == same);
        CHECK(!(a < same) && !(same < a));
        CHECK(a != later);
        CHECK(a < later && !(later < a));
        CHECK_EQUAL(1, SecondsBetween(a, later));
        CHECK_EQUAL(-1, SecondsBetween(later, a));
        CHECK(ToLocalFileSystemPrecision(FromTicks(a.ticks + 123)) == a);
        CHECK(DateTime::IsLeapYear(2000) && DateTime::IsLeapYear(1972));
        CHECK(!DateTime::IsLeapYear(1900) && !DateTime::IsLeapYear(1971));

        const DateTime now = GetCurrentTimeAsDateTime();
        CHECK(DateTime(2020, 1, 1, 0, 0, 0, 0) < now);
    }
}
