#pragma once

class ProfilerInformation;

namespace profiling
{
// Lets a registered callback show in the profiler as a sample of its own.
class CallbacksProfilerBase
{
public:
    static void BeginSampleInternal(ProfilerInformation* sampler);
    static void EndSampleInternal(ProfilerInformation* sampler);
    // The sampler of this name in the player-loop group, made on first use.
    static ProfilerInformation* CreateDynamicSampler(const char* name);
};

// The forwarding function of one profiled registration. Forwarder provides
// the sampler name ("event.call()", fixed when the forwarder is written) and
// the call it wraps:
//
//     struct RecreateWorldForwarder
//     {
//         static const char* GetName() { return "didDestroyWorld.RecreatePhysicsWorld2D()"; }
//         static void Call() { RecreatePhysicsWorld2D(); }
//     };
//     GlobalCallbacks::Get().didDestroyWorld.Register(CallbacksProfiler<RecreateWorldForwarder>::Forward);
//
// Each forwarder makes its sampler on its first call and keeps it; the cache
// is a plain pointer, as forwarders run on the main thread.
template<typename Forwarder>
class CallbacksProfiler : public CallbacksProfilerBase
{
public:
    static void Forward()
    {
        if (s_CachedSampler == nullptr)
            s_CachedSampler = CreateDynamicSampler(Forwarder::GetName());
        BeginSampleInternal(s_CachedSampler);
        Forwarder::Call();
        EndSampleInternal(s_CachedSampler);
    }

    static ProfilerInformation* s_CachedSampler;
};

template<typename Forwarder>
ProfilerInformation* CallbacksProfiler<Forwarder>::s_CachedSampler = nullptr;
} // namespace profiling
