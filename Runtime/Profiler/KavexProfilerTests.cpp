#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ProfilerRecorder)
{
    TEST(Recorder_CountsSamplesPerRecordedFrame)
    {
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        ProfilerInformation* sampler = profiler.GetSamplerManager().CreateSampler(
            core::string("RecorderTests.Counted"), kProfilerOther, ProfilerInformation::kNone);
        CHECK(!sampler->IsEnabled());
        // Samples before a recorder exists leave nothing to read later.
        profiler_begin_object(sampler, 0);
        profiler_end(sampler);

        profiling::Recorder* recorder = profiler.GetOrCreateRecorder(sampler);
        CHECK(recorder == profiler.GetOrCreateRecorder(sampler));
        CHECK(sampler->IsEnabled());
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(0u, recorder->GetSampleBlockCount());

        // Nested samples of the same marker count each but time once.
        profiler_begin_object(sampler, 0);
        profiler_begin_object(sampler, 0);
        profiler_end(sampler);
        profiler_end(sampler);
        profiler_begin_object(sampler, 0);
        profiler_end(sampler);
        CHECK_EQUAL(0u, recorder->GetSampleBlockCount());
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(3u, recorder->GetSampleBlockCount());

        // A disabled recorder gathers nothing; an end without its begin is
        // ignored.
        recorder->SetEnabled(false);
        profiler_begin_object(sampler, 0);
        recorder->SetEnabled(true);
        profiler_end(sampler);
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(0u, recorder->GetSampleBlockCount());
        CHECK_EQUAL(0u, recorder->GetElapsedNanoseconds());
    }

    TEST(Recorder_SampleOpenAcrossAFrameEnd_SplitsItsTime)
    {
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        ProfilerInformation* sampler = profiler.GetSamplerManager().CreateSampler(
            core::string("RecorderTests.Open"), kProfilerOther, ProfilerInformation::kNone);
        profiling::Recorder* recorder = profiler.GetOrCreateRecorder(sampler);
        KavexProfiler::RecordPreviousFrame(2);
        profiler_begin_object(sampler, 0);
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(1u, recorder->GetSampleBlockCount());
        profiler_end(sampler);
        KavexProfiler::RecordPreviousFrame(2);
        // Counted in the frame it began, closed in the next.
        CHECK_EQUAL(0u, recorder->GetSampleBlockCount());
    }

    TEST(StartNewFrame_AnswersWhetherTheProfilerRecords)
    {
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        const bool previous = profiler.GetEnabled();
        const uint32_t frame = profiler.GetFrameIndex();
        profiler.SetEnabled(false);
        CHECK(!KavexProfiler::StartNewFrame(2));
        profiler.SetEnabled(true);
        CHECK(KavexProfiler::StartNewFrame(2));
        CHECK_EQUAL(frame + 2, profiler.GetFrameIndex());
        profiler.SetEnabled(previous);
    }
}
