#pragma once

#include "Runtime/Profiler/SamplerManager.h"

// The profiler instance. Until the profiler records samples only its
// sampler manager is served.
class KavexProfiler
{
public:
    profiling::SamplerManager& GetSamplerManager() { return m_SamplerManager; }

    // Never null: the instance is a static that is ready before any static
    // constructor runs.
    static KavexProfiler* s_Instance;

    constexpr KavexProfiler() : m_SamplerManager() {}

private:
    profiling::SamplerManager m_SamplerManager;
};
