#pragma once

// Token concatenation after macro expansion of every argument, for one to
// eight tokens: PP_CONCAT(a, b, c) is the token abc.
#define PP_CONCAT_PASTE(a, b) a##b
#define PP_CONCAT_JOIN(a, b) PP_CONCAT_PASTE(a, b)

#define PP_CONCAT_1(a) a
#define PP_CONCAT_2(a, b) PP_CONCAT_JOIN(a, b)
#define PP_CONCAT_3(a, b, c) PP_CONCAT_JOIN(PP_CONCAT_2(a, b), c)
#define PP_CONCAT_4(a, b, c, d) PP_CONCAT_JOIN(PP_CONCAT_3(a, b, c), d)
#define PP_CONCAT_5(a, b, c, d, e) PP_CONCAT_JOIN(PP_CONCAT_4(a, b, c, d), e)
#define PP_CONCAT_6(a, b, c, d, e, f) PP_CONCAT_JOIN(PP_CONCAT_5(a, b, c, d, e), f)
#define PP_CONCAT_7(a, b, c, d, e, f, g) PP_CONCAT_JOIN(PP_CONCAT_6(a, b, c, d, e, f), g)
#define PP_CONCAT_8(a, b, c, d, e, f, g, h) PP_CONCAT_JOIN(PP_CONCAT_7(a, b, c, d, e, f, g), h)

#define PP_CONCAT_ARG_COUNT_PICK(_1, _2, _3, _4, _5, _6, _7, _8, count, ...) count
#define PP_CONCAT_ARG_COUNT(...) PP_CONCAT_ARG_COUNT_PICK(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define PP_CONCAT_SELECT(count) PP_CONCAT_PASTE(PP_CONCAT_, count)
#define PP_CONCAT_DISPATCH(count) PP_CONCAT_SELECT(count)

#define PP_CONCAT(...) PP_CONCAT_DISPATCH(PP_CONCAT_ARG_COUNT(__VA_ARGS__))(__VA_ARGS__)

// Branch-prediction hints: the value of the condition, unchanged; they only
// tell the optimiser which way the branch usually goes.
#define LIKELY(condition) __builtin_expect(!!(condition), 1)
#define UNLIKELY(condition) __builtin_expect(!!(condition), 0)
