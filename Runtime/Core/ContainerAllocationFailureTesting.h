#pragma once

// For tests of containers whose growth fails: the failure ends the process,
// so the growth runs in a child process while the test watches how it ends.

#include <string>

struct FatalFailureOutcome
{
    bool aborted;              // the child ended by abort() (not by the alarm of a hung child)
    bool returned;             // the body returned, so the failure went unnoticed
    std::string fatalMessages; // the messages the child logged as fatal
};

// Runs body in a child process with its standard output and error
// discarded, and reports how the child ended and what it logged as fatal. A
// child that hangs is ended after 20 seconds. When the child cannot be
// started, every field is false or empty.
FatalFailureOutcome RunInChildExpectingFatalFailure(void (*body)());
