#include "Runtime/Utilities/Format.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/FormatString.h"

namespace
{
const size_t kFormatBufferSize = 10240;
const int kMaxOrderedArguments = 10;
const size_t kLargestStackBuffer = 1999;

struct OrderedArguments
{
    const char* texts[kMaxOrderedArguments];
    size_t lengths[kMaxOrderedArguments];
    int count;
    size_t outputSize;
};

// Appends n bytes at out[written] when writing; always counts them.
inline void Emit(char* out, size_t& written, const char* text, size_t n)
{
    if (out != nullptr)
        memcpy(out + written, text, n);
    written += n;
}

// Walks the format once, expanding placeholders. With a null output it only
// counts the bytes, without the NUL.
size_t ScanOrdered(const char* format, const OrderedArguments& args, char* out)
{
    size_t written = 0;
    const char* p = format;
    while (*p != '\0')
    {
        const char c = *p;
        if (c == '}')
        {
            Emit(out, written, p, 1);
            p += (p[1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            Emit(out, written, p, 1);
            ++p;
            continue;
        }
        if (p[1] == '{')
        {
            Emit(out, written, p, 1);
            p += 2;
            continue;
        }
        const char* close = strchr(p + 1, '}');
        if (p[1] >= '0' && p[1] <= '9')
        {
            const int index = p[1] - '0';
            if (index < args.count)
                Emit(out, written, args.texts[index], args.lengths[index]);
            else if (close != nullptr)
                Emit(out, written, p, static_cast<size_t>(close - p) + 1);
            else
            {
                // An unfilled placeholder that is never closed keeps its text
                // and gets the brace it lacks.
                Emit(out, written, p, strlen(p));
                Emit(out, written, "}", 1);
            }
        }
        // Anything else inside braces is dropped.
        if (close == nullptr)
            break;
        p = close + 1;
    }
    return written;
}
} // namespace

core::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    buffer[0] = '\0';
    vsnprintf(buffer, kFormatBufferSize, format, args);
    buffer[kFormatBufferSize - 1] = '\0';
    return core::string(buffer);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormat(format, args);
    va_end(args);
    return result;
}

int VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    return vsnprintf(buffer, static_cast<size_t>(size), format, args);
}

int VFormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VFormatBuffer(buffer, size, format, args);
    va_end(args);
    return result;
}

int VFormatLength(const char* format, va_list args)
{
    const int result = vsnprintf(nullptr, 0, format, args);
    return result <= -2 ? -1 : result;
}

core::string FormatOrdered(const char* format, ...)
{
    OrderedArguments args;
    args.count = 0;
    va_list list;
    va_start(list, format);
    while (args.count < kMaxOrderedArguments)
    {
        const char* text = va_arg(list, const char*);
        if (text == nullptr)
            break;
        args.texts[args.count] = text;
        args.lengths[args.count] = strlen(text);
        ++args.count;
    }
    va_end(list);

    if (args.count == 0)
        return core::string(format);

    args.outputSize = ScanOrdered(format, args, nullptr) + 1;
    char stackBuffer[kLargestStackBuffer];
    char* buffer = stackBuffer;
    if (args.outputSize > kLargestStackBuffer)
        buffer = static_cast<char*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, args.outputSize, 1));
    const size_t length = ScanOrdered(format, args, buffer);
    buffer[length] = '\0';
    core::string result(buffer, length);
    if (buffer != stackBuffer)
        KAVEX_FREE(kMemTempAlloc, buffer);
    return result;
}

core::string FormatBytes(int64_t count)
{
    if (count < 0)
        return core::string("Unknown");
    if (count < 512)
        return FormatString("%lld B", static_cast<long long>(count));
    if (count < 0x80000)
        return FormatString("%01.1f KB", static_cast<double>(count) * (1.0 / 1024.0));
    if (count < 0x20000000)
        return FormatString("%01.1f MB", static_cast<double>(count / 1024) * (1.0 / 1024.0));
    return FormatString("%01.2f GB", static_cast<double>(count / 1048576) * (1.0 / 1024.0));
}
