#include "Runtime/Logging/LogOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/OpenWithDefaultApp.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

static FILE* gConsoleFile = nullptr;
static char* s_ConsolePath = nullptr;
static int gStdoutFd = -1;
static fpos_t gStdOutPosition;
static const char* const kStdoutLogfile = "-";
static LogEntryHandler gCurrentLogEntryHandler = nullptr;
static std::vector<LogEntryHandler>* gCleanLogEntryHandlers = nullptr;
static FILE* gCleanedLogFile = nullptr;
static UsePlayerLogQuery gUsePlayerLogQuery = nullptr;
static bool gOpeningConsole = false;

void printf_consolev(LogType type, const char* format, va_list args)
{
    if (gCurrentLogEntryHandler != nullptr)
    {
        va_list handlerArgs;
        va_copy(handlerArgs, args);
        bool goOn = gCurrentLogEntryHandler(type, format, handlerArgs);
        va_end(handlerArgs);
        if (!goOn)
            return;
    }

    FILE* stream = gConsoleFile != nullptr ? gConsoleFile : OpenConsole();
    if (stream == nullptr)
        return;

    va_list writeArgs;
    va_copy(writeArgs, args);
    vfprintf(stream, format, writeArgs);
    va_end(writeArgs);
    fflush(stream);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(kLogTypeConsole, format, args);
    va_end(args);
}

void printf_console_log(const char* format, va_list args)
{
    printf_consolev(kLogTypeLog, format, args);
}

#define DEFINE_CONSOLE_WRITE(Name, Type)     \
    void Name(const char* format, ...)       \
    {                                        \
        va_list args;                        \
        va_start(args, format);              \
        printf_consolev(Type, format, args); \
        va_end(args);                        \
    }

DEFINE_CONSOLE_WRITE(InternalLogConsole, kLogTypeLog)
DEFINE_CONSOLE_WRITE(InternalWarningConsole, kLogTypeWarning)
DEFINE_CONSOLE_WRITE(InternalAssertConsole, kLogTypeAssert)
DEFINE_CONSOLE_WRITE(InternalErrorConsole, kLogTypeError)

void SetLogEntryHandler(LogEntryHandler handler)
{
    gCurrentLogEntryHandler = handler;
}

LogEntryHandler GetLogEntryHandler()
{
    return gCurrentLogEntryHandler;
}

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    if (gCleanLogEntryHandlers == nullptr)
        gCleanLogEntryHandlers = new std::vector<LogEntryHandler>();
    gCleanLogEntryHandlers->push_back(handler);
}

void RemoveCleanLogEntryHandler(LogEntryHandler handler)
{
    if (gCleanLogEntryHandlers == nullptr)
        return;
    std::vector<LogEntryHandler>& handlers = *gCleanLogEntryHandlers;
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

void CleanLogHandler(LogType type, const char* format, ...)
{
    if (gCleanLogEntryHandlers == nullptr)
        return;
    va_list args;
    va_start(args, format);
    for (LogEntryHandler handler : *gCleanLogEntryHandlers)
    {
        va_list copy;
        va_copy(copy, args);
        handler(type, format, copy);
        va_end(copy);
    }
    va_end(args);
}

void ReleaseLogHandlers()
{
    delete gCleanLogEntryHandlers;
    gCleanLogEntryHandlers = nullptr;
    ClearConsoleLogPath();
}

void InitializeCleanedLogFile(FILE* file)
{
    // An unopenable cleaned log file (its opener reports it) leaves the
    // handler out altogether rather than writing through a null stream.
    if (file == nullptr)
        return;
    gCleanedLogFile = file;
    AddCleanLogEntryHandler(DefaultCleanLogHandlerv);
}

bool DefaultCleanLogHandlerv(LogType, const char* format, va_list args)
{
    if (gCleanedLogFile == nullptr)
        return true;
    vfprintf(gCleanedLogFile, format, args);
    fflush(gCleanedLogFile);
    return true;
}

void SetUsePlayerLogQuery(UsePlayerLogQuery query)
{
    gUsePlayerLogQuery = query;
}

static void SaveStdout()
{
    fflush(stdout);
    fgetpos(stdout, &gStdOutPosition);
    if (gStdoutFd == -1)
        gStdoutFd = dup(fileno(stdout));
}

static void RedirectStandardStreams(FILE* file, const char* path)
{
    const int fd = fileno(file);
    fflush(stdout);
    fflush(stderr);
    if (dup2(fd, fileno(stdout)) < 0)
        fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
    if (dup2(fd, fileno(stderr)) < 0)
        fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
}

FILE* OpenConsole()
{
    if (gConsoleFile != nullptr)
        return gConsoleFile;
    // Creating the log folder may log; those lines go to standard output
    // instead of opening the console again.
    if (gOpeningConsole)
        return stdout;

    // Until the player settings exist the console stays undecided and lines
    // go to standard output.
    bool usePlayerLog = false;
    if (gUsePlayerLogQuery == nullptr || !gUsePlayerLogQuery(&usePlayerLog))
        return stdout;
    if (!usePlayerLog)
    {
        gConsoleFile = stdout;
        return gConsoleFile;
    }

    gOpeningConsole = true;
    core::string path;
    const core::string home = GetStringFromEnv("HOME");
    if (!home.empty())
    {
        const core::string folder = AppendPathName(home, "Library/Logs/Kavex");
        CreateDirectoryRecursive(folder);
        const core::string custom = GetCustomLogFile();
        path = !custom.empty() ? custom : AppendPathName(folder, "Player.log");
    }
    SetConsoleLogPath(path);
    FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "w+");
    SaveStdout();
    if (file != nullptr)
    {
        RedirectStandardStreams(file, path.c_str());
        gConsoleFile = file;
    }
    else
    {
        // Reported once: the console is decided for standard output, so no
        // line is dropped and the open is not retried for every line.
        fprintf(stderr, "Failed to open the player log '%s'; logging to standard output.\n", path.c_str());
        fflush(stderr);
        gConsoleFile = stdout;
    }
    gOpeningConsole = false;
    return gConsoleFile;
}

