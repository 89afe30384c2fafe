#include "Runtime/Mono/Posix/MonoCrashHandler.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Scripting/MonoFunctions.h"

namespace
{
const int kCrashBacktraceCapacity = 256;

// vsnprintf into a stack buffer is safe for the integer, pointer and string
// conversions used here (glibc does not allocate for them).
void CrashPrint(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    size_t remaining = static_cast<size_t>(length) < sizeof(line) ? static_cast<size_t>(length) : sizeof(line) - 1;
    const char* cursor = line;
    while (remaining > 0)
    {
        const ssize_t written = write(STDOUT_FILENO, cursor, remaining);
        if (written <= 0)
            return;
        cursor += written;
        remaining -= static_cast<size_t>(written);
    }
}

const char* CrashSignalName(int signal)
{
    switch (signal)
    {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "unknown signal";
    }
}
} // namespace

void PrintStackTraceOSX(void* context)
{
    void* frames[kCrashBacktraceCapacity];
    memset(frames, 0, sizeof(frames));
    int count = 0;
    if (mono_kavex_backtrace_from_context != nullptr)
        count = mono_kavex_backtrace_from_context(context, frames, kCrashBacktraceCapacity);
    if (count < 0)
        count = 0;
    CrashPrint("Obtained %zu stack frames.\n", static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Dl_info info;
        const char* name = nullptr;
        if (dladdr(frames[i], &info) != 0 && info.dli_sname != nullptr)
            name = info.dli_sname;
        // JIT-compiled code lies in no loaded object; the runtime's answer
        // is the one call here that may allocate, made only for such frames.
        char* managed = nullptr;
        if (name == nullptr && mono_pmip != nullptr)
            managed = mono_pmip(frames[i]);
        if (managed != nullptr)
            name = managed;
        CrashPrint("#%-3d%016p in %s\n", i, frames[i], name != nullptr ? name : "(Unknown)");
    }
}

void HandleSignal(int signal, siginfo_t*, void* context)
{
    CrashPrint("Receiving unhandled NULL exception\n");
    CrashPrint("Signal %d (%s)\n", signal, CrashSignalName(signal));
    PrintStackTraceOSX(context);
    abort();
}
