#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJobsTestFixture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
const unsigned kAsyncWaitMs = 10000;

// Records what runs, in order; the scratch says which job it belongs to.
struct RecordingScratch : GfxDeviceAsyncCommand::ArgScratch
{
    explicit RecordingScratch(std::vector<std::string>& log, int index) : m_Log(log), m_Index(index) {}
    void ThreadedCleanup() override { m_Log.push_back("cleanup " + std::to_string(m_Index)); }
    std::vector<std::string>& m_Log;
    int m_Index;
};

struct CountingArg : GfxDeviceAsyncCommand::Arg
{
    CountingArg(volatile Kavex::atomic_word* destroyed) : Arg(kMemTempJobAlloc), m_Destroyed(destroyed) {}
    ~CountingArg() override { Kavex::AtomicIncrement(m_Destroyed); }
    volatile Kavex::atomic_word* m_Destroyed;
    int value = 7;
};

GfxDevice* g_SeenDevice = nullptr;
void RecordingFunc(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    RecordingScratch* scratch = static_cast<RecordingScratch*>(base);
    g_SeenDevice = scratch->device;
    scratch->m_Log.push_back("run " + std::to_string(scratch->m_Index) + " arg " +
                             std::to_string(static_cast<const CountingArg*>(arg)->value));
}

struct DependencyData
{
    Semaphore go;
    volatile Kavex::atomic_word done = 0;
    bool goArrived = false;
};
void DependencyJob(void* raw)
{
    DependencyData* data = static_cast<DependencyData*>(raw);
    data->goArrived = data->go.WaitForSignal(kAsyncWaitMs);
    Kavex::AtomicExchange(&data->done, 1);
}

// A scheduled asynchronous job: records whether its dependency had
// finished when it ran, and releases the shared argument.
struct AsyncJobCommand : GfxDeviceAsyncCommand
{
    DependencyData* dependency = nullptr;
    volatile Kavex::atomic_word ran = 0;
    volatile Kavex::atomic_word sawDependencyDone = 0;
    GfxDevice* releaseOn = nullptr;
    GfxDeviceAsyncCommand::Arg* releaseArg = nullptr;
};
void AsyncJob(GfxDeviceAsyncCommand* base)
{
    AsyncJobCommand* command = static_cast<AsyncJobCommand*>(base);
    if (command->dependency != nullptr)
        Kavex::AtomicExchange(&command->sawDependencyDone, Kavex::AtomicAdd(&command->dependency->done, 0));
    if (command->releaseOn != nullptr)
        command->releaseOn->ReleaseAsyncCommandHeader(command->releaseArg);
    Kavex::AtomicExchange(&command->ran, 1);
}

// A fake upload manager: the fence completes after `stepsNeeded` upload
// steps; every step and read wait is recorded.
struct FakeUploads
{
    int stepsNeeded = 0;
    std::vector<std::string> log;
};
FakeUploads* g_FakeUploads = nullptr;
void FakeUploadStep(GfxDevice*, int timeSliceMs, int bufferSize, TextureID texture)
{
    g_FakeUploads->log.push_back("upload " + std::to_string(timeSliceMs) + " " + std::to_string(bufferSize) + " " +
                                 std::to_string(texture.m_ID));
    --g_FakeUploads->stepsNeeded;
}
bool FakeHasCompleted(AsyncFence fence)
{
    return fence.version == 0 || g_FakeUploads->stepsNeeded <= 0;
}
void FakeWaitForRead()
{
    g_FakeUploads->log.push_back("wait");
}

// A recording device as the calling thread's device; the thread's device
// and the graphics-jobs flag of the shared pass context are put back.
struct AsyncDeviceFixture
{
    bool savedFlag = g_SharedPassContext != nullptr && g_SharedPassContext->graphicsJobs;
    GfxDevice* savedDevice = GetThreadedGfxDevice();
    GeometryJobsTestDevice device;
    AsyncDeviceFixture() { SetThreadedGfxDevice(&device); }
    ~AsyncDeviceFixture()
    {
        SetThreadedGfxDevice(savedDevice);
        ShaderPassContextInitialize(savedFlag);
    }
};
} // namespace