void LogOutputToSpecificFile(const char* path)
{
    SaveStdout();
    if (path != nullptr && path[0] != '\0' && strcmp(path, kStdoutLogfile) != 0)
    {
        gConsoleFile = fopen(path, "w");
        if (gConsoleFile != nullptr)
            RedirectStandardStreams(gConsoleFile, path);
        else
        {
            // The console stays undecided, so lines still reach standard
            // output until the player settings decide it.
            fprintf(stderr, "Failed to open the log file '%s'; logging to standard output.\n", path);
            fflush(stderr);
        }
    }
    else
    {
        gConsoleFile = stdout;
    }
}

void ResetStdout()
{
    if (gStdoutFd == -1)
        return; // nothing was saved: standard output stays where it is
    fflush(stdout);
    dup2(gStdoutFd, fileno(stdout));
    close(gStdoutFd);
    clearerr(stdout);
    fsetpos(stdout, &gStdOutPosition);
    gStdoutFd = -1;
}

void print_realstdout(const char* text, int length)
{
    if (gStdoutFd == -1)
    {
        fwrite(text, 1, length, stdout);
        fflush(stdout);
        return;
    }
    while (length > 0)
    {
        ssize_t written = write(gStdoutFd, text, length);
        if (written <= 0)
            break;
        text += written;
        length -= static_cast<int>(written);
    }
}

bool IsConsoleRedirectedFromStdout()
{
    return gConsoleFile != nullptr && gConsoleFile != stdout && gStdoutFd != -1;
}

core::string GetConsoleLogPath()
{
    return core::string(s_ConsolePath != nullptr ? s_ConsolePath : "");
}

void SetConsoleLogPath(const char* path)
{
    ClearConsoleLogPath();
    if (path != nullptr)
        s_ConsolePath = strdup(path);
}

void SetConsoleLogPath(const core::string& path)
{
    SetConsoleLogPath(path.c_str());
}

void ClearConsoleLogPath()
{
    free(s_ConsolePath);
    s_ConsolePath = nullptr;
}

bool IsConsoleLogPathSet()
{
    return s_ConsolePath != nullptr;
}

core::string GetStringFromEnv(const char* name)
{
    const char* value = getenv(name);
    return core::string(value != nullptr ? value : "");
}

core::string GetCustomLogFile()
{
    return GetStringFromEnv("KAVEX_LOG_FILE");
}

core::string GetCleanedLogFile()
{
    return GetStringFromEnv("KAVEX_CLEANED_LOG_FILE");
}

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    const int limit = maxLineLength == -1 ? 1023 : maxLineLength;
    if (text == nullptr || limit <= 0)
        return;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    core::string piece;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && *end != '\n' && *end != '\r' && end - p < limit)
            ++end;
        piece.assign(p, end - p);
        printf_console("%s\n", piece.c_str());
        p = end;
        if (*p == '\r' || *p == '\n')
            while (*p == '\r' || *p == '\n')
                ++p;
    }
}

void DumpCallstackConsole(const char* prefix, const char* file, int line)
{
    printf_console("%s%s:%d\n", prefix != nullptr ? prefix : "", file != nullptr ? file : "", line);
    void* frames[100];
    const int count = backtrace(frames, 100);
    // The first frame is this function.
    core::string text(kMemTempAlloc);
    StringifyPosixBacktrace(frames, count, 1, text);
    int number = 0;
    size_t start = 0;
    while (start < text.length())
    {
        size_t end = text.find('\n', start);
        if (end == core::string::npos)
            end = text.length();
        const core::string frame(text.c_str() + start, end - start, kMemTempAlloc);
        printf_console(" #%02d %s\n", number++, frame.c_str());
        start = end + 1;
    }
}

void DeveloperConsole_OpenConsoleFile()
{
    OpenWithDefaultApp(GetConsoleLogPath());
}
