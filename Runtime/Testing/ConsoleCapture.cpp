#include "Runtime/Testing/ConsoleCapture.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Logging/Assertions.h"

namespace Testing
{
namespace
{
std::string s_CapturedConsole;
LogEntryHandler s_HandlerBeforeCapture = nullptr;
bool s_CaptureActive = false;

bool CaptureConsoleEntry(LogType type, const char* format, va_list args)
{
    if (type != kLogTypeConsole)
        return s_HandlerBeforeCapture == nullptr || s_HandlerBeforeCapture(type, format, args);
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_CapturedConsole += buffer;
    return false;
}
} // namespace

ConsoleCapture::ConsoleCapture() : m_PreviousHandler(GetLogEntryHandler())
{
    AssertMsg(!s_CaptureActive, "one console capture at a time");
    s_CaptureActive = true;
    s_HandlerBeforeCapture = m_PreviousHandler;
    s_CapturedConsole.clear();
    SetLogEntryHandler(CaptureConsoleEntry);
}

ConsoleCapture::~ConsoleCapture()
{
    SetLogEntryHandler(m_PreviousHandler);
    s_HandlerBeforeCapture = nullptr;
    s_CaptureActive = false;
}

const std::string& ConsoleCapture::Text() const
{
    return s_CapturedConsole;
}

void ConsoleCapture::Clear()
{
    s_CapturedConsole.clear();
}
} // namespace Testing
