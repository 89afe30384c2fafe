#pragma once

#include <cstdint>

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

// Named profiler marker. The profiler does not record samples yet, so
// markers are created and begun at no cost.
class ProfilerInformation
{
public:
    // 16-bit marker flags; a sample is begun only while kDisabled is clear.
    enum Flags : uint16_t
    {
        kNone = 0,
        kDisabled = 1u << 15
    };

    ProfilerInformation(const char* name, const char* group) : m_Name(name), m_Group(group), m_Flags(kNone) {}
    ProfilerInformation(const char* name, ProfilerGroup group, Flags flags)
        : m_Name(name), m_Group(GetProfilerGroupName(group)), m_Flags(flags)
    {
    }

    const char* GetName() const { return m_Name; }
    const char* GetGroup() const { return m_Group; }
    Flags GetFlags() const { return m_Flags; }
    bool IsEnabled() const { return false; }

private:
    const char* m_Name;
    const char* m_Group;
    Flags m_Flags;
};

// Sampling entry points; no-ops until the profiler records samples.
inline void profiler_begin_object(ProfilerInformation*, ProfilerID) {}
inline void profiler_end(ProfilerInformation*) {}

#define PROFILER_BEGIN(info) ((void)(info))
#define PROFILER_END(info) ((void)(info))
#define PROFILER_AUTO(info) ((void)(info))
