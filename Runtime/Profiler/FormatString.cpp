#include "Runtime/Profiler/FormatString.h"

#include <cstdio>

#include "Runtime/Core/Containers/String.h"

core::string FormatString(const char* format, ...)
{
    char buffer[10240];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';
    return core::string(buffer, kMemTempAlloc);
}
