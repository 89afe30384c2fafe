// The player beside a peer engine (godot3-server, run as a child process in
// the same benchmark run):
// - loading and integrating a scene of 10,000 nested game objects with
//   transforms (1,000 chains 10 deep, written by kavex-write-demo-data)
//   against the peer's binary scene load and instance of the same shape,
//   time and resident-memory growth;
// - frame pacing at 60 Hz over 600 frames: the batch-mode frame timer against
//   the peer's paced loop (mean and 99th percentile of the frame intervals);
// - one batch-mode frame of the demo scene against the peer's empty frame,
//   once the player loop and start-up are in this build;
// - a quit by SIGTERM: the player (KavexPlayer -batchmode -nographics on the
//   demo data) signalled once it logs "Player loop started", against the
//   peer signalled after its first frame, from the signal to the process's
//   exit (manual time, measured by this program around kill and waitpid);
// - the start-up: from the fork of the player to the demo's first update's
//   line ("Demo: Update 1"), against the fork of the peer to the line its
//   first _process prints.
//
// Every figure of either engine is what the engine measured itself (the
// peer prints a RESULT line, ours is timed around the same work), reported
// as manual time so that process start-up stays out of both.
//
// Our scene loads run in a fresh child process each (this program again,
// with --load-child), like the peer's, so that each load starts from an
// empty object registry and its memory growth is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkRatios.h"
#include "PeerRuns.h"
#include "PlatformDependent/Linux/Shell/ShellFrameSchedule.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#if KAVEX_BENCH_PLAYER_FRAMES
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Utilities/PathNameUtility.h"
#endif

namespace
{
using bench::ChildRun;
using bench::kPeerProgram;
using bench::PeerAvailable;
using bench::PeerEnvironment;
using bench::PeerProject;
using bench::ResultField;
using bench::RunChild;
using bench::RunChildAndSignalAtLine;
using bench::SignalledRun;

const int kPacedFrames = 600;
const double kTargetIntervalMicroseconds = 1e6 / 60.0;

double NowMicroseconds()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The resident set of this process, in KiB.
long ResidentKiB()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    return path;
}

// --- Loading the nested scene -----------------------------------------------

const std::string& NestedScenePath()
{
    static const std::string path = std::string(KAVEX_BENCH_DATA) + "/NestedScene/level0";
    return path;
}

// The child: the engine as the player starts it, then the scene read and
// every object integrated, timed; prints a RESULT line like the peer's.
int LoadChild(const char* path)
{
    const char* argv[] = {"PlayerBenchmarks", "-batchmode"};
    SetupArgv(2, argv);
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!InitializeEngineNoGraphics() || !InitializeEngineGraphics(true))
        return 1;
    const long residentBefore = ResidentKiB();
    int result = 0;
    const double start = NowMicroseconds();
    if (path[0] != '\0')
        result = GetPersistentManager().LoadFileCompletely(core::string(path));
    const double total = NowMicroseconds() - start;
    // The root transforms, as a check that the whole hierarchy came in.
    dynamic_array<Object*> transforms(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Transform>(), transforms);
    size_t roots = 0;
    for (Object* transform : transforms)
        roots += static_cast<Transform*>(transform)->GetParent() == nullptr;
    std::printf("RESULT total_us=%.0f growth_kib=%ld transforms=%zu roots=%zu\n", total, ResidentKiB() - residentBefore,
                transforms.size(), roots);
    return result == 0 ? 0 : 1;
}

// Memory growth of a load: the peak resident set of a run that loads the
// scene over that of a run that loads nothing, for both engines alike.
struct LoadFigures
{
    double microseconds = 0;
    long growthKiB = 0;
};

void ReportLoad(benchmark::State& state, std::vector<LoadFigures>& runs, long baselineKiB)
{
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end(),
              [](const LoadFigures& a, const LoadFigures& b) { return a.growthKiB < b.growthKiB; });
    state.counters["growth_MiB"] = static_cast<double>(runs[runs.size() / 2].growthKiB - baselineKiB) / 1024.0;
}

