#include "Runtime/Utilities/DateTime.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <sys/time.h>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/NumberConversion.h"

namespace
{
const int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
const int kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

int64_t TicksFromComponents(int year, int month, int day, int hour, int minute, int second, int ticks)
{
    // The days-before-month table has twelve entries; any other month is
    // refused rather than read outside it.
    if (month < 1 || month > 12)
        return 0;
    const int leap = DateTime::IsLeapYear(year) ? 1 : 0;
    // 64-bit throughout: for valid dates the figures are those of 32-bit
    // arithmetic, and large components cannot overflow.
    const int64_t y = year;
    const int64_t days = y * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + kDaysBeforeMonth[leap][month - 1] +
                         day - 366;
    return (((days * 24 + hour) * 60 + minute) * 60 + second) * DateTime::kTicksPerSecond + ticks;
}
} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int ticksInSecond)
    : ticks(TicksFromComponents(year, month, day, hour, minute, second, ticksInSecond))
{
}

bool DateTime::IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

void DateTime::ToComponents(int& year, int& month, int& day, int& hour, int& minute, int& second,
                            int& ticksInSecond) const
{
    const int64_t t = ticks;
    second = static_cast<int>((t / kTicksPerSecond) % 60);
    minute = static_cast<int>((t / kTicksPerMinute) % 60);
    hour = static_cast<int>((t / kTicksPerHour) % 24);
    ticksInSecond = static_cast<int>(t % kTicksPerSecond);

    const int64_t days = t / kTicksPerDay;
    const int64_t y = (days * 400 + 97) / 146097;
    int64_t fullYear = y + 1;
    int64_t dayOfYear = days - (y * 365 + y / 4 - y / 100 + y / 400);

    // The estimate can be one year low on January 1; walking the months with
    // a carry into the next year corrects it.
    const int* lengths = kDaysInMonth[IsLeapYear(static_cast<int>(fullYear)) ? 1 : 0];
    int64_t monthIndex = 0;
    if (dayOfYear >= 31)
    {
        int64_t length = lengths[0];
        while (dayOfYear >= length)
        {
            dayOfYear -= length;
            ++monthIndex;
            length = lengths[monthIndex % 12];
        }
    }
    day = static_cast<int>(dayOfYear + 1);
    while (monthIndex >= 12)
    {
        ++fullYear;
        monthIndex -= 12;
    }
    year = static_cast<int>(fullYear);
    month = static_cast<int>(monthIndex + 1);
}

DateTime DateTime::FromSecondsSinceUnixEpoch(uint64_t seconds)
{
    DateTime result;
    result.ticks = static_cast<int64_t>(seconds * static_cast<uint64_t>(kTicksPerSecond) +
                                        static_cast<uint64_t>(kUnixEpochInTicks));
    return result;
}

DateTime DateTime::FromMicrosecondsSinceUnixEpoch(uint64_t microseconds)
{
    DateTime result;
    result.ticks = static_cast<int64_t>(microseconds * 10u + static_cast<uint64_t>(kUnixEpochInTicks));
    return result;
}

DateTime DateTime::FromISO8601DateTimeString(const core::string& text)
{
    unsigned int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    char fraction[8] = {0};
    sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u.%7[0-9]", &year, &month, &day, &hour, &minute, &second, fraction);

    // ".5" means half a second: pad the digits on the right to seven.
    const size_t digits = strlen(fraction);
    for (size_t i = digits; i < 7; ++i)
        fraction[i] = '0';
    fraction[7] = '\0';

    DateTime result;
    result.ticks = TicksFromComponents(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                                       static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
                                       static_cast<int>(StringToUInt32(fraction)));
    return result;
}

void DateTime::ToISO8601DateTimeString(core::string& output, int fractionalDigits) const
{
    int year, month, day, hour, minute, second, fraction;
    ToComponents(year, month, day, hour, minute, second, fraction);

    char base[30];
    snprintf(base, sizeof(base), "%04i-%02i-%02iT%02i:%02i:%02i", year, month, day, hour, minute, second);

    core::string text;
    if (fractionalDigits > 0)
    {
        text = Format("%s.%07lu", base, static_cast<unsigned long>(fraction));
        const size_t keep = static_cast<size_t>(fractionalDigits) + 20;
        if (keep < text.size())
            text.resize(keep);
    }
    else if (fractionalDigits == -1 && fraction != 0)
    {
        text = Format("%s.%07lu", base, static_cast<unsigned long>(fraction));
        while (text.size() > 0 && text.at(text.size() - 1) == '0')
            text.resize(text.size() - 1);
    }
    else
        text = base;
    text += 'Z';
    output = text;
}

bool operator<(const DateTime& a, const DateTime& b)
{
    return a.ticks < b.ticks;
}

bool operator==(const DateTime& a, const DateTime& b)
{
    return a.ticks == b.ticks;
}

bool operator!=(const DateTime& a, const DateTime& b)
{
    return !(a == b);
}

int64_t SecondsBetween(const DateTime& first, const DateTime& second)
{
    return (second.ticks - first.ticks) / DateTime::kTicksPerSecond;
}

DateTime GetCurrentTimeAsDateTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    DateTime result;
    result.ticks = static_cast<int64_t>(now.tv_sec) * DateTime::kTicksPerSecond +
                   static_cast<int64_t>(now.tv_usec) * 10 + DateTime::kUnixEpochInTicks;
    return result;
}

DateTime ToLocalFileSystemPrecision(const DateTime& value)
{
    DateTime result;
    result.ticks = value.ticks - value.ticks % DateTime::kTicksPerSecond;
    return result;
}

void UnixTimeToKavexTime(int64_t seconds, DateTime& output)
{
    output.ticks = seconds * DateTime::kTicksPerSecond + DateTime::kUnixEpochInTicks;
}

std::ostream& operator<<(std::ostream& stream, const DateTime& value)
{
    core::string text(kMemTempAlloc);
    value.ToISO8601DateTimeString(text, -1);
    return stream << text.c_str();
}
