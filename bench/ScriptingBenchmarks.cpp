// The scripting host beside its anchors, in one run:
// - the Update pass of the behaviour manager over 10,000 script components
//   (C# BenchCounter, whose Update counts) against a plain loop of
//   mono_runtime_invoke over the same 10,000 instances (goal: at most 1.15x),
//   and against the peer engine's script update of 10,000 nodes (p2 with
//   N=10000 less its empty frame, per node; goal: at most 0.7x);
// - reading the 16 serialized fields of a blittable script class
//   (C# BenchFields) from the engine's binary form straight into the managed
//   object, against protobuf's ParseFromArray of a message with the same
//   fields and values (goal: at most 1.0x).
// The runtime is started as the player starts it, on the build's demo data
// folder, with the benchmark scripts as the game's assembly.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchFields.pb.h"
#include "BenchScriptingRuntime.h"
#include "BenchmarkRatios.h"
#include "PeerRuns.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kBehaviourCount = 10000;
const int kRecordCount = 1000;
const int kFieldCount = 16;

// The runtime and the assemblies, once for the whole run.
bool StartScripting()
{
    return bench::StartBenchScriptingRuntime("ScriptingBenchmarks", "BenchCounter");
}

ScriptingClassPtr BenchClass(const char* name)
{
    return GetMonoManagerPtr()->GetMonoClass(name, "KavexBench");
}

// A game object with one active script component of the class.
MonoBehaviour& AttachScript(ScriptingClassPtr klass)
{
    GameObject& gameObject = CreateGameObjectWithHideFlags("bench", false, 0, "Transform", nullptr);
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    gameObject.AddComponentInternal(behaviour);
    behaviour->SetClass(klass);
    gameObject.Activate();
    return *behaviour;
}

std::vector<MonoBehaviour*>& Counters()
{
    static std::vector<MonoBehaviour*> counters;
    if (counters.empty() && StartScripting())
    {
        ScriptingClassPtr klass = BenchClass("BenchCounter");
        for (int i = 0; i < kBehaviourCount; ++i)
            counters.push_back(&AttachScript(klass));
        // The first pass makes the start calls.
        GetBehaviourManager().Update();
    }
    return counters;
}

// --- Update dispatch ------------------------------------------------------------