void BM_Kavex_NestedSceneLoad10k(benchmark::State& state)
{
    const std::string self = SelfPath();
    const ChildRun baseline = RunChild({self, "--load-child", ""}, {});
    if (!baseline.ok)
    {
        state.SkipWithError("the empty load child failed");
        return;
    }
    std::vector<LoadFigures> runs;
    for (auto _ : state)
    {
        const ChildRun run = RunChild({self, "--load-child", NestedScenePath()}, {});
        double total;
        if (!run.ok || !ResultField(run.output, "total_us", total))
        {
            state.SkipWithError("the load child failed (is the nested scene written?)");
            return;
        }
        state.SetIterationTime(total / 1e6);
        runs.push_back(LoadFigures{total, run.maxResidentKiB});
    }
    ReportLoad(state, runs, baseline.maxResidentKiB);
}

void BM_Peer_NestedSceneLoad10k(benchmark::State& state)
{
    if (!PeerAvailable(state))
        return;
    const std::string project = PeerProject("p4");
    struct stat info;
    if (project.empty() || (stat((project + "/big.scn").c_str(), &info) != 0 &&
                            !RunChild({kPeerProgram, "--path", project, "-s", "gen.gd"}, PeerEnvironment({})).ok))
    {
        state.SkipWithError("the peer's scene could not be made");
        return;
    }
    const ChildRun baseline = RunChild({kPeerProgram, "--path", project}, PeerEnvironment({{"SCENE", ""}}));
    std::vector<LoadFigures> runs;
    for (auto _ : state)
    {
        const ChildRun run = RunChild({kPeerProgram, "--path", project}, PeerEnvironment({{"SCENE", "res://big.scn"}}));
        double total;
        if (!ResultField(run.output, "total_us", total))
        {
            state.SkipWithError("the peer printed no result");
            return;
        }
        state.SetIterationTime(total / 1e6);
        runs.push_back(LoadFigures{total, run.maxResidentKiB});
    }
    ReportLoad(state, runs, baseline.maxResidentKiB);
}

// --- Frames -------------------------------------------------------------------

struct IntervalFigures
{
    double mean = 0, p99 = 0;
};

// The peer's method: intervals from the third frame on, sorted.
IntervalFigures SummariseIntervals(const std::vector<double>& ticks)
{
    std::vector<double> intervals;
    for (size_t i = 3; i < ticks.size(); ++i)
        intervals.push_back(ticks[i] - ticks[i - 1]);
    IntervalFigures figures;
    if (intervals.empty())
        return figures;
    std::sort(intervals.begin(), intervals.end());
    double sum = 0;
    for (double interval : intervals)
        sum += interval;
    figures.mean = sum / intervals.size();
    figures.p99 = intervals[static_cast<size_t>(intervals.size() * 0.99)];
    return figures;
}

#if KAVEX_BENCH_PLAYER_FRAMES
// The player on the demo data folder as batch mode starts it, once: the
// boot table, the script runtime of the player's build folder (the engine's
// managers load the script assemblies), the engine, the first scene.
bool StartPlayerOnDemoData()
{
    static int started = -1;
    if (started < 0)
    {
        const char* argv[] = {"PlayerBenchmarks", "-batchmode", "-nographics"};
        SetupArgv(3, argv);
        MemoryManager::StaticInitialize();
        FileSystem::Start();
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        // The player's log would take over standard output, where the
        // benchmark prints its table.
        LogOutputToSpecificFile("-");
        const core::string data(KAVEX_DEMO_DATA);
        BootConfig::InitFromFile(AppendPathName(data, "boot.config").c_str(), argv + 1, 2);
        DetectMonoVersion();
        started = StartScriptingRuntime(DeleteLastPathNameComponent(data), data, 3, argv) &&
                  PlayerInitEngineNoGraphics(data, core::string(KAVEX_BENCH_DATA)) && PlayerInitEngineGraphics(true);
        if (started)
            PlayerLoadFirstScene(false);
    }
    return started == 1;
}

void RunFrame()
{
    PlayerLoop();
}
#else
bool StartPlayerOnDemoData()
{
    return true;
}
void RunFrame() {}
#endif

#if KAVEX_BENCH_PLAYER_FRAMES
void BM_Kavex_DemoSceneFrame(benchmark::State& state)
{
    if (!StartPlayerOnDemoData())
    {
        state.SkipWithError("the player did not start on the demo data");
        return;
    }
    for (auto _ : state)
        RunFrame();
}
#endif

