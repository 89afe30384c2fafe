// Internal calls from C# beside their anchors, in one run:
// - PropertyNameUtils.PropertyNameFromString of a 16-character name, 1,000
//   conversions a pass from a script loop, against zlib's crc32 of the
//   same 16 bytes 1,000 times (goal: at most 2x). Ours pays the call into
//   the engine and the read of the managed string; the anchor only hashes.
// The runtime is started as the player starts it, on the build's demo data
// folder, with the benchmark scripts as the game's assembly.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "BenchScriptingRuntime.h"
#include "BenchmarkRatios.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kConversionsPerPass = 1000;
const char kName[] = "_BumpScaleFactor";

void PropertyName_FromScript(benchmark::State& state)
{
    if (!bench::StartBenchScriptingRuntime("BindingBenchmarks", "BenchCounter"))
    {
        state.SkipWithError("the scripting runtime did not start");
        return;
    }
    MonoClass* klass = GetMonoManagerPtr()->GetMonoClass("BenchPropertyNames", "KavexBench");
    MonoMethod* convert = klass != nullptr ? mono_class_get_method_from_name(klass, "Convert", 2) : nullptr;
    if (convert == nullptr)
    {
        state.SkipWithError("the benchmark scripts have no BenchPropertyNames.Convert");
        return;
    }
    MonoString* name = MonoStringNew(kName);
    int count = kConversionsPerPass;
    void* arguments[] = {name, &count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(convert, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("the conversion raised");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kConversionsPerPass);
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
    // The bindings serve the main thread only; this one is it.
    ThreadAndSerializationSafeCheckInitFromMainThread();
    const std::vector<bench::RatioPair> pairs = {
        {"PropertyName_FromScript", "PropertyName_ZlibCrc32", 2.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
