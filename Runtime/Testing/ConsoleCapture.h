#pragma once

#include <string>

#include "Runtime/Logging/LogOutput.h"

namespace Testing
{
// Collects the console lines (printf_console) printed while it lives, in
// place of printing them; every other log entry goes on to the handler that
// was installed before, so the test's log checks still see errors and
// warnings. One at a time; the previous handler is put back at the end.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything captured so far, lines joined as printed.
    const std::string& Text() const;
    void Clear();

private:
    LogEntryHandler m_PreviousHandler;
};
} // namespace Testing
