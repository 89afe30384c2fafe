// The JSON writer and reader on an array of 400,000 ints, against the same
// document built, printed and parsed with rapidjson's own DOM (its pooled
// allocator and writer) in the same run; and JsonUtility's ToJson and
// FromJsonOverwrite of a script component with 16 fields (C# BenchFields:
// eight ints, eight floats), against rapidjson printing and parsing an object
// with the same members and values.

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "BenchScriptingRuntime.h"
#include "BenchmarkRatios.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kIntCount = 400000;

dynamic_array<int>& GetInts()
{
    static dynamic_array<int> values = []
    {
        dynamic_array<int> v(kMemTempAlloc);
        for (int i = 0; i < kIntCount; ++i)
            v.push_back(i);
        return v;
    }();
    return values;
}

const std::string& GetText()
{
    static std::string text = []
    {
        JSONWrite writer;
        writer.Transfer(GetInts(), "arr");
        core::string out;
        writer.OutputToString(out);
        return std::string(out.c_str(), out.length());
    }();
    return text;
}

void BM_WriteIntsOurs(benchmark::State& state)
{
    dynamic_array<int>& values = GetInts();
    for (auto _ : state)
    {
        JSONWrite writer;
        writer.Transfer(values, "arr");
        core::string out;
        writer.OutputToString(out);
        benchmark::DoNotOptimize(out.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kIntCount);
}
BENCHMARK(BM_WriteIntsOurs)->Unit(benchmark::kMillisecond);

void BM_WriteIntsRapidJSON(benchmark::State& state)
{
    dynamic_array<int>& values = GetInts();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.SetObject();
        rapidjson::Value array(rapidjson::kArrayType);
        array.Reserve(static_cast<rapidjson::SizeType>(values.size()), document.GetAllocator());
        for (int value : values)
            array.PushBack(value, document.GetAllocator());
        document.AddMember("arr", array, document.GetAllocator());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        std::string out(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kIntCount);
}
BENCHMARK(BM_WriteIntsRapidJSON)->Unit(benchmark::kMillisecond);

void BM_ReadIntsOurs(benchmark::State& state)
{
    const std::string& text = GetText();
    for (auto _ : state)
    {
        JSONRead reader(text.c_str());
        dynamic_array<int> values(kMemTempAlloc);
        reader.Transfer(values, "arr");
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kIntCount);
}
BENCHMARK(BM_ReadIntsOurs)->Unit(benchmark::kMillisecond);

void BM_ReadIntsRapidJSON(benchmark::State& state)
{
    const std::string& text = GetText();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        const rapidjson::Value& array = document["arr"];
        dynamic_array<int> values(kMemTempAlloc);
        values.resize_uninitialized(array.Size());
        for (rapidjson::SizeType i = 0; i < array.Size(); ++i)
            values[i] = array[i].GetInt();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kIntCount);
}
BENCHMARK(BM_ReadIntsRapidJSON)->Unit(benchmark::kMillisecond);

// --- JsonUtility on a script component -----------------------------------------

const int kScriptFieldCount = 8; // of each kind
const int kScriptCallsPerIteration = 1000;

// The runtime and the benchmark assembly, started as the player starts them
// on the build's demo data folder.
bool StartScripting()
{
    return bench::StartBenchScriptingRuntime("JSONBenchmarks", "BenchFields");
}

// The instance of an active BenchFields component, its fields set to
// distinct values; null when the runtime did not start.
ScriptingObjectPtr FieldsInstance()
{
    static ScriptingObjectPtr instance = []() -> ScriptingObjectPtr
    {
        if (!StartScripting())
            return nullptr;
        GameObject& gameObject = CreateGameObjectWithHideFlags("bench", false, 0, "Transform", nullptr);
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetClass(GetMonoManagerPtr()->GetMonoClass("BenchFields", "KavexBench"));
        gameObject.Activate();
        ScriptingObjectPtr object = behaviour->GetInstance();
        ScriptingClassPtr klass = scripting_object_get_class(object);
        for (int i = 0; i < kScriptFieldCount; ++i)
        {
            const std::string a = "a" + std::to_string(i);
            const std::string f = "f" + std::to_string(i);
            *static_cast<int*>(scripting_field_address(object, scripting_class_get_field_from_name(klass, a.c_str()))) =
                1000 * i + 7;
            *static_cast<float*>(scripting_field_address(
                object, scripting_class_get_field_from_name(klass, f.c_str()))) = 0.25f * static_cast<float>(i) + 0.5f;
        }
        return object;
    }();
    return instance;
}