void BM_Peer_EmptyFrame(benchmark::State& state)
{
    if (!PeerAvailable(state))
        return;
    const std::string project = PeerProject("p2");
    for (auto _ : state)
    {
        const ChildRun run = RunChild({kPeerProgram, "--path", project, "--fixed-fps", "60"},
                                      PeerEnvironment({{"N", "0"}, {"FRAMES", "600"}}));
        double mean;
        if (!ResultField(run.output, "mean_us", mean))
        {
            state.SkipWithError("the peer printed no result");
            return;
        }
        state.SetIterationTime(mean / 1e6);
    }
}

// 600 frames on the batch-mode frame timer at 60 Hz: its absolute grid over
// the headless back end's timerfd, a frame run at each tick. The time is
// the mean interval; the counters give the mean and the 99th percentile.
void BM_Kavex_Paced60Hz(benchmark::State& state)
{
    if (!StartPlayerOnDemoData())
    {
        state.SkipWithError("the player did not start on the demo data");
        return;
    }
    ShellPlatform* platform = CreateShellPlatform(kShellBackendHeadless);
    if (platform == nullptr || !platform->Initialize())
    {
        state.SkipWithError("the headless shell back end did not start");
        delete platform;
        return;
    }
    IntervalFigures last;
    for (auto _ : state)
    {
        ShellFrameSchedule schedule;
        schedule.Start(platform->GetMonotonicNanoseconds(), BatchTimerIntervalNanoseconds(60.0f));
        std::vector<double> ticks;
        ticks.reserve(kPacedFrames);
        while (static_cast<int>(ticks.size()) < kPacedFrames)
        {
            platform->ArmFrameTimer(schedule.GetNextDeadline());
            ShellEvent event;
            if (!platform->WaitForEvent(event))
                break;
            if (event.type != kShellEventFrameTimer)
                continue;
            ticks.push_back(platform->GetMonotonicNanoseconds() / 1000.0);
            RunFrame();
            schedule.Advance(platform->GetMonotonicNanoseconds());
        }
        last = SummariseIntervals(ticks);
        state.SetIterationTime(last.mean / 1e6);
        state.counters["p99_us"] = last.p99;
    }
    state.counters["mean_us"] = last.mean;
    platform->Shutdown();
    delete platform;
}

void BM_Peer_Paced60Hz(benchmark::State& state)
{
    if (!PeerAvailable(state))
        return;
    const std::string project = PeerProject("p2");
    IntervalFigures last;
    for (auto _ : state)
    {
        const ChildRun run = RunChild({kPeerProgram, "--path", project},
                                      PeerEnvironment({{"N", "0"}, {"FRAMES", "600"}, {"TARGET_FPS", "60"}}));
        if (!ResultField(run.output, "mean_us", last.mean) || !ResultField(run.output, "p99_us", last.p99))
        {
            state.SkipWithError("the peer printed no result");
            return;
        }
        state.SetIterationTime(last.mean / 1e6);
        state.counters["p99_us"] = last.p99;
    }
    state.counters["mean_us"] = last.mean;
}

// --- A quit by SIGTERM ----------------------------------------------------------

// A peer project written into the build folder: its main scene's script
// is `script`, run by a plain Node.
std::string WritePeerProject(const char* name, const char* script)
{
    const std::string project = std::string(KAVEX_BENCH_DATA) + "/" + name;
    mkdir(KAVEX_BENCH_DATA, 0755);
    mkdir(project.c_str(), 0755);
    const std::string settings = std::string("config_version=4\n\n[application]\nconfig/name=\"") + name +
                                 "\"\nrun/main_scene=\"res://main.tscn\"\n\n[logging]\n"
                                 "file_logging/enable_file_logging=false\n";
    const std::pair<const char*, const char*> files[] = {
        {"project.godot", settings.c_str()},
        {"main.tscn", "[gd_scene load_steps=2 format=2]\n\n[ext_resource path=\"res://main.gd\" type=\"Script\" "
                      "id=1]\n\n[node name=\"Main\" type=\"Node\"]\nscript = ExtResource( 1 )\n"},
        {"main.gd", script}};
    for (const auto& file : files)
    {
        FILE* out = std::fopen((project + "/" + file.first).c_str(), "w");
        if (out == nullptr)
            return std::string();
        const bool written = std::fputs(file.second, out) >= 0;
        if (std::fclose(out) != 0 || !written)
            return std::string();
    }
    return project;
}

// The peer's project for the quit: it prints one line at its first frame
// and runs on.
std::string PeerFirstFrameProject()
{
    return WritePeerProject("peer-first-frame", "extends Node\nvar frames = 0\nfunc _process(delta):\n"
                                                "\tframes += 1\n\tif frames == 1:\n\t\tprint(\"FIRST_FRAME\")\n");
}

