#include "Runtime/Misc/DebuggerAttach.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> gDebuggerNotices;

void RecordDebuggerNotice(const char* text)
{
    gDebuggerNotices.push_back(text);
}

// Records notices instead of showing them, with the environment variable
// and the once-per-process flags restored afterwards.
struct DebuggerAttachFixture
{
    DebuggerAttachFixture()
    {
        const char* value = getenv(DebuggerAttach::kEnvironmentVariable);
        wasSet = value != nullptr;
        if (wasSet)
            saved = value;
        previous = DebuggerAttach::SetNoticeFunction(RecordDebuggerNotice);
        DebuggerAttach::ResetAskedFlags();
        gDebuggerNotices.clear();
    }
    ~DebuggerAttachFixture()
    {
        if (wasSet)
            setenv(DebuggerAttach::kEnvironmentVariable, saved.c_str(), 1);
        else
            unsetenv(DebuggerAttach::kEnvironmentVariable);
        DebuggerAttach::SetNoticeFunction(previous);
        DebuggerAttach::ResetAskedFlags();
    }

    bool wasSet = false;
    std::string saved;
    DebuggerAttach::NoticeFunction previous = nullptr;
};
} // namespace

UNIT_TEST_SUITE(DebuggerAttach)
{
    TEST_FIXTURE(DebuggerAttachFixture, WithoutTheVariable_NothingIsShown_AndALaterStageStillAsks)
    {
        unsetenv(DebuggerAttach::kEnvironmentVariable);
        GiveDebuggerChanceToAttachIfRequired();
        GiveManagedDebuggerChanceToAttachIfRequired();
        CHECK_EQUAL(0u, gDebuggerNotices.size());

        // Not having asked, the flag is still clear.
        setenv(DebuggerAttach::kEnvironmentVariable, "1", 1);
        GiveDebuggerChanceToAttachIfRequired();
        CHECK_EQUAL(1u, gDebuggerNotices.size());
    }

    TEST_FIXTURE(DebuggerAttachFixture, WithAnEmptyValue_EachNoticeIsShownOnce)
    {
        setenv(DebuggerAttach::kEnvironmentVariable, "", 1);
        // The engine start and the scripting host both ask for the native one.
        GiveDebuggerChanceToAttachIfRequired();
        GiveDebuggerChanceToAttachIfRequired();
        GiveManagedDebuggerChanceToAttachIfRequired();
        GiveManagedDebuggerChanceToAttachIfRequired();
        CHECK_EQUAL(2u, gDebuggerNotices.size());
        if (gDebuggerNotices.size() == 2)
        {
            CHECK_EQUAL("You can attach a native debugger now if you want", gDebuggerNotices[0]);
            CHECK_EQUAL("You can attach a managed debugger now if you want", gDebuggerNotices[1]);
        }
    }
}
