#pragma once

// Checks of what a comment says a caller must ensure (preconditions) and of
// invariants. A failed check logs an assert entry (kLogFlagAssert) with the
// file and line of the check and carries on; it never stops the program.
//
// Compiled in when ENABLE_ASSERTIONS is 1 (the sanitizer builds define it),
// compiled out otherwise: the expression and the message's arguments are
// then not evaluated, though the expression is still type-checked.
//
//   Assert(index < size);
//   AssertMsg(fence.IsValid(), "The fence of a sync must not be empty");
//   AssertFormatMsg(count <= kMax, "%d entries, at most %d", count, kMax);
//
// This header includes nothing, so that any header of the engine, however
// low, can check its preconditions.

#ifndef ENABLE_ASSERTIONS
#define ENABLE_ASSERTIONS 0
#endif

// Log one failed assertion: the message (or the formatted text, cut to
// 1023 bytes) as an assert entry of the file and line.
void LogAssertionFailure(const char* message, const char* file, int line);
void LogAssertionFailureFormat(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Both forms are always defined, so that tests see each in any build.
#define KAVEX_ASSERTION_CHECKED(expression, message)            \
    do                                                          \
    {                                                           \
        if (!(expression))                                      \
            LogAssertionFailure((message), __FILE__, __LINE__); \
    } while (0)
#define KAVEX_ASSERTION_FORMAT_CHECKED(expression, ...)                 \
    do                                                                  \
    {                                                                   \
        if (!(expression))                                              \
            LogAssertionFailureFormat(__FILE__, __LINE__, __VA_ARGS__); \
    } while (0)
#define KAVEX_ASSERTION_COMPILED_OUT(expression) \
    do                                           \
    {                                            \
        (void)sizeof(!(expression));             \
    } while (0)

#if ENABLE_ASSERTIONS
#define Assert(expression) KAVEX_ASSERTION_CHECKED(expression, #expression)
#define AssertMsg(expression, message) KAVEX_ASSERTION_CHECKED(expression, message)
#define AssertFormatMsg(expression, ...) KAVEX_ASSERTION_FORMAT_CHECKED(expression, __VA_ARGS__)
#else
#define Assert(expression) KAVEX_ASSERTION_COMPILED_OUT(expression)
#define AssertMsg(expression, message) KAVEX_ASSERTION_COMPILED_OUT(expression)
#define AssertFormatMsg(expression, ...) KAVEX_ASSERTION_COMPILED_OUT(expression)
#endif
