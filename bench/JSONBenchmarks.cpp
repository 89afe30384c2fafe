// The JSON writer and reader on an array of 400,000 ints, against the same
// document built, printed and parsed with rapidjson's own DOM (its pooled
// allocator and writer) in the same run.

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "BenchmarkRatios.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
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
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    GetText();
    const std::vector<bench::RatioPair> pairs = {
        {"BM_WriteIntsOurs", "BM_WriteIntsRapidJSON", 1.5},
        {"BM_ReadIntsOurs", "BM_ReadIntsRapidJSON", 1.5},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
