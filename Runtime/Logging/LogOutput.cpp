#include "Runtime/Logging/LogOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#include "Runtime/Misc/OpenWithDefaultApp.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogCallbackTable.h"
#include "Runtime/Logging/PlayerLogLocation.h"

namespace
{
// Where console lines go and what was saved to undo it. Every field is
// read and written under GetLogStateMutex(); zero-initialised, so that a
// line logged during static initialisation finds an undecided console.
struct ConsoleState
{
    FILE* consoleFile; // null while undecided
    char* consolePath; // C library copy (strdup), null when unset
    bool stdoutSaved;  // savedStdoutFd and stdoutPosition are valid
    int savedStdoutFd;
    fpos_t stdoutPosition;
    bool stderrSaved; // savedStderrFd is the standard error from before the console file took it
    int savedStderrFd;
    // The console file's path, for the report of a failed write ("" for
    // standard output).
    char consoleFileName[4096];
    // A refusal of standard output is reported once, until a write to it
    // succeeds again.
    bool stdoutWriteFailureReported;
    FILE* cleanedLogFile;
};
ConsoleState s_Console;

const char* const kStdoutLogfile = "-";
const char* const kCustomLogFileVariable = "KAVEX_LOG_FILE";
const size_t kMaxLogPathLength = 4096;

LogCallbackTable<LogEntryHandler, 4> s_LogEntryHandler; // at most one registered
LogCallbackTable<LogEntryHandler, 32> s_CleanLogEntryHandlers;
LogCallbackTable<UsePlayerLogQuery, 4> s_UsePlayerLogQuery; // at most one registered
LogCallbackTable<ConsoleReaderGoneHandler, 4> s_ConsoleReaderGone; // at most one registered

// True while this thread decides the console: lines it logs meanwhile go
// to standard output instead of deciding it again.
thread_local bool t_OpeningConsole = false;

FILE* DecidedConsoleStream()
{
    Mutex::AutoLock lock(GetLogStateMutex());
    return s_Console.consoleFile;
}

void SaveStdoutLocked()
{
    fflush(stdout);
    fgetpos(stdout, &s_Console.stdoutPosition);
    if (!s_Console.stdoutSaved)
    {
        s_Console.savedStdoutFd = dup(fileno(stdout));
        s_Console.stdoutSaved = s_Console.savedStdoutFd != -1;
    }
}

void SetConsoleFileNameLocked(const char* path)
{
    snprintf(s_Console.consoleFileName, sizeof(s_Console.consoleFileName), "%s", path);
}

void RedirectStandardStreamsLocked(FILE* file, const char* path)
{
    const int fd = fileno(file);
    fflush(stdout);
    fflush(stderr);
    // Kept, so that a write the file refuses can still be reported where
    // the user sees it.
    if (!s_Console.stderrSaved)
    {
        s_Console.savedStderrFd = dup(fileno(stderr));
        s_Console.stderrSaved = s_Console.savedStderrFd != -1;
    }
    SetConsoleFileNameLocked(path);
    if (dup2(fd, fileno(stdout)) < 0)
        fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
    if (dup2(fd, fileno(stderr)) < 0)
        fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
}

void SetConsoleLogPathLocked(const char* path)
{
    free(s_Console.consolePath);
    s_Console.consolePath = path != nullptr ? strdup(path) : nullptr;
}

// Asks the player settings and, for the player log, composes the path and
// opens it. Only the first thread to finish decides; the others take its
// decision, so the log file is opened once.
FILE* DecideConsole()
{
    // Until the player settings exist the console stays undecided and lines
    // go to standard output.
    bool known = false;
    bool usePlayerLog = false;
    s_UsePlayerLogQuery.ForEach([&](UsePlayerLogQuery query) { known = query(&usePlayerLog); });
    if (!known)
        return stdout;

    // Composed and its folder created before the lock; KAVEX_LOG_FILE takes
    // the log's place only where a player log exists at all.
    char playerLog[kMaxLogPathLength] = "";
    const char* path = "";
    if (usePlayerLog && PreparePlayerLogPath(playerLog, sizeof(playerLog)))
    {
        const char* custom = getenv(kCustomLogFileVariable);
        path = custom != nullptr && custom[0] != '\0' ? custom : playerLog;
    }

    Mutex::AutoLock lock(GetLogStateMutex());
    if (s_Console.consoleFile != nullptr)
        return s_Console.consoleFile;
    if (!usePlayerLog)
    {
        s_Console.consoleFile = stdout;
        return s_Console.consoleFile;
    }
    SetConsoleLogPathLocked(path);
    FILE* file = path[0] == '\0' ? nullptr : fopen(path, "w+");
    const char* openError = path[0] == '\0' ? "no HOME or XDG_CONFIG_HOME to hold it" : strerror(errno);
    SaveStdoutLocked();
    if (file != nullptr)
    {
        RedirectStandardStreamsLocked(file, path);
        s_Console.consoleFile = file;
    }
    else
    {
        // Reported once: the console is decided for standard output, so no
        // line is dropped and the open is not retried for every line.
        fprintf(stderr, "Failed to open the player log '%s' (%s); logging to standard output.\n", path, openError);
        fflush(stderr);
        s_Console.consoleFile = stdout;
    }
    return s_Console.consoleFile;
}
// A console line that the stream refused, with the errno of the refusal.
// A file is given up once: standard output and standard error go back to
// where they were before it took them, the refusal is reported there, and
// the line and those after it go to standard output. Refusals of standard
// output itself are reported once in a row. Returns true when the refusal says that
// standard output's reader is gone (EPIPE), the first time.
bool HandleConsoleWriteFailureLocked(FILE* stream, int error, const char* format, va_list args)
{
    clearerr(stream);
    if (stream != stdout)
    {
        if (s_Console.stdoutSaved)
            dup2(s_Console.savedStdoutFd, fileno(stdout));
        if (s_Console.stderrSaved)
        {
            dup2(s_Console.savedStderrFd, fileno(stderr));
            close(s_Console.savedStderrFd);
            s_Console.stderrSaved = false;
        }
        clearerr(stdout);
        clearerr(stderr);
        if (s_Console.consoleFile == stream)
            s_Console.consoleFile = stdout;
        fclose(stream);
        fprintf(stderr, "Failed to write the log file '%s' (%s); logging to standard output.\n",
                s_Console.consoleFileName, strerror(error));
        fflush(stderr);
        SetConsoleFileNameLocked("");
        va_list again;
        va_copy(again, args);
        vfprintf(stdout, format, again);
        va_end(again);
        if (fflush(stdout) == 0 && !ferror(stdout))
            return false;
        error = errno != 0 ? errno : EIO;
        clearerr(stdout);
    }
    if (s_Console.stdoutWriteFailureReported)
        return false;
    s_Console.stdoutWriteFailureReported = true;
    fprintf(stderr, "Failed to write the log to standard output (%s).\n", strerror(error));
    fflush(stderr);
    return error == EPIPE;
}
} // namespace

