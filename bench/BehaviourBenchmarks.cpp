// Times the two per-frame walks of the behaviour services beside plain
// standard containers doing the same work in the same run:
//   - an update pass of a behaviour manager over 10,000 behaviours against a
//     std::vector of the same behaviours called virtually (goal 1.3x);
//   - 100,000 delayed calls scheduled and run in one pass against a
//     std::multiset<double> filled with the same due times and emptied from
//     the front (goal 1.0x).
// Prints our time over the anchor's.
#include <random>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// A behaviour whose Update does the least a script's can: count.
class BenchUpdateBehaviour : public Behaviour
{
    KAVEX_DECLARE_OBJECT(BenchUpdateBehaviour, Behaviour);

public:
    BenchUpdateBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}
    void Update() override { ++updates; }

    BehaviourListNode node;
    uint64_t updates = 0;

protected:
    ~BenchUpdateBehaviour() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(BenchUpdateBehaviour, 992501, kTypeNoFlags);

namespace
{
const int kBehaviourCount = 10000;
const int kDelayedCallCount = 100000;

std::vector<BenchUpdateBehaviour*>& Behaviours()
{
    static std::vector<BenchUpdateBehaviour*> behaviours;
    if (behaviours.empty())
        for (int i = 0; i < kBehaviourCount; ++i)
            behaviours.push_back(Object::Produce<BenchUpdateBehaviour>());
    return behaviours;
}

void BehaviourPass_Manager(benchmark::State& state)
{
    BehaviourManager manager;
    for (BenchUpdateBehaviour* behaviour : Behaviours())
        manager.AddBehaviour(behaviour->node, 0);
    for (auto _ : state)
        manager.Update();
    for (BenchUpdateBehaviour* behaviour : Behaviours())
        manager.RemoveBehaviour(behaviour->node);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

void BehaviourPass_VectorOfVirtualCalls(benchmark::State& state)
{
    std::vector<Behaviour*> behaviours(Behaviours().begin(), Behaviours().end());
    for (auto _ : state)
        for (Behaviour* behaviour : behaviours)
            behaviour->Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

// The clocks of a frame long after every call is due.
struct BenchDelayedCallClock : IDelayedCallClock
{
    double now = 0.0;
    double GetFixedStepTime() const override { return now; }
    double GetFrameTime() const override { return now; }
    double GetActiveTime() const override { return now; }
    int GetFrameCount() const override { return 0; }
};

const std::vector<float>& DueDelays()
{
    static std::vector<float> delays;
    if (delays.empty())
    {
        std::mt19937 random(98);
        std::uniform_real_distribution<float> delay(0.0f, 100.0f);
        for (int i = 0; i < kDelayedCallCount; ++i)
            delays.push_back(delay(random));
    }
    return delays;
}

uint64_t gDelayedCallsRun = 0;

CallObjectState BenchDelayedCall(Object*, void*)
{
    ++gDelayedCallsRun;
    return kCallObjectDone;
}

void DelayedCalls_Manager(benchmark::State& state)
{
    BenchDelayedCallClock clock;
    IDelayedCallClock* previous = SetDelayedCallClock(&clock);
    DelayedCallManager* manager = Object::Produce<DelayedCallManager>();
    const PPtr<Object> object(manager);
    const std::vector<float>& delays = DueDelays();
    for (auto _ : state)
    {
        clock.now = 0.0;
        for (float delay : delays)
            manager->Schedule(&BenchDelayedCall, object, delay, nullptr, 0.0f, nullptr,
                              DelayedCallManager::kDelayedCallFrame);
        clock.now = 1000.0;
        manager->Update(DelayedCallManager::kDelayedCallFrame);
    }
    DestroySingleObject(manager);
    SetDelayedCallClock(previous);
    state.SetItemsProcessed(state.iterations() * kDelayedCallCount);
}

void DelayedCalls_StdMultiset(benchmark::State& state)
{
    const std::vector<float>& delays = DueDelays();
    std::multiset<double> due;
    for (auto _ : state)
    {
        for (float delay : delays)
            due.insert(static_cast<double>(delay));
        const double now = 1000.0;
        while (!due.empty() && !(now < *due.begin()))
        {
            due.erase(due.begin());
            BenchDelayedCall(nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDelayedCallCount);
}

BENCHMARK(BehaviourPass_Manager);
BENCHMARK(BehaviourPass_VectorOfVirtualCalls);
BENCHMARK(DelayedCalls_Manager)->Unit(benchmark::kMillisecond);
BENCHMARK(DelayedCalls_StdMultiset)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();

    const std::vector<bench::RatioPair> pairs = {
        {"BehaviourPass_Manager", "BehaviourPass_VectorOfVirtualCalls", 1.3},
        {"DelayedCalls_Manager", "DelayedCalls_StdMultiset", 1.0},
    };
    return bench::RunAndPrintRatios(argc, argv, pairs);
}
