// Times the transform hierarchy beside anchors measured in the same run:
// - TransformPoint of the leaves of 1024 chains 8 deep, against Eigen doing
//   t + q * (s * v) per level over the same parent indices;
// - the change collection over 1000 roots of 500 transforms each, all
//   changed for one system, against tbb::parallel_for doing the same sweep
//   (walk each storage's thread, test and clear the bit, append through an
//   atomic cursor in batches of 32);
// - the peer engine's hierarchy case: 1250 chains 8 deep, every root
//   rotated each frame and every leaf's world position read. The peer
//   (godot3-server, when on PATH) runs its project p5 in the same run; its
//   recompute cost per node is the difference of its leaf read time with
//   moving roots and without, over its 10,000 nodes, and is set against
//   our leaf reads after a move (we cache nothing, so every read composes
//   the chain); the whole frames are compared too.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformMatrices.h"
#include "Runtime/Transform/TransformSpaceMath.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
std::mt19937& Random()
{
    static std::mt19937 random(777);
    return random;
}

float Uniform()
{
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(Random());
}

Quaternionf RandomRotation()
{
    Vector3f axis(Uniform(), Uniform(), Uniform());
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float angle = Uniform();
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

Transform* MakeTransform()
{
    GameObject* gameObject = Object::Produce<GameObject>();
    gameObject->Reset();
    Transform* transform = Object::Produce<Transform>();
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    transform->EnsureTransformHierarchyExists();
    return transform;
}

// chains of depth transforms, each below the previous one, with random
// local placements; returns the leaves and fills roots.
std::vector<Transform*> MakeChains(int chains, int depth, std::vector<Transform*>* roots)
{
    std::vector<Transform*> leaves;
    for (int c = 0; c < chains; c++)
    {
        Transform* parent = nullptr;
        for (int d = 0; d < depth; d++)
        {
            Transform* t = MakeTransform();
            t->SetLocalRotation(RandomRotation());
            t->SetLocalPosition(Vector3f(Uniform(), 1.0f, Uniform()));
            t->SetLocalScale(Vector3f(1.0f + Uniform() * 0.1f, 1.0f, 1.0f - Uniform() * 0.1f));
            if (parent != nullptr)
                t->SetParent(parent, Transform::kLocalSpaceStays);
            else if (roots != nullptr)
                roots->push_back(t);
            parent = t;
        }
        leaves.push_back(parent);
    }
    return leaves;
}

// --- TransformPoint at depth 8 -------------------------------------------

const int kPointChains = 1024;
const int kPointDepth = 8;

std::vector<Transform*>& PointLeaves()
{
    static std::vector<Transform*> leaves = MakeChains(kPointChains, kPointDepth, nullptr);
    return leaves;
}

void TransformPointDepth8_Ours(benchmark::State& state)
{
    std::vector<TransformAccessReadOnly> accesses;
    for (Transform* t : PointLeaves())
        accesses.push_back(t->GetTransformAccess());
    const math::float3 point(0.25f, 0.5f, 0.75f);
    for (auto _ : state)
    {
        for (const TransformAccessReadOnly& a : accesses)
        {
            math::float3 p = TransformPoint(a, point);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(accesses.size()));
}

// The same levels in Eigen's types, laid out as the storages are: one
// array of levels per chain with its parent indices.
struct EigenLevel
{
    Eigen::Vector3f t;
    Eigen::Quaternionf q;
    Eigen::Vector3f s;
};

void TransformPointDepth8_Eigen(benchmark::State& state)
{
    struct Chain
    {
        std::vector<EigenLevel> levels;
        std::vector<int> parents;
        int leaf;
    };
    std::vector<Chain> chains;
    for (Transform* t : PointLeaves())
    {
        const TransformAccessReadOnly a = t->GetTransformAccess();
        const TransformHierarchy& h = *a.hierarchy;
        Chain chain;
        const uint32_t count = h.deepChildCount[0];
        for (uint32_t i = 0; i < count; i++)
        {
            const Vector3f lt = TransformInternal::ToVector3(h.localTransforms[i].t);
            const Quaternionf lq = TransformInternal::ToQuaternion(h.localTransforms[i].q);
            const Vector3f ls = TransformInternal::ToVector3(h.localTransforms[i].s);
            chain.levels.push_back(EigenLevel{Eigen::Vector3f(lt.x, lt.y, lt.z),
                                              Eigen::Quaternionf(lq.w, lq.x, lq.y, lq.z),
                                              Eigen::Vector3f(ls.x, ls.y, ls.z)});
            chain.parents.push_back(h.parentIndices[i]);
        }
        chain.leaf = a.index;
        chains.push_back(std::move(chain));
    }
    const Eigen::Vector3f point(0.25f, 0.5f, 0.75f);
    for (auto _ : state)
    {
        for (const Chain& chain : chains)
        {
            Eigen::Vector3f p = point;
            for (int slot = chain.leaf; slot >= 0; slot = chain.parents[slot])
            {
                const EigenLevel& l = chain.levels[slot];
                p = l.t + l.q * l.s.cwiseProduct(p);
            }
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chains.size()));
}

BENCHMARK(TransformPointDepth8_Ours);
BENCHMARK(TransformPointDepth8_Eigen);

// --- change collection over 1000 x 500 -----------------------------------

const int kCollectionRoots = 1000;
const int kCollectionChildren = 499; // plus the root: 500 a storage

struct CollectionSetup
{
    std::vector<TransformHierarchy*> storages;
    TransformChangeSystemHandle system;
};

CollectionSetup& Collection()
{
    static CollectionSetup setup = []
    {
        CollectionSetup s;
        TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
        s.system = dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
        for (int r = 0; r < kCollectionRoots; r++)
        {
            Transform* root = MakeTransform();
            root->SetHierarchyCapacity(kCollectionChildren + 1);
            for (int c = 0; c < kCollectionChildren; c++)
                MakeTransform()->SetParent(root, Transform::kLocalSpaceStays);
            TransformHierarchy& h = *root->GetTransformAccess().hierarchy;
            for (uint32_t i = 0; i < h.deepChildCount[0]; i++)
                dispatch.SetSystemInterested(TransformAccess{&h, static_cast<int32_t>(i)}, s.system, true);
            s.storages.push_back(&h);
        }
        return s;
    }();
    return setup;
}

// Every transform changed for the system, every storage listed.
void MarkAllChanged(CollectionSetup& s)
{
    const uint32_t bit = 1u << s.system.index;
    for (TransformHierarchy* h : s.storages)
    {
        for (uint32_t i = 0; i < h->deepChildCount[0]; i++)
            h->systemChanged[i] |= bit;
        h->combinedSystemChanged |= bit;
        TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(*h);
    }
}

void ChangeCollection_Ours(benchmark::State& state)
{
    CollectionSetup& s = Collection();
    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    for (auto _ : state)
    {
        state.PauseTiming();
        MarkAllChanged(s);
        state.ResumeTiming();
        TransformChangeDispatch::gTransformChangeDispatch->GetAndClearChangedTransforms(s.system, changed, nullptr);
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.storages.size()) * (kCollectionChildren + 1));
}

void ChangeCollection_TbbParallelFor(benchmark::State& state)
{
    CollectionSetup& s = Collection();
    const uint32_t bit = 1u << s.system.index;
    std::vector<TransformAccessReadOnly> changed(s.storages.size() * (kCollectionChildren + 1));
    for (auto _ : state)
    {
        state.PauseTiming();
        MarkAllChanged(s);
        state.ResumeTiming();
        int32_t cursor = 0;
        tbb::parallel_for(tbb::blocked_range<size_t>(0, s.storages.size()),
                          [&](const tbb::blocked_range<size_t>& r)
                          {
                              TransformAccessReadOnly batch[32];
                              uint32_t batched = 0;
                              for (size_t p = r.begin(); p != r.end(); p++)
                              {
                                  TransformHierarchy* h = s.storages[p];
                                  if ((h->combinedSystemChanged & bit) == 0)
                                      continue;
                                  // The same walk as ours: the thread in runs of consecutive
                                  // slots.
                                  int32_t slot = 0;
                                  for (;;)
                                  {
                                      int32_t link;
                                      for (;; slot++)
                                      {
                                          if (h->systemChanged[slot] & bit)
                                          {
                                              h->systemChanged[slot] &= ~bit;
                                              batch[batched].hierarchy = h;
                                              batch[batched].index = slot;
                                              if (++batched == 32)
                                              {
                                                  const int32_t at = Kavex::atomic_fetch_add_explicit(
                                                      &cursor, 32, Kavex::memory_order_relaxed);
                                                  std::copy(batch, batch + 32, changed.begin() + at);
                                                  batched = 0;
                                              }
                                          }
                                          link = h->nextIndices[slot];
                                          if (link != slot + 1)
                                              break;
                                      }
                                      if (link == -1)
                                          break;
                                      slot = link;
                                  }
                                  h->combinedSystemChanged &= ~bit;
                              }
                              const int32_t at = Kavex::atomic_fetch_add_explicit(
                                  &cursor, static_cast<int32_t>(batched), Kavex::memory_order_relaxed);
                              std::copy(batch, batch + batched, changed.begin() + at);
                          });
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.storages.size()) * (kCollectionChildren + 1));
    // The anchor leaves the storages listed; the next collection of ours
    // drops them as it would after any sweep.
    dynamic_array<TransformAccessReadOnly> rest(kMemTempAlloc);
    TransformChangeDispatch::gTransformChangeDispatch->GetAndClearChangedTransforms(s.system, rest, nullptr);
}

