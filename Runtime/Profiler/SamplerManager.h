#pragma once

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Mutex.h"

namespace profiling
{
// The samplers made at run time, one per name, kept for the life of the
// process.
class SamplerManager
{
public:
    constexpr SamplerManager() : m_First(nullptr) {}

    // The sampler of this name, made with the group and flags (flag bit 1
    // always set) when there is none yet. Never null.
    ProfilerInformation* CreateSampler(const core::string& name, ProfilerGroup group, ProfilerInformation::Flags flags);

private:
    struct Entry;
    Entry* m_First;
};
} // namespace profiling
