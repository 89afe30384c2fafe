#pragma once

#include <cstdint>

#include "Runtime/Profiler/SamplerManager.h"

namespace profiling
{
// Counts the samples of one marker and their time, frame by frame: the
// figures read are those of the last frame the profiler recorded
// (KavexProfiler::RecordPreviousFrame), while the current frame's gather.
// Only samples made on the main thread count (the frame is the main
// thread's); a sample nested in one of the same marker adds to the count but
// not twice to the time. Main thread only.
class Recorder
{
public:
    explicit Recorder(ProfilerInformation* sampler) : m_Sampler(sampler) {}

    ProfilerInformation* GetSampler() const { return m_Sampler; }
    // Nanoseconds spent inside the marker in the last recorded frame.
    uint64_t GetElapsedNanoseconds() const { return m_LastElapsedNanoseconds; }
    // How many times the marker was entered in the last recorded frame.
    uint32_t GetSampleBlockCount() const { return m_LastSampleCount; }

    // A disabled recorder gathers nothing; its last figures stay.
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }

    void BeginSample();
    void EndSample();
    // The gathered frame becomes the last one; a sample still open is
    // carried into the next frame from now on.
    void NextFrame();

    Recorder* m_Next = nullptr; // the profiler's list of recorders

private:
    ProfilerInformation* m_Sampler;
    bool m_Enabled = true;
    int m_Depth = 0;
    uint64_t m_OpenedAt = 0;
    uint64_t m_ElapsedTicks = 0;
    uint32_t m_SampleCount = 0;
    uint64_t m_LastElapsedNanoseconds = 0;
    uint32_t m_LastSampleCount = 0;
};
} // namespace profiling

// The profiler instance: its samplers, the recorders attached to them, and
// the frame bracket the player loop opens and closes. Captures are not
// recorded in this build: the profiler is enabled only when asked, and then
// only frames and recorders advance.
class KavexProfiler
{
public:
    profiling::SamplerManager& GetSamplerManager() { return m_SamplerManager; }

    // Never null: the instance is a static that is ready before any static
    // constructor runs.
    static KavexProfiler* s_Instance;

    constexpr KavexProfiler() : m_SamplerManager() {}

    // The player's frame bracket (mode 2 is the player's). StartNewFrame
    // opens a frame and answers whether the profiler records it (it is
    // enabled). RecordPreviousFrame closes the frame that ended: every
    // recorder's gathered figures become its last frame's.
    static bool StartNewFrame(int mode);
    static void RecordPreviousFrame(int mode);
    // The frames opened since start-up.
    uint32_t GetFrameIndex() const { return m_FrameIndex; }

    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    // Applies a pending enable request; none can be made in this build.
    void UpdateEnabled() {}
    // The memory profiler's allocation tracking and the script runtime's
    // profiler events; nothing to install while this profiler records no
    // memory samples.
    void InitializeMemoryProfiler() {}
    void SetupProfilerEvents() {}
    void CleanupGfx() {}
    // Detaches and frees every recorder: a recorder pointer kept from
    // GetOrCreateRecorder is dead afterwards, so keep the marker instead and
    // ask for its recorder again. Main thread only.
    void Cleanup();

    // The sampler's recorder, made and attached on first call (and again
    // after a Cleanup); never null. Main thread only.
    profiling::Recorder* GetOrCreateRecorder(ProfilerInformation* sampler);

private:
    profiling::SamplerManager m_SamplerManager;
    profiling::Recorder* m_FirstRecorder = nullptr;
    uint32_t m_FrameIndex = 0;
    bool m_Enabled = false;
};

// A difference of profiler time stamps in nanoseconds.
uint64_t TimeToNanoseconds(uint64_t ticks);
// Takes the frame's GPU timing sample; there is no GPU timer in this build.
inline void gpu_time_sample() {}
