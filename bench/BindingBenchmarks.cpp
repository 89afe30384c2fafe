// Internal calls from C#, beside anchors measured in the same run:
// - Transform.childCount against an internal call that takes the transform
//   and does nothing (the floor of a call: the runtime's transition alone;
//   goal at most 1.25x), each called 1,000 times in a C# loop;
// - the peer engine's hierarchy case (godot3-server project p5, MODE
//   move_read): 1,250 chains 8 deep, every root turned about y and every
//   leaf's world position read, the whole frame from C# against the peer's
//   median frame of the same work (goal at most 0.5x);
// - Quaternion.Slerp (the wrapper, the internal call, the clamp and our
//   slerp) against an internal call of the same shape whose body is glm's
//   slerp (goal at most 1.3x), 1,000 calls between two rotations far enough
//   apart that every call takes the full slerp;
// - PropertyNameUtils.PropertyNameFromString of a 16-character name, 1,000
//   conversions from a script loop, against zlib's crc32 of the same 16
//   bytes 1,000 times (goal at most 2x): ours pays the call into the engine
//   and the read of the managed string, the anchor only hashes.
// The runtime is started as the player starts it, on the build's demo data
// folder, with the benchmark scripts as the game's assembly.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>
#include <zlib.h>

#include "BenchScriptingRuntime.h"
#include "BenchmarkRatios.h"
#include "PeerRuns.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kCallsPerIteration = 1000;
const int kPeerChains = 1250;
const int kPeerDepth = 8;

int BindingBench_EmptyCall(ScriptingObjectPtr)
{
    return 0;
}

MonoMethod* BenchMethod(const char* name, int parameters)
{
    ScriptingClassPtr klass = GetMonoManagerPtr()->GetMonoClass("BindingBench", "KavexBench");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
}

// The runtime, the empty call and a transform with three children, once.
MonoObject* BenchTransform()
{
    static MonoObject* wrapper = nullptr;
    if (wrapper != nullptr)
        return wrapper;
    if (!bench::StartBenchScriptingRuntime("BindingBenchmarks", "BindingBench"))
        return nullptr;
    RegisterScriptingInternalCall("KavexBench.BindingBench::EmptyCall", &BindingBench_EmptyCall);
    GameObject& parent = CreateGameObjectWithHideFlags("parent", true, 0, "Transform", nullptr);
    for (int i = 0; i < 3; ++i)
        CreateGameObjectWithHideFlags("child", true, 0, "Transform", nullptr)
            .GetTransform()
            .SetParent(&parent.GetTransform());
    wrapper = Scripting::ScriptingWrapperFor(&parent.GetTransform());
    return wrapper;
}

// Runs the script loop `loop` (static, `arguments` its parameters) once per
// iteration; each run makes `itemsPerRun` calls.
void RunScriptLoop(benchmark::State& state, MonoMethod* loop, void** arguments, int itemsPerRun)
{
    if (loop == nullptr)
    {
        state.SkipWithError("the scripting runtime or the benchmark scripts did not start");
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(loop, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the loop raised");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

void RunCallLoop(benchmark::State& state, const char* method)
{
    MonoObject* transform = BenchTransform();
    int count = kCallsPerIteration;
    void* arguments[] = {transform, &count};
    RunScriptLoop(state, transform != nullptr ? BenchMethod(method, 2) : nullptr, arguments, kCallsPerIteration);
}

void ChildCount_Ours(benchmark::State& state)
{
    RunCallLoop(state, "ChildCounts");
}
BENCHMARK(ChildCount_Ours)->Unit(benchmark::kMicrosecond);

void ChildCount_EmptyInternalCall(benchmark::State& state)
{
    RunCallLoop(state, "EmptyCalls");
}
BENCHMARK(ChildCount_EmptyInternalCall)->Unit(benchmark::kMicrosecond);

// One frame of the peer's case from C#.
void MoveRead_Ours(benchmark::State& state)
{
    static bool built = false;
    MonoMethod* frame = BenchTransform() != nullptr ? BenchMethod("MoveAndRead", 1) : nullptr;
    MonoMethod* build = frame != nullptr ? BenchMethod("BuildChains", 2) : nullptr;
    if (build == nullptr)
    {
        state.SkipWithError("the scripting runtime or the benchmark scripts did not start");
        return;
    }
    if (!built)
    {
        int chains = kPeerChains, depth = kPeerDepth;
        void* arguments[] = {&chains, &depth};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(build, nullptr, arguments, &exception);
        built = exception == nullptr;
        if (!built)
        {
            state.SkipWithError("building the chains raised");
            return;
        }
    }
    // 0.01 radians, as the peer turns its roots.
    float degrees = 0.01f * 57.29578f;
    void* arguments[] = {&degrees};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(frame, nullptr, arguments, &exception));
    }
    state.SetItemsProcessed(state.iterations() * kPeerChains * kPeerDepth);
}
BENCHMARK(MoveRead_Ours)->Unit(benchmark::kMicrosecond);

// The peer's median frame of the same work, as manual time of one frame.
void MoveRead_Peer(benchmark::State& state)
{
    if (!bench::PeerAvailable(state))
        return;
    const std::string project = bench::PeerProject("p5");
    for (auto _ : state)
    {
        double work = 0;
        const bench::ChildRun run = bench::RunChild({bench::kPeerProgram, "--path", project, "--fixed-fps", "60"},
                                                    bench::PeerEnvironment({{"MODE", "move_read"}}));
        if (!bench::ResultField(run.output, "work_p50_us", work))
        {
            state.SkipWithError("the peer printed no RESULT line");
            return;
        }
        state.SetIterationTime(work * 1e-6);
    }
    state.SetItemsProcessed(state.iterations() * kPeerChains * kPeerDepth);
}
BENCHMARK(MoveRead_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

const int kSlerpsPerIteration = 1000;

// glm keeps w first.
void MathBindingBench_ReferenceSlerp(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf* out)
{
    const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), t);
    *out = Quaternionf(q.x, q.y, q.z, q.w);
}

