// Preparing the parameters of one draw: GpuProgramParameters::PrepareValues
// of 20 value parameters (6 floats, 10 vectors, 4 matrices) from a local
// sheet of 8 properties and a global one of 64, against the least any
// preparation does: copying the same bytes and 20 std::lower_bound lookups
// in a sorted name array of the same sizes.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const double kPrepareValuesGoal = 1.5;
const int kParamFloats = 6, kParamVectors = 10, kParamMatrices = 4;
const int kParamCount = kParamFloats + kParamVectors + kParamMatrices;
const int kGlobalProperties = 64;

Trexel::FastPropertyName BenchName(const std::string& text)
{
    Trexel::FastPropertyName name;
    name.Init(text.c_str());
    return name;
}

struct PrepareScene
{
    GpuProgramParameters params;
    ShaderPropertySheet local;
    ShaderPropertySheet global;
    BuiltinShaderParamValues builtins;
    std::vector<int> sortedNames; // the anchor's lookup table: all sheet names

    PrepareScene()
    {
        // Every third parameter comes from the material, the rest from the
        // globals, which also hold properties no parameter reads.
        for (int i = 0; i < kParamCount; ++i)
        {
            const std::string text = "_BenchParam" + std::to_string(i);
            ShaderPropertySheet& sheet = i % 3 == 0 ? local : global;
            if (i < kParamFloats)
            {
                params.AddVectorParam(text.c_str(), i, 0, kShaderParamFloat, 1, -1, nullptr);
                sheet.SetFloat(BenchName(text), float(i));
            }
            else if (i < kParamFloats + kParamVectors)
            {
                params.AddVectorParam(text.c_str(), i, 0, kShaderParamFloat, 4, -1, nullptr);
                sheet.SetVector(BenchName(text), Vector4f(float(i), 1, 2, 3));
            }
            else
            {
                params.AddMatrixParam(text.c_str(), i, 0, kShaderParamFloat, 4, 4, -1, nullptr);
                sheet.SetMatrix(BenchName(text), Matrix4x4f::identity);
            }
        }
        for (int i = 0; global.GetPropertyCount() < kGlobalProperties; ++i)
            global.SetVector(BenchName("_BenchGlobal" + std::to_string(i)), Vector4f(1, 1, 1, 1));
        while (local.GetPropertyCount() < 8)
            local.SetFloat(BenchName("_BenchLocal" + std::to_string(local.GetPropertyCount())), 1.0f);
        params.UpdatePrepareValuesMaximumBufferSize();
        for (const ShaderPropertySheet* sheet : {&local, &global})
            for (int p = 0; p < sheet->GetPropertyCount(); ++p)
                sortedNames.push_back(sheet->GetName(p).index);
        std::sort(sortedNames.begin(), sortedNames.end());
    }
};

PrepareScene& Scene()
{
    static PrepareScene* scene = new PrepareScene();
    return *scene;
}

void BM_PrepareValues(benchmark::State& state)
{
    PrepareScene& scene = Scene();
    dynamic_array<uint8_t> buffer;
    GfxPatchInfo patches;
    const bool withPatches = state.range(0) != 0;
    for (auto _ : state)
    {
        buffer.resize_uninitialized(0); // keeps the room, as a command queue does
        patches.Reset();
        scene.params.PrepareValues(scene.local, scene.global, scene.builtins, buffer, 0,
                                   withPatches ? &patches : nullptr, nullptr);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyAndLowerBound(benchmark::State& state)
{
    PrepareScene& scene = Scene();
    dynamic_array<uint8_t> prepared;
    scene.params.PrepareValues(scene.local, scene.global, scene.builtins, prepared, 0, nullptr, nullptr);
    dynamic_array<uint8_t> buffer;
    buffer.reserve(prepared.size());
    std::vector<int> keys;
    for (const GpuProgramParameters::ValueParameter& param : scene.params.GetValueParams())
        keys.push_back(param.name.index);
    for (auto _ : state)
    {
        buffer.resize_uninitialized(prepared.size());
        std::memcpy(buffer.data(), prepared.data(), prepared.size());
        for (int key : keys)
            benchmark::DoNotOptimize(std::lower_bound(scene.sortedNames.begin(), scene.sortedNames.end(), key));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        buffer.resize_uninitialized(0);
    }
}

BENCHMARK(BM_PrepareValues)->Name("PrepareValues/20")->Arg(0);
BENCHMARK(BM_PrepareValues)->Name("PrepareValuesWithPatches/20")->Arg(1);
BENCHMARK(BM_MemcpyAndLowerBound)->Name("MemcpyAndLowerBound/20");
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return bench::RunInterleavedAndPrintRatios(argc, argv,
                                               {{"PrepareValues/20/0", "MemcpyAndLowerBound/20", kPrepareValuesGoal},
                                                {"PrepareValuesWithPatches/20/1", "MemcpyAndLowerBound/20", 0}});
}
