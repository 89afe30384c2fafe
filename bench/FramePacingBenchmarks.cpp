// Frame pacing of the batch-mode driver over the headless back end (absolute
// timerfd deadlines) against the loop most programs write first: run the
// frame, then sleep one interval. Both run frames of the same cost at the
// same rate; an iteration is a whole run of frames, so its time is the
// number of frames times the mean period. The sleeping loop adds each
// frame's cost and its wake-up latency to every period; ours stays on the
// grid, so the ratio shows the drift that was taken out.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include "BenchmarkRatios.h"
#include "PlatformDependent/Linux/PlayerAppDelegate.h"
#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kPacingFrameRate = 200;
const int kPacingFrames = 100;
const uint64_t kPacingFrameCostNanoseconds = 300000;
const uint64_t kPacingIntervalNanoseconds = 1000000000ull / kPacingFrameRate;

uint64_t PacingNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// A frame's work: the processor kept busy for the frame cost.
void SpendFrame()
{
    const uint64_t end = PacingNow() + kPacingFrameCostNanoseconds;
    while (PacingNow() < end)
    {
    }
}

// Counters of the last run: the mean period, the 99th percentile of each
// frame's lateness behind the grid point it ran for, and the grid points
// no frame ran for (skipped, as the driver does after a frame that ran
// past a deadline; the sleeping loop instead drifts).
void ReportPacing(benchmark::State& state, const std::vector<uint64_t>& starts)
{
    if (starts.size() < 2)
        return;
    std::vector<double> late;
    uint64_t lastPoint = 0;
    uint64_t skipped = 0;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const uint64_t sinceFirst = starts[i] - starts[0];
        const uint64_t point = sinceFirst / kPacingIntervalNanoseconds;
        late.push_back((sinceFirst % kPacingIntervalNanoseconds) / 1000.0);
        if (i > 0 && point > lastPoint + 1)
            skipped += point - lastPoint - 1;
        lastPoint = point;
    }
    std::sort(late.begin(), late.end());
    state.counters["mean_period_us"] =
        (starts.back() - starts.front()) / 1000.0 / static_cast<double>(starts.size() - 1);
    state.counters["p99_late_us"] = late[(late.size() * 99) / 100];
    state.counters["skipped"] = static_cast<double>(skipped);
}

// The player as the driver sees it: frames of a fixed cost, a quit request
// after the last one.
class PacingHost : public PlayerAppHost
{
public:
    void SetupPlayer(bool) override {}
    bool DoQuit(bool) override { return true; }
    void ExitImmediately() override {}
    void PlayerLoop() override
    {
        starts.push_back(PacingNow());
        SpendFrame();
    }
    void SetIsBatchmode(bool) override {}
    float GetActualTargetFrameRate() override { return static_cast<float>(kPacingFrameRate); }
    float GetTargetFrameRate() override { return static_cast<float>(kPacingFrameRate); }
    int GetPlayerPause() override { return kPlayerAppRunning; }
    void SetPlayerPause(int) override {}
    void SetPlayerFocus(bool) override {}
    bool GetPlayerShouldRunInBackground() override { return true; }
    bool GetQuitRequested() override { return starts.size() >= static_cast<size_t>(kPacingFrames); }
    bool UpdateSplashScreen() override { return false; }
    void InvokeWhilePausedCallbacks() override {}
    void ReportUserActivity() override {}
    void PollPlayerConnection() override {}
    void SetKeyState(int, bool) override {}
    void AddMouseScroll(float, float) override {}
    void AppendInputText(const char*) override {}
    bool ShouldSwallowKeyPresses() override { return false; }

    std::vector<uint64_t> starts;
};

void BM_FramePacingBatchDriver(benchmark::State& state)
{
    HeadlessShellPlatform platform;
    if (!platform.Initialize())
    {
        state.SkipWithError("the headless back end did not start");
        return;
    }
    std::vector<uint64_t> lastStarts;
    for (auto _ : state)
    {
        PacingHost host;
        host.starts.reserve(kPacingFrames);
        BatchModePlayerApplication application(host, platform);
        application.SetAnnounceStart(false);
        application.StartPlayerLoop();
        lastStarts.swap(host.starts);
    }
    platform.Shutdown();
    ReportPacing(state, lastStarts);
}
BENCHMARK(BM_FramePacingBatchDriver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FramePacingRelativeSleep(benchmark::State& state)
{
    std::vector<uint64_t> starts;
    for (auto _ : state)
    {
        starts.clear();
        starts.reserve(kPacingFrames);
        // The first frame one interval after the start, as the driver's.
        timespec pause = {0, static_cast<long>(kPacingIntervalNanoseconds)};
        nanosleep(&pause, nullptr);
        for (int frame = 0; frame < kPacingFrames; ++frame)
        {
            starts.push_back(PacingNow());
            SpendFrame();
            if (frame + 1 < kPacingFrames)
                nanosleep(&pause, nullptr);
        }
    }
    ReportPacing(state, starts);
}
BENCHMARK(BM_FramePacingRelativeSleep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::vector<bench::RatioPair> pairs = {
        {"BM_FramePacingBatchDriver/iterations:2/real_time", "BM_FramePacingRelativeSleep/iterations:2/real_time", 1.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs,
                                               "\nours / anchor (time of 100 frames at 200 Hz, lower is better):");
}
