#include "PlatformDependent/Linux/DebuggerAttachLinux.h"

#include <unistd.h>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(DebuggerAttachLinux)
{
    PARAMETRIC_TEST_SOURCE(ParseTracerPid_ReadsTheStatusLine, (const char*, int))
    {
        testCase.WithValues("Name:\tKavexPlayer\nState:\tS\nTracerPid:\t0\nUid:\t0\n", 0);
        testCase.WithValues("Name:\tKavexPlayer\nTracerPid:\t4242\nUid:\t0\n", 4242);
        testCase.WithName("FirstLine").WithValues("TracerPid:\t7", 7);
        testCase.WithName("Missing").WithValues("Name:\tx\nState:\tS\n", 0);
        testCase.WithName("OnlyAtALineStart").WithValues("Name:\tTracerPid: 9\nTracerPid:\t0\n", 0);
        testCase.WithName("Empty").WithValues("", 0);
    }

    PARAMETRIC_TEST(ParseTracerPid_ReadsTheStatusLine, (const char* status, int expected))
    {
        CHECK_EQUAL(expected, DebuggerAttachLinux::ParseTracerPid(status));
    }

    // A pipe is no terminal: the wait returns at once instead of blocking
    // a player started by a script or a service.
    TEST(WaitForDebuggerOrEnter_WithoutATerminalNeverBlocks)
    {
        int ends[2];
        CHECK_EQUAL(0, pipe(ends));
        CHECK(!DebuggerAttachLinux::WaitForDebuggerOrEnter(ends[0], 100000));
        close(ends[0]);
        close(ends[1]);
        // Under the test runner nothing traces the player.
        CHECK(!DebuggerAttachLinux::IsTracerAttached());
    }
}