const std::string& FieldsText()
{
    static std::string text = []
    {
        core::string out;
        JSONUtility::SerializeObject(FieldsInstance(), out, false, 0);
        return std::string(out.c_str(), out.length());
    }();
    return text;
}

void BM_JsonUtilityToJsonOurs(benchmark::State& state)
{
    ScriptingObjectPtr object = FieldsInstance();
    if (object == nullptr)
    {
        state.SkipWithError("the scripting runtime did not start");
        return;
    }
    for (auto _ : state)
    {
        for (int call = 0; call < kScriptCallsPerIteration; ++call)
        {
            core::string out;
            JSONUtility::SerializeObject(object, out, false, 0);
            benchmark::DoNotOptimize(out.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptCallsPerIteration);
}
BENCHMARK(BM_JsonUtilityToJsonOurs)->Unit(benchmark::kMillisecond);

void BM_JsonUtilityToJsonRapidJSON(benchmark::State& state)
{
    static const char* const intNames[kScriptFieldCount] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    static const char* const floatNames[kScriptFieldCount] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    int ints[kScriptFieldCount];
    float floats[kScriptFieldCount];
    for (int i = 0; i < kScriptFieldCount; ++i)
    {
        ints[i] = 1000 * i + 7;
        floats[i] = 0.25f * static_cast<float>(i) + 0.5f;
    }
    for (auto _ : state)
    {
        for (int call = 0; call < kScriptCallsPerIteration; ++call)
        {
            rapidjson::Document document;
            document.SetObject();
            for (int i = 0; i < kScriptFieldCount; ++i)
                document.AddMember(rapidjson::StringRef(intNames[i]), ints[i], document.GetAllocator());
            for (int i = 0; i < kScriptFieldCount; ++i)
                document.AddMember(rapidjson::StringRef(floatNames[i]), floats[i], document.GetAllocator());
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
            std::string out(buffer.GetString(), buffer.GetSize());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptCallsPerIteration);
}
BENCHMARK(BM_JsonUtilityToJsonRapidJSON)->Unit(benchmark::kMillisecond);

void BM_JsonUtilityFromJsonOurs(benchmark::State& state)
{
    ScriptingObjectPtr object = FieldsInstance();
    if (object == nullptr)
    {
        state.SkipWithError("the scripting runtime did not start");
        return;
    }
    const std::string& text = FieldsText();
    for (auto _ : state)
    {
        for (int call = 0; call < kScriptCallsPerIteration; ++call)
        {
            // The reader parses in place: a copy each call, as the binding makes.
            core::string json(text.c_str(), text.size());
            core::string error;
            JSONUtility::DeserializeObjectOverwriting(json, object, error, 0);
            benchmark::DoNotOptimize(error.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptCallsPerIteration);
}
BENCHMARK(BM_JsonUtilityFromJsonOurs)->Unit(benchmark::kMillisecond);

void BM_JsonUtilityFromJsonRapidJSON(benchmark::State& state)
{
    FieldsInstance();
    const std::string& text = FieldsText();
    static const char* const intNames[kScriptFieldCount] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    static const char* const floatNames[kScriptFieldCount] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"};
    int ints[kScriptFieldCount];
    float floats[kScriptFieldCount];
    for (auto _ : state)
    {
        for (int call = 0; call < kScriptCallsPerIteration; ++call)
        {
            std::string json(text);
            rapidjson::Document document;
            document.ParseInsitu(&json[0]);
            for (int i = 0; i < kScriptFieldCount; ++i)
            {
                const rapidjson::Value::ConstMemberIterator found = document.FindMember(intNames[i]);
                ints[i] = found != document.MemberEnd() ? found->value.GetInt() : 0;
            }
            for (int i = 0; i < kScriptFieldCount; ++i)
            {
                const rapidjson::Value::ConstMemberIterator found = document.FindMember(floatNames[i]);
                floats[i] = found != document.MemberEnd() ? found->value.GetFloat() : 0.0f;
            }
            benchmark::DoNotOptimize(ints);
            benchmark::DoNotOptimize(floats);
        }
    }
    state.SetItemsProcessed(state.iterations() * kScriptCallsPerIteration);
}
BENCHMARK(BM_JsonUtilityFromJsonRapidJSON)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    GetText();
    const std::vector<bench::RatioPair> pairs = {
        {"BM_WriteIntsOurs", "BM_WriteIntsRapidJSON", 1.5},
        {"BM_ReadIntsOurs", "BM_ReadIntsRapidJSON", 1.5},
        {"BM_JsonUtilityToJsonOurs", "BM_JsonUtilityToJsonRapidJSON", 3.0},
        {"BM_JsonUtilityFromJsonOurs", "BM_JsonUtilityFromJsonRapidJSON", 3.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
