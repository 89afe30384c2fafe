#pragma once

// Checks and value printers for the one-lane types, for the native tests of
// the math library. A one-lane value is compared and printed by its lane 0.

#include <cmath>
#include <limits>

#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Testing/Checks.h"

namespace UnitTest
{
namespace detail
{
template<>
struct Stringifier<true, math::int1>
{
    static std::string Stringify(const math::int1& value, const char*)
    {
        MemoryOutStream stream;
        stream << int(value);
        return stream.GetText();
    }
};
template<>
struct Stringifier<true, math::float1>
{
    static std::string Stringify(const math::float1& value, const char*)
    {
        MemoryOutStream stream;
        stream << double(float(value));
        return stream.GetText();
    }
};
} // namespace detail

template<>
inline bool CheckEqual<int, math::int1>(TestResults& results, const int& expected, const math::int1& actual,
                                        const TestDetails& details)
{
    if (expected == int(actual))
        return true;
    MemoryOutStream stream;
    stream << "Expected values to be the same, but they were not\n"
           << "\tExpected: " << expected << "\n"
           << "\t  Actual: " << Stringify(actual) << "\n";
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}

namespace detail
{
inline bool CheckCloseFloat1(TestResults& results, float expected, const math::float1& actual, float tolerance,
                             const TestDetails& details)
{
    const float a = float(actual);
    if ((expected - tolerance) <= a && a <= (expected + tolerance))
        return true;
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " +/- " << Stringify(tolerance) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}
} // namespace detail

template<>
inline bool CheckClose<float, math::float1, float>(TestResults& results, const float& expected,
                                                   const math::float1& actual, const float& tolerance,
                                                   const TestDetails& details)
{
    return detail::CheckCloseFloat1(results, expected, actual, tolerance, details);
}

template<>
inline bool CheckClose<int, math::float1, float>(TestResults& results, const int& expected, const math::float1& actual,
                                                 const float& tolerance, const TestDetails& details)
{
    return detail::CheckCloseFloat1(results, float(expected), actual, tolerance, details);
}

template<>
inline bool CheckClose<float, float, double>(TestResults& results, const float& expected, const float& actual,
                                             const double& tolerance, const TestDetails& details)
{
    const double e = expected;
    const double a = actual;
    if (a <= e + tolerance && a >= e - tolerance)
        return true;
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " +/- " << Stringify(tolerance) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}
} // namespace UnitTest

namespace math
{
namespace test
{
inline float bits(unsigned u)
{
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_cvtsi32_si128(int(u))));
}
inline unsigned bitsOf(float f)
{
    return unsigned(_mm_cvtsi128_si32(_mm_castps_si128(_mm_set_ss(f))));
}
inline bool sameBits(const float4& a, const float4& b)
{
    return all(as_int4(a) == as_int4(b));
}
inline bool sameBits(const float3& a, const float3& b)
{
    return all(as_int3(a) == as_int3(b));
}
inline bool sameBits(const float2& a, const float2& b)
{
    return all(as_int2(a) == as_int2(b));
}
inline bool sameBits(float a, float b)
{
    return bitsOf(a) == bitsOf(b);
}
inline bool isNaN(float f)
{
    return f != f;
}
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace test
} // namespace math
