#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/KavexVersion.h"

UNIT_TEST_SUITE(KavexVersion)
{
    PARAMETRIC_TEST_SOURCE(Versions_Equal, (const char*, const char*))
    {
        testCase.WithValues("1.", "1");
        testCase.WithValues("1.1.", "1.1");
        testCase.WithValues("1.0.0", "1");
        testCase.WithValues("1.0.0", "1.0");
        testCase.WithValues("1.1.0", "1.1");
        testCase.WithValues("1.1.1a0", "1.1.1a");
        testCase.WithValues("1.1.1a00", "1.1.1a");
        testCase.WithValues("1.1.1a000", "1.1.1a");
        testCase.WithValues("01.1.1", "1.1.1");
        testCase.WithValues("1.1.1a01", "1.1.1a1");
        testCase.WithValues("1.1.1a001", "1.1.1a1");
        testCase.WithValues("1.0.0f", "1.0.0");
        testCase.WithValues("1.0.0f0", "1.0.0");
        testCase.WithValues("1.1.1A", "1.1.1a");
        testCase.WithValues("1.1.1B", "1.1.1b");
        testCase.WithValues("1.1.1F", "1.1.1f");
        testCase.WithValues("1.1.1P", "1.1.1p");
        testCase.WithValues("1.1.1X", "1.1.1x");
        testCase.WithValues("5.4.0x1", "5.4.0x-FeaturePreviewBuild");
        testCase.WithValues("5.4.0x-Feature-1", "5.4.0x-Feature-2");
        testCase.WithName("TextAfterReleaseNumberIgnored").WithValues("5.4.0f3-extra", "5.4.0f3");
        testCase.WithName("EmptyIsFinalZero").WithValues("", "0.0.0f0");
        testCase.WithName("TenDigitsStopAtLargest").WithValues("9999999999.1", "2147483647.1");
    }

    PARAMETRIC_TEST(Versions_Equal, (const char* a, const char* b))
    {
        const KavexVersion va(a);
        const KavexVersion vb(b);
        CHECK(va == vb);
        CHECK(!(va < vb));
        CHECK(!(va > vb));
    }

    PARAMETRIC_TEST_SOURCE(Versions_Order, (const char*, const char*))
    {
        testCase.WithValues("5.4.0b1", "5.4.0a1");
        testCase.WithValues("5.4.0b7", "5.4.0b1");
        testCase.WithValues("5.4.0f9", "5.4.0f1");
        testCase.WithValues("5.4.0f14", "5.4.0f9");
        testCase.WithValues("5.4.0f1", "5.4.0");
        testCase.WithValues("5.4.0p1", "5.4.0f14");
        testCase.WithValues("5.4.0x1", "5.4.0f14");
        testCase.WithValues("5.4.0x1", "5.4.0p3");
        testCase.WithValues("5.4.1b1", "5.4.0p1");
        testCase.WithValues("5.4.3a1", "5.4.1f1");
        testCase.WithValues("5.4.1", "5.4.1b10");
        testCase.WithValues("5.4.10", "5.4.9p11");
        testCase.WithValues("6.12.0", "6.10.10f1");
        testCase.WithValues("6.1", "5.6.1234");
        testCase.WithValues("19.0.0", "5.4.3f10");
        testCase.WithValues("20.0.0", "19.0.0");
        testCase.WithValues("2018.1", "2017.4.9f1");
        testCase.WithValues("5.4.1x-FeaturePreviewBuild", "5.4.0x-FeaturePreviewBuild");
        testCase.WithName("TenDigitsAboveNineDigits").WithValues("1.1.1f12345678901", "1.1.1f999999999");
    }

    PARAMETRIC_TEST(Versions_Order, (const char* greater, const char* lesser))
    {
        const KavexVersion g(greater);
        const KavexVersion l(lesser);
        CHECK(g > l);
        CHECK(l < g);
        CHECK(!(g < l));
        CHECK(!(g == l));
    }

    // Text, the message's expected item and offending character, and a
    // version the result is below.
    PARAMETRIC_TEST_SOURCE(MalformedVersions_LogAndKeepFieldsRead, (const char*, const char*, const char*))
    {
        testCase.WithValues("INVALID", "number digit(0 - 9) or end of string expected, got I", "0.0.0a1");
        testCase.WithValues("FIVE.THREE.FOUR", "number digit(0 - 9) or end of string expected, got F", "0.0.0a1");
        testCase.WithValues("5.0.0.a1", "release type(a|b|f|p|x) or end of string expected, got .", "5");
        testCase.WithValues("5.0.0z1", "release type(a|b|f|p|x) or end of string expected, got z", "5");
        testCase.WithValues("5..0", "number digit(0 - 9) or end of string expected, got .", "5.0.0a1");
        testCase.WithValues("1a", "separator (.) or end of string expected, got a", "1");
        testCase.WithValues("1.1.1fX", "number digit(0 - 9) or end of string expected, got X", "1.1.1f1");
        testCase.WithValues("1.2-3", "separator (.) or end of string expected, got -", "1.2");
    }

    PARAMETRIC_TEST(MalformedVersions_LogAndKeepFieldsRead, (const char* text, const char* message, const char* above))
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("Invalid version provided - ") + message).c_str());
        const KavexVersion version(text);
        CHECK(version < KavexVersion(above));
        CHECK(version < KavexVersion::kCurrentVersion);
    }

    TEST(MalformedVersion_KeepsNumbersAndAlphaType)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "got z");
        const KavexVersion version("5.0.0z1");
        CHECK_EQUAL(5, version.GetMajor());
        CHECK_EQUAL(0, version.GetMinor());
        CHECK_EQUAL(0, version.GetRevision());
        CHECK_EQUAL(KavexVersion::kAlphaRelease, version.GetReleaseType());
        CHECK_EQUAL(0, version.GetReleaseNumber());
        CHECK(version == KavexVersion("5.0.0a0"));
    }

    TEST(CurrentVersion_HasAllFiveFields)
    {
        const KavexVersion& current = KavexVersion::kCurrentVersion;
        CHECK(current > KavexVersion("5.4.0"));
        CHECK_EQUAL(KavexVersion::kFinalRelease, current.GetReleaseType());
        CHECK(current.GetReleaseNumber() > 0);
    }
}
