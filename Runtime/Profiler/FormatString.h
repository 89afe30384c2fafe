#pragma once

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/Format.h"

// printf-style formatting as Format does, for short-lived texts of the
// profiler and statistics: the result is labelled kMemTempAlloc.
core::string FormatString(const char* format, ...) KAVEX_FORMAT_ATTRIBUTE(1, 2);
