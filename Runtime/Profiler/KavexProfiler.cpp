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
    if (!m_Enabled || !Thread::CurrentThreadIsMainThread())
        return;
    ++m_SampleCount;
    if (m_Depth++ == 0)
        m_OpenedAt = GetMonotonicTicks();
}

void Recorder::EndSample()
{
    // A sample begun while the recorder was disabled (or on another thread)
    // has no depth to close.
    if (m_Depth == 0 || !Thread::CurrentThreadIsMainThread())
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

void RecorderBeginSample(Recorder* recorder)
{
    recorder->BeginSample();
}

void RecorderEndSample(Recorder* recorder)
{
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