void printf_consolev(LogType type, const char* format, va_list args)
{
    bool goOn = true;
    s_LogEntryHandler.ForEach(
        [&](LogEntryHandler handler)
        {
            va_list handlerArgs;
            va_copy(handlerArgs, args);
            goOn = handler(type, format, handlerArgs);
            va_end(handlerArgs);
        });
    if (!goOn)
        return;

    FILE* stream = DecidedConsoleStream();
    if (stream == nullptr)
        stream = OpenConsole();
    if (stream == nullptr)
        return;

    // The write is the C library's alone, so it may run under the lock,
    // which keeps the stream from changing under it.
    bool readerGone = false;
    {
        Mutex::AutoLock lock(GetLogStateMutex());
        if (s_Console.consoleFile != nullptr)
            stream = s_Console.consoleFile;
        va_list writeArgs;
        va_copy(writeArgs, args);
        errno = 0;
        int error = vfprintf(stream, format, writeArgs) < 0 ? errno : 0;
        va_end(writeArgs);
        if (fflush(stream) != 0 && error == 0)
            error = errno;
        if (error != 0 || ferror(stream))
            readerGone = HandleConsoleWriteFailureLocked(stream, error != 0 ? error : EIO, format, args);
        else if (stream == stdout)
            s_Console.stdoutWriteFailureReported = false; // a refusal after this one is news again
    }
    // Outside the lock: the handler may log (that line fails quietly).
    if (readerGone)
        s_ConsoleReaderGone.ForEach([](ConsoleReaderGoneHandler handler) { handler(); });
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
    s_LogEntryHandler.Replace(handler);
}

LogEntryHandler GetLogEntryHandler()
{
    return s_LogEntryHandler.GetFirst();
}

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    if (handler != nullptr && !s_CleanLogEntryHandlers.Add(handler))
    {
        // Not through the log: a clean log handler could be the one to see it.
        fprintf(stderr, "Too many clean log entry handlers; one was not added.\n");
        fflush(stderr);
    }
}

void RemoveCleanLogEntryHandler(LogEntryHandler handler)
{
    s_CleanLogEntryHandlers.Remove(handler);
}

void CleanLogHandler(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    s_CleanLogEntryHandlers.ForEach(
        [&](LogEntryHandler handler)
        {
            va_list copy;
            va_copy(copy, args);
            handler(type, format, copy);
            va_end(copy);
        });
    va_end(args);
}

