#pragma once

#include <cstdint>
#include <iosfwd>

#include "Runtime/Core/Containers/StringFwd.h"

// A point in time (UTC) counted in 100-nanosecond ticks from
// 0001-01-01T00:00:00 of the proleptic Gregorian calendar.
class DateTime
{
public:
    static constexpr int64_t kTicksPerSecond = 10000000LL;
    static constexpr int64_t kTicksPerMinute = 600000000LL;
    static constexpr int64_t kTicksPerHour = 36000000000LL;
    static constexpr int64_t kTicksPerDay = 864000000000LL;
    static constexpr int64_t kUnixEpochInTicks = 621355968000000000LL;

    DateTime() : ticks(0) {}
    // ticks is a count of 100-ns ticks added unchanged. Days, hours, minutes
    // and seconds beyond their usual range add on; a month outside 1 to 12 is
    // rejected and gives tick 0.
    DateTime(int year, int month, int day, int hour, int minute, int second, int ticks);

    static bool IsLeapYear(int year);
    void ToComponents(int& year, int& month, int& day, int& hour, int& minute, int& second, int& ticks) const;

    static DateTime FromSecondsSinceUnixEpoch(uint64_t seconds);
    static DateTime FromMicrosecondsSinceUnixEpoch(uint64_t microseconds);
    // Reads "YYYY-MM-DDThh:mm:ss.fffffff" as far as it matches; anything after
    // it (the Z, an offset) is ignored.
    static DateTime FromISO8601DateTimeString(const core::string& text);
    // fractionalDigits: -1 for as many as needed (none for whole seconds), 0
    // for none, n for n digits (at most seven).
    void ToISO8601DateTimeString(core::string& output, int fractionalDigits) const;

    int64_t ticks;
};

bool operator<(const DateTime& a, const DateTime& b);
bool operator==(const DateTime& a, const DateTime& b);
bool operator!=(const DateTime& a, const DateTime& b);

// Whole seconds from first to second, truncated toward zero.
int64_t SecondsBetween(const DateTime& first, const DateTime& second);
DateTime GetCurrentTimeAsDateTime();
// The value without its sub-second part, as the local disk stores times.
DateTime ToLocalFileSystemPrecision(const DateTime& value);
// Seconds are 64-bit so that times after 2038 convert.
void UnixTimeToKavexTime(int64_t seconds, DateTime& output);

std::ostream& operator<<(std::ostream& stream, const DateTime& value);
