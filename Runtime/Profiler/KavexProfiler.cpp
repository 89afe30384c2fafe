#include "Runtime/Profiler/KavexProfiler.h"

static KavexProfiler s_Profiler;
KavexProfiler* KavexProfiler::s_Instance = &s_Profiler;
