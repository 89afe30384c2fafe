#include "Runtime/Utilities/RepeatingLogMessage.h"

#include <thread>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
const LogMessageFlags kWarning = kLogFlagScriptingWarning;
const LogMessageFlags kError = kLogFlagScriptingError;

struct RepeatingLogFixture
{
    RepeatingLogFixture() { ClearRepeatingLogMessageState(); }
    ~RepeatingLogFixture()
    {
        if (s_RepeatingLogMessages.IsNull())
            RuntimeStatic<RepeatingLogMessageSet>::StaticInitialize(&s_RepeatingLogMessages);
        ClearRepeatingLogMessageState();
    }

    // Each expected entry must be logged exactly once: a repeat is reported
    // as an unexpected message, a missing one as an unmet expectation.
    static void ExpectWarning(const char* text) { ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, text); }
    static void ExpectError(const char* text) { ExpectFailureTriggeredByTest(Testing::kExpectFailureError, text); }
};
} // namespace

UNIT_TEST_SUITE(RepeatingLogMessage)
{
    TEST(StartUp_CreatedTheSetAsItsOwnRoot)
    {
        CHECK(!s_RepeatingLogMessages.IsNull());
        CHECK_EQUAL("LogMessages", s_RepeatingLogMessages.GetAreaName());
        CHECK_EQUAL("", s_RepeatingLogMessages.GetObjectName());
        CHECK_EQUAL(kMemUtilityId, s_RepeatingLogMessages.GetMemoryLabel().identifier);
        CHECK_EQUAL(16u, s_RepeatingLogMessages.GetAlignment());
    }

    // Second call's text, flags and instance ID after a first call of
    // "repeat: first" as a warning for instance 0; whether it logs again.
    PARAMETRIC_TEST_SOURCE(SecondCall_LogsOnlyWhenAFieldDiffers, (const char*, int, int, bool))
    {
        testCase.WithName("Identical").WithValues("repeat: first", static_cast<int>(kWarning), 0, false);
        testCase.WithName("OtherFlags").WithValues("repeat: first", static_cast<int>(kError), 0, true);
        testCase.WithName("OtherInstance").WithValues("repeat: first", static_cast<int>(kWarning), 7, true);
        testCase.WithName("NegativeInstance").WithValues("repeat: first", static_cast<int>(kWarning), -1, true);
        testCase.WithName("OtherCase").WithValues("Repeat: First", static_cast<int>(kWarning), 0, true);
        testCase.WithName("Prefix").WithValues("repeat: firs", static_cast<int>(kWarning), 0, true);
        testCase.WithName("Longer").WithValues("repeat: first ", static_cast<int>(kWarning), 0, true);
    }

    PARAMETRIC_TEST(SecondCall_LogsOnlyWhenAFieldDiffers, (const char* text, int flags, int instanceID, bool logs))
    {
        RepeatingLogFixture fixture;
        RepeatingLogFixture::ExpectWarning("repeat: first");
        LogRepeatingStringWithFlags(core::string("repeat: first"), kWarning, 0);
        if (logs)
        {
            if (flags == static_cast<int>(kError))
                RepeatingLogFixture::ExpectError(text);
            else
                RepeatingLogFixture::ExpectWarning(text);
        }
        LogRepeatingStringWithFlags(core::string(text), static_cast<LogMessageFlags>(flags), instanceID);
        // The first message is still remembered whatever came second.
        LogRepeatingStringWithFlags(core::string("repeat: first"), kWarning, 0);
    }

    TEST_FIXTURE(RepeatingLogFixture, EmptyText_IsRememberedLikeAnyOther)
    {
        ExpectWarning("");
        LogRepeatingStringWithFlags(core::string(), kWarning, 0);
        LogRepeatingStringWithFlags(core::string(), kWarning, 0);
    }

    TEST_FIXTURE(RepeatingLogFixture, Clear_SuppressedMessageIsLoggedOnceMore)
    {
        ExpectWarning("repeat: cleared");
        LogRepeatingStringWithFlags(core::string("repeat: cleared"), kWarning, 3);
        LogRepeatingStringWithFlags(core::string("repeat: cleared"), kWarning, 3);
        ClearRepeatingLogMessageState();
        CHECK(s_RepeatingLogMessages->empty());
        ExpectWarning("repeat: cleared");
        LogRepeatingStringWithFlags(core::string("repeat: cleared"), kWarning, 3);
        LogRepeatingStringWithFlags(core::string("repeat: cleared"), kWarning, 3);
        CHECK_EQUAL(1u, s_RepeatingLogMessages->size());
    }

    TEST_FIXTURE(RepeatingLogFixture, WithoutSet_EveryCallLogs_AndNothingIsRemembered)
    {
        RuntimeStatic<RepeatingLogMessageSet>::StaticDestroy(&s_RepeatingLogMessages);
        CHECK(s_RepeatingLogMessages.IsNull());
        ClearRepeatingLogMessageState();
        ExpectWarning("repeat: absent");
        ExpectWarning("repeat: absent");
        LogRepeatingStringWithFlags(core::string("repeat: absent"), kWarning, 0);
        LogRepeatingStringWithFlags(core::string("repeat: absent"), kWarning, 0);

        RuntimeStatic<RepeatingLogMessageSet>::StaticInitialize(&s_RepeatingLogMessages);
        CHECK(s_RepeatingLogMessages->empty());
        ExpectWarning("repeat: absent");
        LogRepeatingStringWithFlags(core::string("repeat: absent"), kWarning, 0);
        LogRepeatingStringWithFlags(core::string("repeat: absent"), kWarning, 0);
    }

    TEST_FIXTURE(RepeatingLogFixture, RememberedText_KeepsCallersLabel)
    {
        ExpectWarning("repeat: a text long enough to live on the heap");
        core::string text("repeat: a text long enough to live on the heap", kMemTempAlloc);
        LogRepeatingStringWithFlags(text, kWarning, 0);
        CHECK_EQUAL(kMemTempAllocId, s_RepeatingLogMessages->begin()->message.get_memory_label().identifier);
    }

    TEST_FIXTURE(RepeatingLogFixture, ManyThreads_SameMessage_LoggedOnce)
    {
        ExpectWarning("repeat: threads");
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 200; ++i)
                {
                    LogRepeatingStringWithFlags(core::string("repeat: threads"), kWarning, 0);
                    if (i % 50 == 0)
                        LogRepeatingStringWithFlags(core::string("repeat: threads"), kWarning, 0);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        CHECK_EQUAL(1u, s_RepeatingLogMessages->size());
    }
}
