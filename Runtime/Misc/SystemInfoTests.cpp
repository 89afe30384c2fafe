#include "Runtime/Misc/SystemInfo.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

UNIT_TEST_SUITE(SystemInfoPlatform)
{
    TEST(RuntimePlatformString_NamesEveryValue_AndUnknownBetweenAndBeyond)
    {
        struct Case
        {
            int value;
            const char* name;
        };
        const Case cases[] = {
            {0, "OSXEditor"},          {1, "DEZOduvuv"},        {2, "WindowsPlayer"},    {3, "OSXWebPlayer"},
            {4, "OSXDashboardPlayer"}, {5, "WindowsWebPlayer"}, {6, "Unknown"},          {7, "WindowsEditor"},
            {8, "iPhonePlayer"},       {9, "Unknown"},          {10, "Unknown"},         {11, "AndroidPlayer"},
            {12, "Unknown"},           {13, "LinuxPlayer"},     {14, "LinuxWebPlayer"},  {15, "Unknown"},
            {16, "LinuxEditor"},       {17, "WebGL"},           {18, "MetroPlayerX86"},  {19, "MetroPlayerX64"},
            {20, "MetroPlayerARM"},    {21, "Unknown"},         {22, "Unknown"},         {23, "TizenPlayer"},
            {24, "Unknown"},           {27, "Unknown"},         {28, "SamsungTVPlayer"}, {29, "Unknown"},
            {30, "WiiUPlayer"},        {31, "tvOSPlayer"},      {32, "SwitchPlayer"},    {33, "Unknown"},
            {100, "Unknown"},          {-1, "Unknown"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.name, systeminfo::GetRuntimePlatformString(static_cast<RuntimePlatform>(c.value)));
        CHECK_EQUAL(1, systeminfo::GetRuntimePlatform());
        CHECK_EQUAL("DEZOduvuv", systeminfo::GetRuntimePlatformString());
        CHECK_EQUAL(1, systeminfo::GetOperatingSystemFamily());
    }

    TEST(PlatformKinds_StandaloneAndWebPlayers)
    {
        for (int value = -1; value <= 40; ++value)
        {
            const RuntimePlatform platform = static_cast<RuntimePlatform>(value);
            CHECK_EQUAL(value == 1 || value == 2 || value == 13, systeminfo::IsPlatformStandalone(platform));
            CHECK_EQUAL(value >= 3 && value <= 5, systeminfo::IsPlatformWebPlayer(platform));
        }
        CHECK(!systeminfo::IsHandheldPlatform());
        CHECK(!systeminfo::SupportsAccelerometer() && !systeminfo::SupportsLocationService() &&
              !systeminfo::SupportsVibration());
    }

    TEST(SupportsAudio_NeedsABackEndWithADevice)
    {
        struct Devices
        {
            static int None() { return 0; }
            static int Two() { return 2; }
        };
        CHECK(!systeminfo::SupportsAudio());
        systeminfo::SetAudioDeviceCountQuery(&Devices::None);
        CHECK(!systeminfo::SupportsAudio());
        systeminfo::SetAudioDeviceCountQuery(&Devices::Two);
        CHECK(systeminfo::SupportsAudio());
        systeminfo::SetAudioDeviceCountQuery(nullptr);
        CHECK(!systeminfo::SupportsAudio());
    }

    TEST(VideoMemory_IsWhatTheDeviceSaid_Else1024)
    {
        CHECK_EQUAL(1024, systeminfo::GetVideoMemoryMB());
        systeminfo::SetVideoMemoryMB(2048);
        CHECK_EQUAL(2048, systeminfo::GetVideoMemoryMB());
        systeminfo::SetVideoMemoryMB(-5);
        CHECK_EQUAL(1024, systeminfo::GetVideoMemoryMB());
    }
}

UNIT_TEST_SUITE(SystemInfoLanguage)
{
    struct LanguageCase
    {
        const char* code;
        int language;
    };

    TEST(ISOToSystemLanguage_MapsCodesWithAndWithoutRegions)
    {
        const LanguageCase cases[] = {
            {"af", 0},
            {"ar", 1},
            {"ar-ae", 1},
            {"ar-bh", 1},
            {"ar-dz", 1},
            {"ar-eg", 1},
            {"ar-iq", 1},
            {"ar-jo", 1},
            {"ar-kw", 1},
            {"ar-lb", 1},
            {"ar-ly", 1},
            {"ar-ma", 1},
            {"ar-om", 1},
            {"ar-qa", 1},
            {"ar-sa", 1},
            {"ar-sy", 1},
            {"ar-tn", 1},
            {"ar-ye", 1},
            {"be", 3},
            {"bg", 4},
            {"ca", 5},
            {"cs", 7},
            {"da", 8},
            {"de", 15},
            {"de-at", 15},
            {"de-ch", 15},
            {"de-li", 15},
            {"de-lu", 15},
            {"el", 16},
            {"en", 10},
            {"en-au", 10},
            {"en-bz", 10},
            {"en-ca", 10},
            {"en-gb", 10},
            {"en-ie", 10},
            {"en-jm", 10},
            {"en-nz", 10},
            {"en-tt", 10},
            {"en-us", 10},
            {"en-za", 10},
            {"es", 34},
            {"es-ar", 34},
            {"es-bo", 34},
            {"es-cl", 34},
            {"es-co", 34},
            {"es-cr", 34},
            {"es-do", 34},
            {"es-ec", 34},
            {"es-gt", 34},
            {"es-hn", 34},
            {"es-mx", 34},
            {"es-ni", 34},
            {"es-pa", 34},
            {"es-pe", 34},
            {"es-pr", 34},
            {"es-py", 34},
            {"es-sv", 34},
            {"es-uy", 34},
            {"es-ve", 34},
            {"et", 11},
            {"eu", 2},
            {"fi", 13},
            {"fo", 12},
            {"fr", 14},
            {"fr-be", 14},
            {"fr-ca", 14},
            {"fr-ch", 14},
            {"fr-lu", 14},
            {"he", 17},
            {"hu", 18},
            {"id", 20},
            {"is", 19},
            {"it", 21},
            {"it-ch", 21},
            {"ja", 22},
            {"ko", 23},
            {"lt", 25},
            {"lv", 24},
            {"nl", 9},
            {"nl-be", 9},
            {"no", 26},
            {"pl", 27},
            {"pt", 28},
            {"pt-br", 28},
            {"ro", 29},
            {"ro-mo", 29},
            {"ru", 30},
            {"ru-mo", 30},
            {"sk", 32},
            {"sl", 33},
            {"sr", 31},
            {"sv", 35},
            {"sv-fi", 35},
            {"th", 36},
            {"tr", 37},
            {"uk", 38},
            {"vi", 39},
            {"zh-cn", 6},
            {"zh-hk", 6},
            {"zh-sg", 6},
            {"zh-tw", 6},
            {"zh-hans", 40},
            {"zh-hant", 41},
            {"", 42},
            // The edges: one letter is no code; "zh" is searched before cs
            // but after af; the mapping is case-sensitive.
            {"a", 42},
            {"cs-zh", 6},
            {"af-zh", 0},
            {"zh-Hans", 6},
            {"zh", 6},
            {"EN", 42},
            {"xx", 42},
        };
        for (const LanguageCase& c : cases)
            CHECK_EQUAL(c.language, systeminfo::ISOToSystemLanguage(core::string(c.code)));
    }

    TEST(NamesAndCultures_ForNamedLanguagesOnly)
    {
        struct Case
        {
            int language;
            const char* name;
            const char* culture;
        };
        const Case cases[] = {
            {0, "Afrikaans", "af"},
            {6, "Chinese", "zh"},
            {10, "English", "en"},
            {17, "Hebrew", "he"},
            {31, "SerboCroatian", "hr"},
            {39, "Vietnamese", "vi"},
            {40, "", ""},
            {41, "", ""},
            {42, "", ""},
            {-1, "", ""},
            {43, "", ""},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.name, systeminfo::GetSystemLanguageString(static_cast<SystemLanguage>(c.language)));
            CHECK_EQUAL(c.culture, systeminfo::GetSystemLanguageCulture(static_cast<SystemLanguage>(c.language)));
        }
        // Every culture code maps back to its language, except Serbo-Croatian,
        // whose culture is hr while the ISO mapping takes sr.
        for (int language = 0; language <= 39; ++language)
        {
            const core::string culture(systeminfo::GetSystemLanguageCulture(static_cast<SystemLanguage>(language)));
            CHECK_EQUAL(language == 31 ? 42 : language, systeminfo::ISOToSystemLanguage(culture));
        }
    }

    TEST(SystemLanguageFromLocale_ReadsTheLanguagePartWhole)
    {
        const LanguageCase cases[] = {
            {"de_AT.UTF-8", 15},
            {"en_US.UTF-8", 10},
            {"pt_BR", 28},
            {"pt-BR", 28},
            {"fr_CA@euro", 14},
            {"zh_CN.UTF-8", 6},
            {"zh_TW", 6},
            {"iw_IL", 17},
            {"he", 17},
            {"in_ID", 20},
            {"id", 20},
            {"hr_HR", 31},
            {"sr_RS@latin", 31},
            {"nb_NO.UTF-8", 26},
            {"nn_NO", 26},
            {"no", 26},
            {"EN_GB", 10},
            // Not a two-letter language part, or none of ours.
            {"C", 42},
            {"POSIX", 42},
            {"fil_PH", 42},
            {"ast_ES", 42},
            {"e", 42},
            {"", 42},
            {"xx_YY", 42},
        };
        for (const LanguageCase& c : cases)
            CHECK_EQUAL(c.language, systeminfo::SystemLanguageFromLocale(c.code));
        CHECK_EQUAL(42, systeminfo::SystemLanguageFromLocale(nullptr));
    }

    TEST(SystemLanguageFromLocaleEnvironment_FollowsTheCLibrarysOrder)
    {
        struct Case
        {
            const char* lcAll;
            const char* lcMessages;
            const char* lang;
            const char* language;
            int expected;
        };
        const Case cases[] = {
            {nullptr, nullptr, "de_DE.UTF-8", nullptr, 15},
            {"fr_FR", "it_IT", "de_DE", nullptr, 14},
            {"", "it_IT", "de_DE", nullptr, 21},
            {nullptr, "", "de_DE", "", 15},
            {nullptr, nullptr, "de_DE", "ja:en", 22},
            {nullptr, nullptr, "de_DE", "::sv:en", 35},
            // LANGUAGE is ignored under the C locale.
            {nullptr, nullptr, "C", "ja", 42},
            {"POSIX", nullptr, "de_DE", "ja", 42},
            {nullptr, nullptr, "C.UTF-8", nullptr, 42},
            {nullptr, nullptr, nullptr, "ja", 42},
            {nullptr, nullptr, nullptr, nullptr, 42},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected,
                        systeminfo::SystemLanguageFromLocaleEnvironment(c.lcAll, c.lcMessages, c.lang, c.language));
    }

    TEST(GetSystemLanguage_IsAskedOnce)
    {
        const SystemLanguage first = systeminfo::GetSystemLanguage();
        CHECK_EQUAL(first, systeminfo::GetSystemLanguage());
    }
}

