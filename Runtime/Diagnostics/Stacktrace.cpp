#include "Runtime/Diagnostics/Stacktrace.h"

core::string GetStacktrace(int)
{
    // Native stack capture is not available yet: entries in full stack-trace
    // mode carry an empty trace.
    return core::string(kMemTempAlloc);
}