UNIT_TEST_SUITE(GfxAsyncCommand)
{
    // The base device runs every scratch on the calling thread, in order,
    // with itself as the scratch's device and the cleanup after each job,
    // once the dependency is done; the dependency's fence is kept.
    TEST(ExecuteAsync_RunsEachScratchInOrderAfterTheDependency)
    {
        GeometryJobsTestDevice device;
        std::vector<std::string> log;
        RecordingScratch first(log, 0), second(log, 1);
        GfxDeviceAsyncCommand::ArgScratch* scratches[] = {&first, &second};
        volatile Kavex::atomic_word destroyed = 0;
        CountingArg arg(&destroyed);

        DependencyData dependency;
        JobFence dependsOn;
        ScheduleJobInternal(dependsOn, DependencyJob, &dependency);
        dependency.go.Signal();
        device.ExecuteAsync(2, RecordingFunc, scratches, &arg, dependsOn);
        CHECK(dependency.goArrived);
        CHECK(!dependsOn.IsEmpty());
        CHECK(IsFenceDone(dependsOn));
        const std::vector<std::string> expected = {"run 0 arg 7", "cleanup 0", "run 1 arg 7", "cleanup 1"};
        CHECK(log == expected);
        CHECK(g_SeenDevice == &device);
        CHECK(first.device == &device);

        // Without jobs it only waits for the dependency.
        DependencyData later;
        JobFence laterFence;
        ScheduleJobInternal(laterFence, DependencyJob, &later);
        later.go.Signal();
        device.ExecuteAsync(0, nullptr, nullptr, nullptr, laterFence);
        CHECK_EQUAL(1, static_cast<int>(later.done));
        CHECK_EQUAL(4u, log.size());
        SyncFence(laterFence);
        SyncFence(dependsOn);
    }

    // Scheduled jobs run after their dependency; the frame's end waits for
    // all of them and leaves the fence array without storage, emitting the
    // profiler event on the device around the wait.
    TEST_FIXTURE(AsyncDeviceFixture, EndAsyncJobFrame_WaitsForEveryScheduledJobAndFreesTheFences)
    {
        ShaderPassContextInitialize(false);
        DependencyData dependency;
        JobFence dependsOn;
        ScheduleJobInternal(dependsOn, DependencyJob, &dependency);
        AsyncJobCommand commands[3];
        {
            JobBatchDispatcher dispatcher(kNormalJobPriority, -1);
            for (AsyncJobCommand& command : commands)
            {
                command.dependency = &dependency;
                device.ScheduleAsyncJob(AsyncJob, &command, dependsOn, dispatcher);
            }
        }
        CHECK_EQUAL(3u, device.GetAsyncJobFenceCount());
        dependency.go.Signal();
        device.EndAsyncJobFrame();
        for (AsyncJobCommand& command : commands)
        {
            CHECK_EQUAL(1, static_cast<int>(command.ran));
            CHECK_EQUAL(1, static_cast<int>(command.sawDependencyDone));
        }
        CHECK_EQUAL(0u, device.GetAsyncJobFenceCount());
        const std::vector<std::string> events = {"begin", "end"};
        CHECK(device.events == events);
        CHECK_EQUAL(0, device.commits);
        SyncFence(dependsOn);
    }

    // With no jobs the frame's end only emits the event, and commits the
    // vertex declarations when graphics jobs are on.
    TEST_FIXTURE(AsyncDeviceFixture, EndAsyncJobFrame_CommitsVertexDeclarationsOnlyWithGraphicsJobs)
    {
        ShaderPassContextInitialize(false);
        device.EndAsyncJobFrame();
        CHECK_EQUAL(0, device.commits);
        ShaderPassContextInitialize(true);
        device.EndAsyncJobFrame();
        CHECK_EQUAL(1, device.commits);
        CHECK_EQUAL(4u, device.events.size());
    }

    // The argument is freed by the release that drops its last reference:
    // with two references, on the second call; with one per job released
    // from the jobs on the workers, exactly once.
    TEST_FIXTURE(AsyncDeviceFixture, ReleaseAsyncCommandHeader_FreesOnTheLastReferenceOnly)
    {
        volatile Kavex::atomic_word destroyed = 0;
        CountingArg* arg = KAVEX_NEW(CountingArg, kMemTempJobAlloc)(&destroyed);
        arg->AddRef();
        CHECK_EQUAL(2, arg->GetRefCount());
        device.ReleaseAsyncCommandHeader(arg);
        CHECK_EQUAL(0, static_cast<int>(destroyed));
        device.ReleaseAsyncCommandHeader(arg);
        CHECK_EQUAL(1, static_cast<int>(destroyed));

        const int kJobs = 8;
        volatile Kavex::atomic_word shared = 0;
        CountingArg* sharedArg = KAVEX_NEW(CountingArg, kMemTempJobAlloc)(&shared);
        for (int i = 1; i < kJobs; ++i)
            sharedArg->AddRef();
        AsyncJobCommand commands[kJobs];
        {
            JobBatchDispatcher dispatcher(kNormalJobPriority, -1);
            for (AsyncJobCommand& command : commands)
            {
                command.releaseOn = &device;
                command.releaseArg = sharedArg;
                device.ScheduleAsyncJob(AsyncJob, &command, JobFence(), dispatcher);
            }
        }
        device.EndAsyncJobFrame();
        CHECK_EQUAL(1, static_cast<int>(shared));
        for (AsyncJobCommand& command : commands)
            CHECK_EQUAL(1, static_cast<int>(command.ran));
    }

    // A synchronous upload steps with 2 ms budgets until the fence is done,
    // waiting for the read after each step; a done fence takes no step, and
    // without an upload manager nothing could finish it, so it returns.
    TEST_FIXTURE(AsyncDeviceFixture, SyncAsyncResourceUpload_StepsUntilTheFenceCompletes)
    {
        FakeUploads uploads;
        g_FakeUploads = &uploads;
        const GfxAsyncUploadHooks saved = SetGfxAsyncUploadHooks({FakeUploadStep, FakeHasCompleted, FakeWaitForRead});
        uploads.stepsNeeded = 2;
        device.SyncAsyncResourceUpload(TextureID(42), AsyncFence{3, 1}, 4096);
        const std::vector<std::string> expected = {"upload 2 4096 42", "wait", "upload 2 4096 42", "wait"};
        CHECK(uploads.log == expected);

        uploads.log.clear();
        device.SyncAsyncResourceUpload(TextureID(42), AsyncFence{3, 0}, 4096);
        CHECK(uploads.log.empty());

        SetGfxAsyncUploadHooks({nullptr, nullptr, nullptr});
        uploads.stepsNeeded = 5;
        device.SyncAsyncResourceUpload(TextureID(42), AsyncFence{3, 1}, 4096);
        device.AsyncResourceUpload(5, 16, TextureID(1));
        CHECK(uploads.log.empty());
        SetGfxAsyncUploadHooks(saved);
        g_FakeUploads = nullptr;
    }
}