// The peer's project for the start-up: it prints one line in its first
// _process and quits.
std::string PeerFirstProcessProject()
{
    return WritePeerProject("peer-first-process",
                            "extends Node\nvar frames = 0\nfunc _process(delta):\n\tframes += 1\n"
                            "\tif frames == 1:\n\t\tprint(\"FIRST_PROCESS\")\n\t\tget_tree().quit()\n");
}

// Times each iteration's signal-to-exit; `quitsCleanly` asks for exit
// status 0 (ours quits; the peer dies by the signal's default action, which
// the counter "by_signal" tells).
void RunSignalToExit(benchmark::State& state, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment, const char* marker, bool quitsCleanly)
{
    int bySignal = 0;
    for (auto _ : state)
    {
        const SignalledRun run = RunChildAndSignalAtLine(arguments, environment, marker, SIGTERM);
        if (!run.sawLine || !run.exited)
        {
            state.SkipWithError("the child did not reach its line or was not reaped");
            return;
        }
        if (quitsCleanly && run.exitStatus != 0)
        {
            state.SkipWithError("the player did not exit with 0 on SIGTERM");
            return;
        }
        bySignal += run.endingSignal != 0;
        state.SetIterationTime(run.exitMicroseconds / 1e6);
    }
    state.counters["by_signal"] = bySignal;
}

void BM_Kavex_SignalToExit(benchmark::State& state)
{
    RunSignalToExit(state, {KAVEX_PLAYER, "-batchmode", "-nographics", "-logfile", "-"}, PeerEnvironment({}),
                    "Player loop started", true);
}

void BM_Peer_SignalToExit(benchmark::State& state)
{
    if (!PeerAvailable(state))
        return;
    const std::string project = PeerFirstFrameProject();
    if (project.empty())
    {
        state.SkipWithError("the peer's project could not be written");
        return;
    }
    RunSignalToExit(state, {kPeerProgram, "--path", project}, PeerEnvironment({}), "FIRST_FRAME", false);
}

// --- Start-up --------------------------------------------------------------------

// From the fork to the line that the first frame's script prints: ours the
// demo's "Demo: Update 1" (then SIGTERM ends it), the peer's its first
// _process (which quits it).
void RunExecToLine(benchmark::State& state, const std::vector<std::string>& arguments, const char* marker,
                   int signalNumber)
{
    for (auto _ : state)
    {
        const SignalledRun run = RunChildAndSignalAtLine(arguments, PeerEnvironment({}), marker, signalNumber);
        if (!run.sawLine || !run.exited)
        {
            state.SkipWithError("the child did not reach its line or was not reaped");
            return;
        }
        state.SetIterationTime(run.lineMicroseconds / 1e6);
    }
}

void BM_Kavex_ExecToFirstUpdate(benchmark::State& state)
{
    RunExecToLine(state, {KAVEX_PLAYER, "-batchmode", "-nographics", "-logfile", "-"}, "Demo: Update 1", SIGTERM);
}

void BM_Peer_ExecToFirstProcess(benchmark::State& state)
{
    if (!PeerAvailable(state))
        return;
    const std::string project = PeerFirstProcessProject();
    if (project.empty())
    {
        state.SkipWithError("the peer's project could not be written");
        return;
    }
    RunExecToLine(state, {kPeerProgram, "--path", project}, "FIRST_PROCESS", 0);
}

// Each process or paced run takes a second or more: a few iterations do.
BENCHMARK(BM_Kavex_NestedSceneLoad10k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_NestedSceneLoad10k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
#if KAVEX_BENCH_PLAYER_FRAMES
BENCHMARK(BM_Kavex_DemoSceneFrame)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_Peer_EmptyFrame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kavex_Paced60Hz)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_Paced60Hz)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kavex_SignalToExit)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SignalToExit)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// One after the other, as the quit pair: repeat the run to see the spread.
BENCHMARK(BM_Kavex_ExecToFirstUpdate)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ExecToFirstProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Reads the counter's median over repetitions (or its single value).
bool Counter(const std::map<std::string, std::map<std::string, double>>& counters, const std::string& name,
             double& value)
{
    auto found = counters.find(name);
    if (found == counters.end())
        return false;
    value = found->second.count("median") ? found->second.at("median") : found->second.at("");
    return true;
}

