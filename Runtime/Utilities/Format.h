#pragma once

#include <cstdarg>
#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

#if defined(__GNUC__)
#define KAVEX_FORMAT_ATTRIBUTE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KAVEX_FORMAT_ATTRIBUTE(fmt, args)
#endif

// printf-style formatting into a new kMemString string. The text is built in
// a 10,240-byte stack buffer; longer output is cut at 10,239 bytes.
core::string Format(const char* format, ...) KAVEX_FORMAT_ATTRIBUTE(1, 2);
core::string VFormat(const char* format, va_list args);

// vsnprintf into the caller's buffer; returns the length the whole output
// would have had.
int VFormatBuffer(char* buffer, int size, const char* format, va_list args);
int VFormatBuffer(char* buffer, int size, const char* format, ...) KAVEX_FORMAT_ATTRIBUTE(3, 4);

// The length the output would have, without its NUL; -1 on a C library error.
int VFormatLength(const char* format, va_list args);

// Formats with numbered placeholders {0} to {9}, each usable in any order and
// more than once; "{{" and "}}" stand for single braces. The arguments are up
// to ten NUL-terminated texts followed by a null pointer.
core::string FormatOrdered(const char* format, ...);

// A byte count with its unit: "Unknown", "n B", "x.x KB", "x.x MB" or
// "x.xx GB". The result is labelled kMemTempAlloc.
core::string FormatBytes(int64_t count);