BENCHMARK(ChangeCollection_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ChangeCollection_TbbParallelFor)->UseRealTime()->Unit(benchmark::kMicrosecond);

// --- the peer engine's hierarchy case --------------------------------------

const int kPeerChains = 1250;
const int kPeerDepth = 8;

std::vector<Transform*>& PeerRoots()
{
    static std::vector<Transform*> roots;
    return roots;
}

std::vector<Transform*>& PeerLeaves()
{
    static std::vector<Transform*> leaves = MakeChains(kPeerChains, kPeerDepth, &PeerRoots());
    return leaves;
}

void MoveRoots()
{
    for (Transform* root : PeerRoots())
        root->RotateAroundLocal(Vector3f(0.0f, 1.0f, 0.0f), 0.01f);
}

float ReadLeaves()
{
    float sum = 0.0f;
    for (Transform* leaf : PeerLeaves())
        sum += leaf->GetPosition().x;
    return sum;
}

// One frame: every root turned by 0.01 radians about y in its own space,
// then every leaf's world position read.
void MoveRootsReadLeaves_Ours(benchmark::State& state)
{
    PeerLeaves();
    float sum = 0.0f;
    for (auto _ : state)
    {
        MoveRoots();
        sum += ReadLeaves();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPeerChains * kPeerDepth);
}