// Keeps the counters of every run besides the times.
class PlayerReporter : public bench::RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const std::string aggregate = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "";
            if (run.run_type == Run::RT_Aggregate && aggregate != "median")
                continue;
            for (const auto& counter : run.counters)
                counters[run.run_name.str() + "." + counter.first][aggregate] = counter.second.value;
        }
        RatioReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> counters;
};

std::string RunName(const char* function)
{
    return std::string(function) + "/iterations:" +
           (std::strstr(function, "Load")           ? "5"
            : std::strstr(function, "EmptyFrame")   ? "2"
            : std::strstr(function, "SignalToExit") ? "10"
            : std::strstr(function, "ExecToFirst")  ? "10"
                                                    : "1") +
           "/manual_time";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load-child") == 0)
        return LoadChild(argv[2]);

    benchmark::Initialize(&argc, argv);
    PlayerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::string oursLoad = RunName("BM_Kavex_NestedSceneLoad10k");
    const std::string peerLoad = RunName("BM_Peer_NestedSceneLoad10k");
    const std::string oursPaced = RunName("BM_Kavex_Paced60Hz");
    const std::string peerPaced = RunName("BM_Peer_Paced60Hz");
    bench::PrintRatios(reporter, {{oursLoad, peerLoad, 0.5},
                                  {"BM_Kavex_DemoSceneFrame", RunName("BM_Peer_EmptyFrame"), 1.0},
                                  {oursPaced, peerPaced, 0},
                                  {RunName("BM_Kavex_SignalToExit"), RunName("BM_Peer_SignalToExit"), 1.0},
                                  {RunName("BM_Kavex_ExecToFirstUpdate"), RunName("BM_Peer_ExecToFirstProcess"), 0.8}});

    double oursGrowth, peerGrowth;
    if (Counter(reporter.counters, oursLoad + ".growth_MiB", oursGrowth) &&
        Counter(reporter.counters, peerLoad + ".growth_MiB", peerGrowth))
        std::printf("  nested scene memory growth: ours %.1f MiB, peer %.1f MiB (goal: no larger%s)\n", oursGrowth,
                    peerGrowth, oursGrowth <= peerGrowth ? "" : ", missed");
    double oursMean, oursP99, peerP99;
    if (Counter(reporter.counters, oursPaced + ".mean_us", oursMean) &&
        Counter(reporter.counters, oursPaced + ".p99_us", oursP99) &&
        Counter(reporter.counters, peerPaced + ".p99_us", peerP99))
    {
        const double drift = std::abs(oursMean - kTargetIntervalMicroseconds) / kTargetIntervalMicroseconds;
        std::printf("  paced 60 Hz: mean %.1f us, %.2f%% off 16666.7 (goal within 0.5%%%s)\n", oursMean, drift * 100,
                    drift <= 0.005 ? "" : ", missed");
        std::printf("  paced 60 Hz p99: ours %.0f us vs peer %.0f us, %.2fx (goal 1.00x%s)\n", oursP99, peerP99,
                    oursP99 / peerP99, oursP99 <= peerP99 ? "" : ", missed");
    }
    double oursQuit, peerQuit, peerBySignal;
    if (reporter.Time(RunName("BM_Kavex_SignalToExit"), oursQuit) &&
        reporter.Time(RunName("BM_Peer_SignalToExit"), peerQuit) &&
        Counter(reporter.counters, RunName("BM_Peer_SignalToExit") + ".by_signal", peerBySignal))
        std::printf("  SIGTERM to exit: ours %.1f ms (exit status 0), peer %.1f ms (%s)\n", oursQuit, peerQuit,
                    peerBySignal > 0 ? "ended by the signal" : "exits by itself");
    double oursStart, peerStart;
    if (reporter.Time(RunName("BM_Kavex_ExecToFirstUpdate"), oursStart) &&
        reporter.Time(RunName("BM_Peer_ExecToFirstProcess"), peerStart))
        std::printf("  exec to the first frame's script: ours %.1f ms (\"Demo: Update 1\"), peer %.1f ms (first "
                    "_process)\n",
                    oursStart, peerStart);
    if (const char* reason = bench::PeerSkipReason())
        std::printf("  the peer's cases were skipped: %s\n", reason);
#if !KAVEX_BENCH_PLAYER_FRAMES
    std::printf("  (the demo-scene frame is measured once the player loop and start-up are built)\n");
#endif
    return 0;
}