void ScriptUpdate_BehaviourManager(benchmark::State& state)
{
    if (Counters().empty())
    {
        state.SkipWithError("the scripting runtime did not start");
        return;
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(ScriptUpdate_BehaviourManager)->Unit(benchmark::kMicrosecond);

void ScriptUpdate_RawRuntimeInvoke(benchmark::State& state)
{
    if (Counters().empty())
    {
        state.SkipWithError("the scripting runtime did not start");
        return;
    }
    std::vector<MonoObject*> instances;
    for (MonoBehaviour* behaviour : Counters())
        instances.push_back(behaviour->GetInstance());
    MonoMethod* update = mono_class_get_method_from_name(BenchClass("BenchCounter"), "Update", 0);
    for (auto _ : state)
    {
        for (MonoObject* instance : instances)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(update, instance, nullptr, &exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(ScriptUpdate_RawRuntimeInvoke)->Unit(benchmark::kMicrosecond);

// The peer's script update of 10,000 nodes: its mean frame with them less
// its empty mean frame, as manual time of one pass.
void ScriptUpdate_PeerNodes(benchmark::State& state)
{
    if (!bench::PeerAvailable(state))
        return;
    const std::string project = bench::PeerProject("p2");
    for (auto _ : state)
    {
        double empty = 0, full = 0;
        const bench::ChildRun emptyRun = bench::RunChild({bench::kPeerProgram, "--path", project, "--fixed-fps", "60"},
                                                         bench::PeerEnvironment({{"N", "0"}, {"FRAMES", "600"}}));
        const bench::ChildRun fullRun = bench::RunChild({bench::kPeerProgram, "--path", project, "--fixed-fps", "60"},
                                                        bench::PeerEnvironment({{"N", "10000"}, {"FRAMES", "600"}}));
        if (!bench::ResultField(emptyRun.output, "mean_us", empty) ||
            !bench::ResultField(fullRun.output, "mean_us", full))
        {
            state.SkipWithError("the peer printed no RESULT line");
            return;
        }
        state.SetIterationTime((full - empty) * 1e-6);
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(ScriptUpdate_PeerNodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// --- Reading script fields ------------------------------------------------------

struct FieldData
{
    MonoObject* instance = nullptr;
    ScriptingClassPtr klass = nullptr;
    MonoScriptCache* cache = nullptr;
    dynamic_array<uint8_t> stored{kMemTempAlloc}; // kRecordCount records, engine form
    std::vector<std::string> messages;            // the same records, protobuf form
};

FieldData& Fields()
{
    static FieldData data;
    if (data.instance != nullptr || !StartScripting())
        return data;
    data.klass = BenchClass("BenchFields");
    MonoBehaviour& behaviour = AttachScript(data.klass);
    data.instance = behaviour.GetInstance();
    data.cache = behaviour.GetScriptCache();
    MonoClassField* fields[kFieldCount];
    const char* names[kFieldCount] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7",
                                      "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = mono_class_get_field_from_name(data.klass, names[i]);
    StreamedBinaryWrite<false> writer(data.stored);
    for (int record = 0; record < kRecordCount; ++record)
    {
        kavexbench::BenchFields message;
        int32_t ints[8];
        float floats[8];
        for (int i = 0; i < 8; ++i)
        {
            ints[i] = record * 31 + i * 1000003;
            floats[i] = float(record) * 0.25f + float(i);
            mono_field_set_value(data.instance, fields[i], &ints[i]);
            mono_field_set_value(data.instance, fields[8 + i], &floats[i]);
        }
        message.set_a0(ints[0]);
        message.set_a1(ints[1]);
        message.set_a2(ints[2]);
        message.set_a3(ints[3]);
        message.set_a4(ints[4]);
        message.set_a5(ints[5]);
        message.set_a6(ints[6]);
        message.set_a7(ints[7]);
        message.set_f0(floats[0]);
        message.set_f1(floats[1]);
        message.set_f2(floats[2]);
        message.set_f3(floats[3]);
        message.set_f4(floats[4]);
        message.set_f5(floats[5]);
        message.set_f6(floats[6]);
        message.set_f7(floats[7]);
        data.messages.push_back(message.SerializeAsString());
        TransferScriptingObject(writer, data.instance, data.klass, data.cache);
    }
    writer.CompleteWriting();
    return data;
}

void ScriptFields_ReadIntoManagedObject(benchmark::State& state)
{
    FieldData& data = Fields();
    if (data.instance == nullptr || data.stored.size() != size_t(kRecordCount * kFieldCount * 4))
    {
        state.SkipWithError("the script fields were not written as expected");
        return;
    }
    for (auto _ : state)
    {
        StreamedBinaryRead<false> reader(data.stored.data(), data.stored.size());
        for (int record = 0; record < kRecordCount; ++record)
            TransferScriptingObject(reader, data.instance, data.klass, data.cache);
        benchmark::DoNotOptimize(data.instance);
    }
    state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(ScriptFields_ReadIntoManagedObject)->Unit(benchmark::kMicrosecond);

void ScriptFields_ProtobufParseFromArray(benchmark::State& state)
{
    FieldData& data = Fields();
    if (data.messages.empty())
    {
        state.SkipWithError("the records were not made");
        return;
    }
    kavexbench::BenchFields message;
    for (auto _ : state)
    {
        for (const std::string& bytes : data.messages)
            message.ParseFromArray(bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations() * kRecordCount);
}
BENCHMARK(ScriptFields_ProtobufParseFromArray)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::vector<bench::RatioPair> pairs = {
        {"ScriptUpdate_BehaviourManager", "ScriptUpdate_RawRuntimeInvoke", 1.15},
        {"ScriptUpdate_BehaviourManager", "ScriptUpdate_PeerNodes/iterations:1/manual_time", 0.7},
        {"ScriptFields_ReadIntoManagedObject", "ScriptFields_ProtobufParseFromArray", 1.0},
    };
    // Ours and the anchors take turns, so that a change of load on the
    // machine falls on both.
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
