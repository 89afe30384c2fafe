#include "Runtime/Containers/CommonString.h"

namespace Kavex
{
namespace CommonString
{
// The terminator of the whole literal is the trailing empty string.
#define KAVEX_COMMON_STRING_TEXT(name, text) text "\0"
const char gStringBuffer[kBufferSize] = KAVEX_COMMON_STRINGS(KAVEX_COMMON_STRING_TEXT);
#undef KAVEX_COMMON_STRING_TEXT
} // namespace CommonString
} // namespace Kavex