UNIT_TEST_SUITE(SystemInfoStartupClock)
{
    TEST(Correction_ReturnsSmallStepsBack_AndFreezesOverBigOnes)
    {
        struct Step
        {
            double reading;
            double returned;
        };
        const Step steps[] = {
            {1.0, 1.0},  {2.0, 2.0},  {1.5, 1.5},  // half a second back: returned as it is
            {3.0, 3.0},  {-2.0, 3.0},              // five seconds back: the last value, and the offset grows by 5
            {-1.0, 4.0}, {0.0, 5.0},  {-0.5, 4.5}, // small steps after the correction still pass
        };
        StartupClockCorrection clock;
        for (const Step& step : steps)
        {
            const int64_t returned = clock.Advance(static_cast<int64_t>(step.reading * 1e9));
            CHECK_EQUAL(static_cast<int64_t>(step.returned * 1e9), returned);
        }
    }

    TEST(Correction_AStepBackOfExactlyTheLimitPasses)
    {
        StartupClockCorrection clock;
        CHECK_EQUAL(5000000000, clock.Advance(5000000000));
        CHECK_EQUAL(4000000000, clock.Advance(4000000000));
        CHECK_EQUAL(4000000000, clock.Advance(2999999999));
        CHECK_EQUAL(4000000001, clock.Advance(3000000000));
    }

    TEST(Correction_AReaderOvertakenAfterItsReading_AddsNoOffset)
    {
        // Another reader moves the last time two seconds on between this
        // reader's clock reading and its comparison: an overtaken reading,
        // not the clock going back.
        StartupClockCorrection clock;
        CHECK_EQUAL(1000000000, clock.Advance(1000000000));
        const int64_t overtaken = clock.AdvanceReading(
            [&clock]
            {
                clock.Advance(3000000000);
                return int64_t(1000000001);
            });
        CHECK_EQUAL(1000000001, overtaken);
        CHECK_EQUAL(3000000100, clock.Advance(3000000100));
    }

    TEST(Correction_OnOneThread_MeasuresFromTheExactLastTime)
    {
        // The shared last time stays behind by less than its grain; the
        // thread's own last time does not, so a step back of just over a
        // second after a move shorter than the grain is still caught.
        const int64_t kSecond = 1000000000;
        const int64_t halfGrain = StartupClockCorrection::kSharedLastTimeGrainNanoseconds / 2;
        StartupClockCorrection clock;
        CHECK_EQUAL(5 * kSecond, clock.Advance(5 * kSecond));
        CHECK_EQUAL(5 * kSecond + halfGrain, clock.Advance(5 * kSecond + halfGrain));
        CHECK_EQUAL(5 * kSecond + halfGrain, clock.Advance(4 * kSecond + halfGrain - 1));
    }

    TEST(Correction_AStepBackOnAnotherThread_IsMeasuredFromTheSharedLastTime)
    {
        struct Reader
        {
            static void* Read(void* data)
            {
                Reader& reader = *static_cast<Reader*>(data);
                reader.returned = reader.clock->Advance(reader.reading);
                return nullptr;
            }
            StartupClockCorrection* clock;
            int64_t reading;
            int64_t returned;
        };
        const int64_t kSecond = 1000000000;
        StartupClockCorrection clock;
        CHECK_EQUAL(5 * kSecond, clock.Advance(5 * kSecond));
        // Two seconds back on a thread that has no last time of its own:
        // the last value, as on the thread that moved the clock on.
        Reader reader = {&clock, 3 * kSecond, 0};
        Thread thread;
        CHECK(thread.Run(&Reader::Read, &reader));
        thread.WaitForExit();
        CHECK_EQUAL(5 * kSecond, reader.returned);
        CHECK_EQUAL(5 * kSecond + 1, clock.Advance(3 * kSecond + 1));
    }

    TEST(Clock_NeverGoesBack_AndStartedBeforeTheTests)
    {
        const double first = systeminfo::GetStartupClockTime();
        CHECK(first > 0.0);
        double last = first;
        for (int i = 0; i < 1000; ++i)
        {
            const double now = systeminfo::GetStartupClockTime();
            CHECK(now >= last);
            last = now;
        }
        // Boot came before the start.
        CHECK(GetTimeFromSystemBootToPlayerStartup() > 0.0);
    }

    TEST(Clock_ReadOnSeveralThreads_NeverGoesBackForAnyOfThem)
    {
        struct Reader
        {
            static void* Read(void* result)
            {
                bool& ordered = *static_cast<bool*>(result);
                double last = systeminfo::GetStartupClockTime();
                for (int i = 0; i < 20000; ++i)
                {
                    const double now = systeminfo::GetStartupClockTime();
                    ordered = ordered && now >= last;
                    last = now;
                }
                return nullptr;
            }
        };
        const int kReaders = 4;
        Thread threads[kReaders];
        bool ordered[kReaders] = {true, true, true, true};
        for (int i = 0; i < kReaders; ++i)
            CHECK(threads[i].Run(&Reader::Read, &ordered[i]));
        for (int i = 0; i < kReaders; ++i)
        {
            threads[i].WaitForExit();
            CHECK(ordered[i]);
        }
    }
}
