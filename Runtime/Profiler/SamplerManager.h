#pragma once

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Profiler/Profiler.h"

namespace profiling
{
// The markers by name: those the code declares (listed by their
// constructors) and those made at run time, one per name, kept for the life
// of the process. Any thread.
class SamplerManager
{
public:
    constexpr SamplerManager() {}

    // The marker listed under this name; when there is none yet, one made
    // with the group and flags (flag bit 1 always set). Never null.
    ProfilerInformation* CreateSampler(const core::string& name, ProfilerGroup group, ProfilerInformation::Flags flags);

private:
    friend void RegisterMarker(ProfilerInformation* marker);
    // The registry's link of a marker, read and written under its lock.
    static ProfilerInformation*& NextListed(ProfilerInformation* marker) { return marker->m_NextListed; }
    static ProfilerInformation* FindListed(ProfilerInformation* first, const char* name);
};
} // namespace profiling
