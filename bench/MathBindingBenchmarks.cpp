// The math bindings from C#, beside an anchor measured in the same run:
// Quaternion.Slerp (the wrapper, the internal call, the clamp and our
// slerp) against an internal call of the same shape whose body is glm's
// slerp (the runtime's transition plus the reference math); goal at most
// 1.3x. Each is called 1,000 times in a C# loop, between two rotations far
// enough apart that every call takes the full slerp.
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "BenchScriptingRuntime.h"
#include "BenchmarkRatios.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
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
        if (!bench::StartBenchScriptingRuntime("MathBindingBenchmarks", "MathBindingBench"))
            return nullptr;
        RegisterScriptingInternalCall("KavexBench.MathBindingBench::ReferenceSlerp", &MathBindingBench_ReferenceSlerp);
        started = true;
    }
    ScriptingClassPtr klass = GetMonoManagerPtr()->GetMonoClass("MathBindingBench", "KavexBench");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, 1) : nullptr;
}

void RunSlerpLoop(benchmark::State& state, const char* method)
{
    MonoMethod* loop = SlerpLoop(method);
    if (loop == nullptr)
    {
        state.SkipWithError("the scripting runtime or the benchmark scripts did not start");
        return;
    }
    int count = kSlerpsPerIteration;
    void* arguments[] = {&count};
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
    state.SetItemsProcessed(state.iterations() * kSlerpsPerIteration);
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
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ThreadAndSerializationSafeCheckInitFromMainThread();
    const std::vector<bench::RatioPair> pairs = {
        {"QuaternionSlerp_Ours", "QuaternionSlerp_EmptyCallPlusGlm", 1.3},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