MonoMethod* SlerpLoop(const char* name)
{
    static bool started = false;
    if (!started)
    {
        if (!bench::StartBenchScriptingRuntime("BindingBenchmarks", "MathBindingBench"))
            return nullptr;
        RegisterScriptingInternalCall("KavexBench.MathBindingBench::ReferenceSlerp", &MathBindingBench_ReferenceSlerp);
        started = true;
    }
    ScriptingClassPtr klass = GetMonoManagerPtr()->GetMonoClass("MathBindingBench", "KavexBench");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, 1) : nullptr;
}

void RunSlerpLoop(benchmark::State& state, const char* method)
{
    int count = kSlerpsPerIteration;
    void* arguments[] = {&count};
    RunScriptLoop(state, SlerpLoop(method), arguments, kSlerpsPerIteration);
}

void QuaternionSlerp_Ours(benchmark::State& state)
{
    RunSlerpLoop(state, "Slerps");
}
BENCHMARK(QuaternionSlerp_Ours)->Unit(benchmark::kMicrosecond);

void QuaternionSlerp_EmptyCallPlusGlm(benchmark::State& state)
{
    RunSlerpLoop(state, "ReferenceSlerps");
}
BENCHMARK(QuaternionSlerp_EmptyCallPlusGlm)->Unit(benchmark::kMicrosecond);

const int kConversionsPerPass = 1000;
const char kName[] = "_BumpScaleFactor";

void PropertyName_FromScript(benchmark::State& state)
{
    MonoMethod* convert = nullptr;
    if (bench::StartBenchScriptingRuntime("BindingBenchmarks", "BenchPropertyNames"))
        if (MonoClass* klass = GetMonoManagerPtr()->GetMonoClass("BenchPropertyNames", "KavexBench"))
            convert = mono_class_get_method_from_name(klass, "Convert", 2);
    MonoString* name = convert != nullptr ? MonoStringNew(kName) : nullptr;
    int count = kConversionsPerPass;
    void* arguments[] = {name, &count};
    RunScriptLoop(state, convert, arguments, kConversionsPerPass);
}
BENCHMARK(PropertyName_FromScript)->Unit(benchmark::kMicrosecond);

void PropertyName_ZlibCrc32(benchmark::State& state)
{
    const size_t length = strlen(kName);
    for (auto _ : state)
    {
        for (int i = 0; i < kConversionsPerPass; ++i)
        {
            const char* bytes = kName;
            benchmark::DoNotOptimize(bytes);
            benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(length)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kConversionsPerPass);
}
BENCHMARK(PropertyName_ZlibCrc32)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // The player's start-up marks its main thread for the bindings' check.
    ThreadAndSerializationSafeCheckInitFromMainThread();
    const std::vector<bench::RatioPair> pairs = {
        {"ChildCount_Ours", "ChildCount_EmptyInternalCall", 1.25},
        {"MoveRead_Ours", "MoveRead_Peer/iterations:1/manual_time", 0.5},
        {"QuaternionSlerp_Ours", "QuaternionSlerp_EmptyCallPlusGlm", 1.3},
        {"PropertyName_FromScript", "PropertyName_ZlibCrc32", 2.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
