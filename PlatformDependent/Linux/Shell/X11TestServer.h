#pragma once

#include <cstdlib>

#include "Runtime/Logging/LogOutput.h"

// The X11 tests talk to an X server and open windows on it, full screen
// among them. The x11 ctest entries start a server of their own and set
// KAVEX_REQUIRE_X11: there the tests run, and one that cannot reach the
// server fails. Anywhere else (a desktop session, a machine without X) they
// leave the display alone: each says so and passes.
inline bool X11TestServerRequired(const char* suite, const char* test)
{
    if (getenv("KAVEX_REQUIRE_X11") != nullptr)
        return true;
    printf_console("%s test %s skipped: KAVEX_REQUIRE_X11 is not set (the x11 ctest entries set it beside an X "
                   "server of their own)\n",
                   suite, test);
    return false;
}
