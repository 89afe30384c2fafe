#include "Runtime/Profiler/MemoryProfiler.h"

MemoryProfiler* MemoryProfiler::s_MemoryProfiler = nullptr;
