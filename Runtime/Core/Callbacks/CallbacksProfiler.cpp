#include "Runtime/Core/Callbacks/CallbacksProfiler.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"

namespace profiling
{
void CallbacksProfilerBase::BeginSampleInternal(ProfilerInformation* sampler)
{
    profiler_begin_object(sampler, 0);
}

void CallbacksProfilerBase::EndSampleInternal(ProfilerInformation* sampler)
{
    profiler_end(sampler);
}

ProfilerInformation* CallbacksProfilerBase::CreateDynamicSampler(const char* name)
{
    // The name stays valid for the life of the forwarder: no copy.
    const core::string text = core::string::create_from_external(name, strlen(name), kMemString);
    return KavexProfiler::s_Instance->GetSamplerManager().CreateSampler(text, kProfilerPlayerLoop,
                                                                        static_cast<ProfilerInformation::Flags>(1));
}
} // namespace profiling