void ReleaseLogHandlers()
{
    s_CleanLogEntryHandlers.RemoveAll();
    ClearConsoleLogPath();
}

void InitializeCleanedLogFile(FILE* file)
{
    // An unopenable cleaned log file (its opener reports it) leaves the
    // handler out altogether rather than writing through a null stream.
    if (file == nullptr)
        return;
    {
        Mutex::AutoLock lock(GetLogStateMutex());
        s_Console.cleanedLogFile = file;
    }
    AddCleanLogEntryHandler(DefaultCleanLogHandlerv);
}

bool DefaultCleanLogHandlerv(LogType, const char* format, va_list args)
{
    Mutex::AutoLock lock(GetLogStateMutex());
    if (s_Console.cleanedLogFile == nullptr)
        return true;
    vfprintf(s_Console.cleanedLogFile, format, args);
    fflush(s_Console.cleanedLogFile);
    return true;
}

void SetUsePlayerLogQuery(UsePlayerLogQuery query)
{
    s_UsePlayerLogQuery.Replace(query);
}

void SetConsoleReaderGoneHandler(ConsoleReaderGoneHandler handler)
{
    s_ConsoleReaderGone.Replace(handler);
}

FILE* OpenConsole()
{
    if (FILE* decided = DecidedConsoleStream())
        return decided;
    if (t_OpeningConsole)
        return stdout;
    t_OpeningConsole = true;
    FILE* stream = DecideConsole();
    t_OpeningConsole = false;
    return stream;
}

void LogOutputToSpecificFile(const char* path)
{
    Mutex::AutoLock lock(GetLogStateMutex());
    SaveStdoutLocked();
    if (path != nullptr && path[0] != '\0' && strcmp(path, kStdoutLogfile) != 0)
    {
        s_Console.consoleFile = fopen(path, "w");
        const int openError = errno;
        if (s_Console.consoleFile != nullptr)
            RedirectStandardStreamsLocked(s_Console.consoleFile, path);
        else
        {
            // The console stays undecided, so lines still reach standard
            // output until the player settings decide it.
            fprintf(stderr, "Failed to open the log file '%s' (%s); logging to standard output.\n", path,
                    strerror(openError));
            fflush(stderr);
        }
    }
    else
    {
        s_Console.consoleFile = stdout;
    }
}

void ResetStdout()
{
    Mutex::AutoLock lock(GetLogStateMutex());
    if (!s_Console.stdoutSaved)
        return; // nothing was saved: standard output stays where it is
    fflush(stdout);
    dup2(s_Console.savedStdoutFd, fileno(stdout));
    close(s_Console.savedStdoutFd);
    clearerr(stdout);
    fsetpos(stdout, &s_Console.stdoutPosition);
    s_Console.stdoutSaved = false;
}

void print_realstdout(const char* text, int length)
{
    Mutex::AutoLock lock(GetLogStateMutex());
    if (!s_Console.stdoutSaved)
    {
        fwrite(text, 1, length, stdout);
        fflush(stdout);
        return;
    }
    while (length > 0)
    {
        ssize_t written = write(s_Console.savedStdoutFd, text, length);
        if (written <= 0)
            break;
        text += written;
        length -= static_cast<int>(written);
    }
}

bool IsConsoleRedirectedFromStdout()
{
    Mutex::AutoLock lock(GetLogStateMutex());
    return s_Console.consoleFile != nullptr && s_Console.consoleFile != stdout && s_Console.stdoutSaved;
}

core::string GetConsoleLogPath()
{
    // Copied by the C library under the lock; the engine string is built
    // after it.
    char* copy = nullptr;
    {
        Mutex::AutoLock lock(GetLogStateMutex());
        if (s_Console.consolePath != nullptr)
            copy = strdup(s_Console.consolePath);
    }
    core::string path(copy != nullptr ? copy : "");
    free(copy);
    return path;
}

void SetConsoleLogPath(const char* path)
{
    Mutex::AutoLock lock(GetLogStateMutex());
    SetConsoleLogPathLocked(path);
}

void SetConsoleLogPath(const core::string& path)
{
    SetConsoleLogPath(path.c_str());
}

void ClearConsoleLogPath()
{
    SetConsoleLogPath(static_cast<const char*>(nullptr));
}

bool IsConsoleLogPathSet()
{
    Mutex::AutoLock lock(GetLogStateMutex());
    return s_Console.consolePath != nullptr;
}

core::string GetStringFromEnv(const char* name)
{
    const char* value = getenv(name);
    return core::string(value != nullptr ? value : "");
}

core::string GetCustomLogFile()
{
    return GetStringFromEnv(kCustomLogFileVariable);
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
