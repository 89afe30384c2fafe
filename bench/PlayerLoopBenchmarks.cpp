// One player-loop frame whose slots all hold empty steps, against the same
// number of empty functions called from a plain array: what the fixed order,
// the null tests and the fixed-step rounds cost over bare indirect calls.

#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "bench/BenchmarkRatios.h"

namespace
{
// Distinct empty functions that the optimiser cannot merge or drop; the
// barrier keeps each call a real call on both sides.
template<int N>
__attribute__((noinline)) void EmptyStep()
{
    asm volatile("" ::: "memory");
}

template<int... N>
void FillWithEmptySteps(PlayerLoopCallbacks::StepFunction* slots, std::integer_sequence<int, N...>)
{
    const PlayerLoopCallbacks::StepFunction steps[] = {EmptyStep<N>...};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
        slots[i] = steps[i];
}

// The loop calls 98 slots outside the fixed update and 14 per fixed step:
// two fixed steps make the 126 calls of the anchor.
int s_FixedStepsLeft = 0;
bool CountedFixedSteps()
{
    if (s_FixedStepsLeft == 0)
        return false;
    --s_FixedStepsLeft;
    return true;
}

void BM_PlayerLoopDispatchOurs(benchmark::State& state)
{
    const PlayerLoopCallbacks saved = gPlayerLoopCallbacks;
    FillWithEmptySteps(gPlayerLoopCallbacks.slots, std::make_integer_sequence<int, PlayerLoopCallbacks::kSlotCount>());
    const PlayerLoopFixedStepQuery previous = SetPlayerLoopFixedStepQuery(CountedFixedSteps);
    for (auto _ : state)
    {
        s_FixedStepsLeft = 2;
        PlayerLoop();
    }
    SetPlayerLoopFixedStepQuery(previous);
    gPlayerLoopCallbacks = saved;
    state.SetItemsProcessed(state.iterations() * PlayerLoopCallbacks::kSlotCount);
}
BENCHMARK(BM_PlayerLoopDispatchOurs);

PlayerLoopCallbacks::StepFunction s_AnchorSteps[PlayerLoopCallbacks::kSlotCount];

void BM_PlayerLoopDispatchFunctionArray(benchmark::State& state)
{
    FillWithEmptySteps(s_AnchorSteps, std::make_integer_sequence<int, PlayerLoopCallbacks::kSlotCount>());
    for (auto _ : state)
    {
        PlayerLoopCallbacks::StepFunction* steps = s_AnchorSteps;
        benchmark::DoNotOptimize(steps);
        for (int i = 0; i < PlayerLoopCallbacks::kSlotCount; ++i)
            steps[i]();
    }
    state.SetItemsProcessed(state.iterations() * PlayerLoopCallbacks::kSlotCount);
}
BENCHMARK(BM_PlayerLoopDispatchFunctionArray);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::vector<bench::RatioPair> pairs = {
        {"BM_PlayerLoopDispatchOurs", "BM_PlayerLoopDispatchFunctionArray", 1.3},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