// The read half alone, the roots moved before each read outside the
// timing: the world transforms composed after a move, the peer's
// recompute.
void ReadLeavesAfterMove_Ours(benchmark::State& state)
{
    PeerLeaves();
    float sum = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        MoveRoots();
        state.ResumeTiming();
        sum += ReadLeaves();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kPeerChains * kPeerDepth);
}

BENCHMARK(MoveRootsReadLeaves_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLeavesAfterMove_Ours)->Unit(benchmark::kMicrosecond);

struct PeerResult
{
    double read = -1; // leaf read time of a frame, microseconds (median)
    double work = -1; // move and read of a frame, microseconds (median)
};

// One run of the peer's project in the given mode.
PeerResult RunPeer(const char* mode)
{
    PeerResult result;
    char folder[] = "/tmp/kavex-peer-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return result;
    const std::string home(folder);
    const std::string command = "HOME=" + home + " XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" + home +
                                "/data XDG_CACHE_HOME=" + home + "/cache MODE=" + mode +
                                " godot3-server --path /work/shared/peers/godot3/p5 --fixed-fps 60 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr)
    {
        char line[1024];
        while (fgets(line, sizeof(line), pipe) != nullptr)
        {
            if (strncmp(line, "RESULT", 6) != 0)
                continue;
            if (const char* read = strstr(line, "read_p50_us="))
                result.read = atof(read + strlen("read_p50_us="));
            if (const char* work = strstr(line, "work_p50_us="))
                result.work = atof(work + strlen("work_p50_us="));
        }
        pclose(pipe);
    }
    const std::string cleanup = "rm -rf " + home;
    if (system(cleanup.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", home.c_str());
    return result;
}

bool PeerAvailable()
{
    return system("command -v godot3-server >/dev/null 2>&1") == 0;
}
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    JobSystem::CreateJobSystem();

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintRatios(reporter,
                       {{"TransformPointDepth8_Ours", "TransformPointDepth8_Eigen", 1.2},
                        {"ChangeCollection_Ours/real_time", "ChangeCollection_TbbParallelFor/real_time", 1.2}});

    const double nodes = kPeerChains * kPeerDepth;
    double frame, read;
    if (!reporter.Time("MoveRootsReadLeaves_Ours", frame) || !reporter.Time("ReadLeavesAfterMove_Ours", read))
        return 0;
    // Both reported in microseconds.
    const double oursFrame = frame * 1000.0 / nodes, oursRead = read * 1000.0 / nodes;
    printf("\nours: world positions after a move %.2f ns a node; whole frame (move and read) %.2f ns a node\n",
           oursRead, oursFrame);
    if (!PeerAvailable())
    {
        printf("peer engine: godot3-server not found on PATH, no ratio\n");
        return 0;
    }
    std::vector<double> recompute, work;
    for (int i = 0; i < 3; i++)
    {
        const PeerResult moving = RunPeer("move_read");
        const PeerResult still = RunPeer("read_only");
        if (moving.read > 0 && still.read > 0)
            recompute.push_back((moving.read - still.read) * 1000.0 / nodes);
        if (moving.work > 0)
            work.push_back(moving.work * 1000.0 / nodes);
    }
    if (recompute.empty() || work.empty())
    {
        printf("peer engine: no RESULT line, no ratio\n");
        return 0;
    }
    std::sort(recompute.begin(), recompute.end());
    std::sort(work.begin(), work.end());
    const double peerRecompute = recompute[recompute.size() / 2], peerWork = work[work.size() / 2];
    printf("peer engine (godot3 p5, median of %zu runs): world transform recompute %.2f ns a node; whole frame %.2f ns "
           "a node\n",
           recompute.size(), peerRecompute, peerWork);
    printf("  ReadLeavesAfterMove_Ours vs godot3 recompute %.2fx (goal 0.30x%s)\n", oursRead / peerRecompute,
           oursRead / peerRecompute <= 0.3 ? "" : ", missed");
    printf("  MoveRootsReadLeaves_Ours vs godot3 frame     %.2fx\n", oursFrame / peerWork);
    JobSystem::DestroyJobSystem();
    return 0;
}
