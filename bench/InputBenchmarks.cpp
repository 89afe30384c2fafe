// The input manager's name queries on the default axes beside a
// std::unordered_map keyed by the same names: what a script pays for
// Input.GetAxis and Input.GetButton against the plainest hashed lookup.
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "bench/BenchmarkRatios.h"

namespace
{
// The names scripts ask for, each default axis name once.
const char* const kQueriedAxisNames[] = {"Horizontal", "Vertical", "Fire1",   "Fire2",  "Fire3",
                                         "Jump",       "Mouse X",  "Mouse Y", "Submit", "Mouse ScrollWheel",
                                         "Cancel"};
const size_t kQueriedAxisCount = sizeof(kQueriedAxisNames) / sizeof(kQueriedAxisNames[0]);

struct InputBenchData
{
    InputManager* input = nullptr;
    std::vector<core::string> names;
    std::vector<std::string> anchorNames;
    std::unordered_map<std::string, float> anchorAxes;
    std::unordered_map<std::string, bool> anchorButtons;

    InputBenchData()
    {
        input = Object::Produce<InputManager>(0, kMemBaseObject, kObjectCreationDefault);
        input->Reset();
        // Some state, so that the queries find values to compare.
        input->SetKeyState(StringToKey("right"), true);
        input->SetKeyState(StringToKey("space"), true);
        input->SetMouseDelta(Vector4f(3, -2, 0, 1));
        input->ProcessInput(0.1f);
        for (const char* name : kQueriedAxisNames)
        {
            names.emplace_back(name);
            anchorNames.emplace_back(name);
            anchorAxes[name] = input->GetAxis(name);
            anchorButtons[name] = input->GetButton(name);
        }
    }
};

InputBenchData& GetInputBenchData()
{
    static InputBenchData data;
    return data;
}

void BM_GetAxisOurs(benchmark::State& state)
{
    InputBenchData& data = GetInputBenchData();
    const InputManager& input = *data.input;
    for (auto _ : state)
    {
        float sum = 0;
        for (const core::string& name : data.names)
            sum += input.GetAxis(name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueriedAxisCount);
}
BENCHMARK(BM_GetAxisOurs);

void BM_GetAxisUnorderedMap(benchmark::State& state)
{
    InputBenchData& data = GetInputBenchData();
    const std::unordered_map<std::string, float>& axes = data.anchorAxes;
    for (auto _ : state)
    {
        float sum = 0;
        for (const std::string& name : data.anchorNames)
        {
            auto found = axes.find(name);
            sum += found != axes.end() ? found->second : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueriedAxisCount);
}
BENCHMARK(BM_GetAxisUnorderedMap);

void BM_GetButtonOurs(benchmark::State& state)
{
    InputBenchData& data = GetInputBenchData();
    const InputManager& input = *data.input;
    for (auto _ : state)
    {
        int pressed = 0;
        for (const core::string& name : data.names)
            pressed += input.GetButton(name);
        benchmark::DoNotOptimize(pressed);
    }
    state.SetItemsProcessed(state.iterations() * kQueriedAxisCount);
}
BENCHMARK(BM_GetButtonOurs);

void BM_GetButtonUnorderedMap(benchmark::State& state)
{
    InputBenchData& data = GetInputBenchData();
    const std::unordered_map<std::string, bool>& buttons = data.anchorButtons;
    for (auto _ : state)
    {
        int pressed = 0;
        for (const std::string& name : data.anchorNames)
        {
            auto found = buttons.find(name);
            pressed += found != buttons.end() && found->second;
        }
        benchmark::DoNotOptimize(pressed);
    }
    state.SetItemsProcessed(state.iterations() * kQueriedAxisCount);
}
BENCHMARK(BM_GetButtonUnorderedMap);
} // namespace

int main(int argc, char** argv)
{
    // As the player does: the memory manager, the ordered initialisation,
    // then the classes registered and numbered (the key names with them).
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    GetInputBenchData();
    const std::vector<bench::RatioPair> pairs = {
        {"BM_GetAxisOurs", "BM_GetAxisUnorderedMap", 1.0},
        {"BM_GetButtonOurs", "BM_GetButtonUnorderedMap", 1.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
