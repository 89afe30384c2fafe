#include "Runtime/Profiler/KavexProfiler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Threads/Thread.h"

static KavexProfiler s_Profiler;
KavexProfiler* KavexProfiler::s_Instance = &s_Profiler;

namespace profiling
{
void Recorder::BeginSample()
{
    // The thread first: the fields are the main thread's.
    if (!Thread::CurrentThreadIsMainThread() || !m_Enabled)
        return;
    ++m_SampleCount;
    if (m_Depth++ == 0)
        m_OpenedAt = GetMonotonicTicks();
}

void Recorder::EndSample()
{
    // A sample begun while the recorder was disabled (or on another thread)
    // has no depth to close.
    if (!Thread::CurrentThreadIsMainThread() || m_Depth == 0)
        return;
    if (--m_Depth == 0)
        m_ElapsedTicks += GetMonotonicTicks() - m_OpenedAt;
}

void Recorder::NextFrame()
{
    uint64_t ticks = m_ElapsedTicks;
    if (m_Depth > 0)
    {
        const uint64_t now = GetMonotonicTicks();
        ticks += now - m_OpenedAt;
        m_OpenedAt = now;
    }
    m_LastElapsedNanoseconds = TimeToNanoseconds(ticks);
    m_LastSampleCount = m_SampleCount;
    m_ElapsedTicks = 0;
    m_SampleCount = 0;
}

// A sample on another thread does not touch the recorder at all: the main
// thread may free it (KavexProfiler::Cleanup) while that thread still holds
// the pointer it read from the marker.
void RecorderBeginSample(Recorder* recorder)
{
    if (Thread::CurrentThreadIsMainThread())
        recorder->BeginSample();
}

void RecorderEndSample(Recorder* recorder)
{
    if (Thread::CurrentThreadIsMainThread())
        recorder->EndSample();
}
} // namespace profiling

bool KavexProfiler::StartNewFrame(int mode)
{
    (void)mode;
    ++s_Instance->m_FrameIndex;
    return s_Instance->m_Enabled;
}

void KavexProfiler::RecordPreviousFrame(int mode)
{
    (void)mode;
    for (profiling::Recorder* recorder = s_Instance->m_FirstRecorder; recorder != nullptr; recorder = recorder->m_Next)
        recorder->NextFrame();
}

profiling::Recorder* KavexProfiler::GetOrCreateRecorder(ProfilerInformation* sampler)
{
    if (sampler->GetRecorder() != nullptr)
        return sampler->GetRecorder();
    profiling::Recorder* recorder = KAVEX_NEW(profiling::Recorder, kMemProfiler)(sampler);
    recorder->m_Next = m_FirstRecorder;
    m_FirstRecorder = recorder;
    sampler->SetRecorder(recorder);
    return recorder;
}

void KavexProfiler::Cleanup()
{
    while (profiling::Recorder* recorder = m_FirstRecorder)
    {
        m_FirstRecorder = recorder->m_Next;
        recorder->GetSampler()->SetRecorder(nullptr);
        KAVEX_DELETE(recorder, kMemProfiler);
    }
}

uint64_t TimeToNanoseconds(uint64_t ticks)
{
    return MonotonicTicksToNanoseconds(ticks);
}
