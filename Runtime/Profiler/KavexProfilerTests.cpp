#include "Runtime/Core/Containers/String.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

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

    TEST(Recorder_AttachedWhileAnotherThreadSamples_CountsOnlyTheMainThread)
    {
        // The worker samples once it sees a relaxed flag, which orders
        // nothing: the recorder pointer itself must be read safely.
        struct Worker
        {
            static void* Sample(void* data)
            {
                Worker& worker = *static_cast<Worker*>(data);
                while (Kavex::atomic_load_explicit(&worker.attached, Kavex::memory_order_relaxed) == 0)
                    Thread::Sleep(0.0001);
                for (int i = 0; i < 100; ++i)
                {
                    profiler_begin_object(worker.sampler, 0);
                    profiler_end(worker.sampler);
                }
                return nullptr;
            }
            ProfilerInformation* sampler;
            int attached;
        };
        KavexProfiler& profiler = *KavexProfiler::s_Instance;
        Worker worker = {profiler.GetSamplerManager().CreateSampler(core::string("RecorderTests.OtherThread"),
                                                                    kProfilerOther, ProfilerInformation::kNone),
                         0};
        Thread thread;
        CHECK(thread.Run(&Worker::Sample, &worker));
        profiling::Recorder* recorder = profiler.GetOrCreateRecorder(worker.sampler);
        Kavex::atomic_store_explicit(&worker.attached, 1, Kavex::memory_order_relaxed);
        profiler_begin_object(worker.sampler, 0);
        profiler_end(worker.sampler);
        thread.WaitForExit();
        KavexProfiler::RecordPreviousFrame(2);
        CHECK_EQUAL(1u, recorder->GetSampleBlockCount());
    }

    TEST(CreateSampler_OfAStaticMarkersName_IsThatMarker)
    {
        static ProfilerInformation s_Marker("RecorderTests.Static", kProfilerOther);
        ProfilerInformation* byName = KavexProfiler::s_Instance->GetSamplerManager().CreateSampler(
            core::string("RecorderTests.Static"), kProfilerScripts, ProfilerInformation::kNone);
        CHECK(byName == &s_Marker);
        CHECK_EQUAL(static_cast<int>(ProfilerInformation::kNone), static_cast<int>(byName->GetFlags()));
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
