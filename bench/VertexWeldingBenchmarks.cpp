// WeldVertexArray against meshoptimizer's vertex remap on the same mesh: a
// 128 x 128 grid of quads whose four corners are each quad's own, so that
// 65,536 vertices weld to the 16,641 grid points.
//
// Both sides start each iteration from fresh copies of the vertex and index
// lists (ours welds in place); the anchor then computes the remap only, and
// the second pair adds meshoptimizer's rewriting of both lists, the whole of
// what a weld does.

#include <meshoptimizer.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/VertexWelding.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const int kGridQuads = 128;
const size_t kWeldVertexCount = size_t(kGridQuads) * kGridQuads * 4;

struct WeldMesh
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
};

const WeldMesh& GridMesh()
{
    static WeldMesh mesh;
    if (!mesh.vertices.empty())
        return mesh;
    for (int row = 0; row < kGridQuads; ++row)
        for (int column = 0; column < kGridQuads; ++column)
        {
            const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
            const float x = column * 0.25f, z = row * 0.25f;
            mesh.vertices.push_back(Vector3f(x, 0.0f, z));
            mesh.vertices.push_back(Vector3f(x + 0.25f, 0.0f, z));
            mesh.vertices.push_back(Vector3f(x + 0.25f, 0.0f, z + 0.25f));
            mesh.vertices.push_back(Vector3f(x, 0.0f, z + 0.25f));
            const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
            for (uint16_t corner : quad)
                mesh.indices.push_back(static_cast<uint16_t>(first + corner));
        }
    return mesh;
}

template<class T>
void CopyInto(dynamic_array<T>& destination, const std::vector<T>& source)
{
    destination.resize_uninitialized(source.size());
    memcpy(destination.data(), source.data(), source.size() * sizeof(T));
}

void WeldVertexArray_Ours(benchmark::State& state)
{
    const WeldMesh& mesh = GridMesh();
    dynamic_array<Vector3f> vertices(kMemDefault);
    dynamic_array<uint16_t> indices(kMemDefault);
    dynamic_array<uint16_t> remap(kMemDefault);
    for (auto _ : state)
    {
        CopyInto(vertices, mesh.vertices);
        CopyInto(indices, mesh.indices);
        benchmark::DoNotOptimize(WeldVertexArray(vertices, indices, remap));
        benchmark::DoNotOptimize(vertices.data());
    }
    if (vertices.size() != 16641)
        state.SkipWithError("the grid did not weld to its points");
    state.SetItemsProcessed(state.iterations() * kWeldVertexCount);
}
BENCHMARK(WeldVertexArray_Ours);

void GenerateVertexRemap_Meshopt(benchmark::State& state)
{
    const WeldMesh& mesh = GridMesh();
    dynamic_array<Vector3f> vertices(kMemDefault);
    dynamic_array<uint16_t> indices(kMemDefault);
    std::vector<unsigned int> remap(kWeldVertexCount);
    size_t unique = 0;
    for (auto _ : state)
    {
        CopyInto(vertices, mesh.vertices);
        CopyInto(indices, mesh.indices);
        unique = meshopt_generateVertexRemap(remap.data(), static_cast<const unsigned int*>(nullptr), kWeldVertexCount,
                                             vertices.data(), kWeldVertexCount, sizeof(Vector3f));
        benchmark::DoNotOptimize(remap.data());
    }
    if (unique != 16641)
        state.SkipWithError("the grid did not weld to its points");
    state.SetItemsProcessed(state.iterations() * kWeldVertexCount);
}
BENCHMARK(GenerateVertexRemap_Meshopt);

void RemapAndRewrite_Meshopt(benchmark::State& state)
{
    const WeldMesh& mesh = GridMesh();
    dynamic_array<Vector3f> vertices(kMemDefault);
    dynamic_array<uint16_t> indices(kMemDefault);
    std::vector<unsigned int> remap(kWeldVertexCount);
    std::vector<Vector3f> welded(kWeldVertexCount);
    std::vector<uint16_t> remappedIndices(mesh.indices.size());
    for (auto _ : state)
    {
        CopyInto(vertices, mesh.vertices);
        CopyInto(indices, mesh.indices);
        meshopt_generateVertexRemap(remap.data(), static_cast<const unsigned int*>(nullptr), kWeldVertexCount,
                                    vertices.data(), kWeldVertexCount, sizeof(Vector3f));
        meshopt_remapVertexBuffer(welded.data(), vertices.data(), kWeldVertexCount, sizeof(Vector3f), remap.data());
        meshopt_remapIndexBuffer(remappedIndices.data(), indices.data(), indices.size(), remap.data());
        benchmark::DoNotOptimize(welded.data());
        benchmark::DoNotOptimize(remappedIndices.data());
    }
    state.SetItemsProcessed(state.iterations() * kWeldVertexCount);
}
BENCHMARK(RemapAndRewrite_Meshopt);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"WeldVertexArray_Ours", "GenerateVertexRemap_Meshopt", 1.5},
                                     {"WeldVertexArray_Ours", "RemapAndRewrite_Meshopt"}});
}
