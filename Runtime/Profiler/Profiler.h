#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"

class Object;
class ProfilerInformation;

namespace profiling
{
class Recorder;
// A recorder's side of a sample (KavexProfiler.cpp).
void RecorderBeginSample(Recorder* recorder);
void RecorderEndSample(Recorder* recorder);
// Lists a marker under its name in the marker registry (SamplerManager.cpp),
// unless a marker of that name is listed already. Any thread, also from a
// static constructor.
void RegisterMarker(ProfilerInformation* marker);
} // namespace profiling

// The profiler's groups, in their fixed order.
enum ProfilerGroup : int32_t
{
    kProfilerRender = 0,
    kProfilerScripts,
    kProfilerGUI,
    kProfilerPhysics,
    kProfilerAnimation,
    kProfilerAI,
    kProfilerAudio,
    kProfilerVideo,
    kProfilerParticles,
    kProfilerGi,
    kProfilerNetwork,
    kProfilerLoading,
    kProfilerOther,
    kProfilerGC,
    kProfilerVSync,
    kProfilerOverhead,
    kProfilerPlayerLoop,
    kProfilerDirector,
    kProfilerVR,
    kProfilerNativeMem,
    kProfilerInternal,
    kProfilerFileIO,
    kProfilerUILayout,
    kProfilerUIRender,
    kProfilerGroupCount
};

// The display name of a group ("PlayerLoop" for kProfilerPlayerLoop).
const char* GetProfilerGroupName(ProfilerGroup group);

// The object a sample belongs to; 0 for none.
typedef int32_t ProfilerID;

namespace profiling
{
class SamplerManager;
}

// Named profiler marker. The profiler does not capture samples yet; a marker
// with a recorder attached (KavexProfiler::GetOrCreateRecorder) counts its
// samples and their time, and costs one test of a pointer otherwise.
//
// Every marker is listed by name in the profiler's one marker registry: a
// marker made by these constructors (a static of the code it measures) adds
// itself, and SamplerManager::CreateSampler answers a name with the marker
// listed under it. So a recorder attached by name listens to the samples of
// the marker of that name. Markers live as long as the process; the first
// marker of a name is the one listed under it.
class ProfilerInformation
{
public:
    // 16-bit marker flags; a sample is begun only while kDisabled is clear.
    enum Flags : uint16_t
    {
        kNone = 0,
        kDisabled = 1u << 15
    };

    ProfilerInformation(const char* name, const char* group) : m_Name(name), m_Group(group), m_Flags(kNone)
    {
        profiling::RegisterMarker(this);
    }
    // Flags are the marker bits above, as an integer so that 0 reads plainly.
    ProfilerInformation(const char* name, ProfilerGroup group, int flags = kNone)
        : m_Name(name), m_Group(GetProfilerGroupName(group)), m_Flags(static_cast<Flags>(flags))
    {
        profiling::RegisterMarker(this);
    }

    const char* GetName() const { return m_Name; }
    const char* GetGroup() const { return m_Group; }
    Flags GetFlags() const { return m_Flags; }
    // True while a recorder listens: only then is a sample worth beginning.
    // Any thread.
    bool IsEnabled() const { return GetRecorder() != nullptr; }
    // Any thread: the recorder is attached and detached on the main thread
    // while samples on other threads read it.
    profiling::Recorder* GetRecorder() const
    {
        return Kavex::atomic_load_explicit(&m_Recorder, Kavex::memory_order_acquire);
    }
    // Main thread only (KavexProfiler attaches and detaches recorders).
    void SetRecorder(profiling::Recorder* recorder)
    {
        Kavex::atomic_store_explicit(&m_Recorder, recorder, Kavex::memory_order_release);
    }

private:
    friend class profiling::SamplerManager;
    // A marker the sampler manager lists itself, under its lock.
    enum UnlistedTag
    {
        kUnlisted
    };
    ProfilerInformation(UnlistedTag, const char* name, ProfilerGroup group, int flags)
        : m_Name(name), m_Group(GetProfilerGroupName(group)), m_Flags(static_cast<Flags>(flags))
    {
    }

    const char* m_Name;
    const char* m_Group;
    Flags m_Flags;
    // Changed only through the Kavex atomics.
    profiling::Recorder* m_Recorder = nullptr;
    ProfilerInformation* m_NextListed = nullptr; // the marker registry's list
};

// Sampling entry points; no-ops until the profiler records samples. A sample
// is tagged with the object it concerns, by instance ID or pointer (0 or null
// for none).
inline void profiler_begin_object(ProfilerInformation* info, ProfilerID)
{
    if (info != nullptr && info->GetRecorder() != nullptr)
        profiling::RecorderBeginSample(info->GetRecorder());
}
inline void profiler_begin_object(ProfilerInformation* info, const Object*)
{
    if (info != nullptr && info->GetRecorder() != nullptr)
        profiling::RecorderBeginSample(info->GetRecorder());
}
inline void profiler_end(ProfilerInformation* info)
{
    if (info != nullptr && info->GetRecorder() != nullptr)
        profiling::RecorderEndSample(info->GetRecorder());
}

// Begins a sample that carries `length` bytes of metadata. The caller keeps
// the bytes alive until it has ended the sample and frees them afterwards.
inline void profiler_begin_object_with_metadata(ProfilerInformation* info, ProfilerID id, const void* /*bytes*/,
                                                size_t /*length*/)
{
    profiler_begin_object(info, id);
}

// A thread that the profiler tells when the profiler frame changes, so that
// the thread closes its own frame and opens the next.
class IProfilerThreadListener
{
public:
    virtual ~IProfilerThreadListener() {}
    // Called by the profiler on any thread; the listener hands the frame
    // over to its own thread(s) without blocking.
    virtual void OnProfilerFrameChanged(unsigned frameIndex) = 0;
};

// Registers the calling thread under a group and a name and adds the
// listener (once; null for none) to the profiler's listeners.
// profiler_cleanup_thread undoes both on the same thread.
inline void profiler_initialize_thread(const char* /*groupName*/, const char* /*threadName*/,
                                       IProfilerThreadListener* /*listener*/)
{
}
inline void profiler_cleanup_thread(IProfilerThreadListener* /*listener*/) {}

// Separate profiling of the calling thread: switched on and off, and its
// frames opened (in a profiler mode) and closed (with the frame index they
// end). Nothing happens while no profiler is enabled.
inline void profiler_set_active_separate_thread(bool /*active*/) {}
inline void profiler_begin_frame_separate_thread(int /*mode*/) {}
inline void profiler_end_frame_separate_thread(int /*frameIndex*/) {}

// The memory profiler's object statistics: live objects per type,
// persistent and other objects, game objects, and the lists of live assets.
// Register and unregister each live object once; the change of persistence
// is reported on the main thread, by instance ID.
inline void profiler_register_object(Object*) {}
inline void profiler_unregister_object(Object*) {}
inline void profiler_change_persistancy(int /*instanceID*/, bool /*oldValue*/, bool /*newValue*/) {}

#define PROFILER_BEGIN(info) ((void)(info))
#define PROFILER_END(info) ((void)(info))
#define PROFILER_AUTO(info) ((void)(info))
