// The streamed binary reader and writer against cereal's binary archives on
// the same fields, and arrays of floats read through the cursor against
// memcpy of the same bytes.

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "BenchmarkRatios.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kRecordCount = 2000;
const size_t kFloatCount = 1 << 20;

// The fields of a typical small component: numbers of several sizes, a
// name, a position and a short array.
struct BenchRecord
{
    int32_t id = 0;
    float weight = 0;
    uint8_t layer = 0;
    bool enabled = false;
    int16_t order = 0;
    uint64_t guid = 0;
    double time = 0;
    Vector3f position;
    core::string name;
    dynamic_array<float> samples{kMemDefault};

    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(layer, "layer");
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(order, "order");
        transfer.Transfer(guid, "guid");
        transfer.Transfer(time, "time");
        transfer.Transfer(position, "position");
        transfer.Transfer(name, "name");
        transfer.Transfer(samples, "samples");
    }
};

// The same fields for cereal, in its own containers.
struct CerealRecord
{
    int32_t id = 0;
    float weight = 0;
    uint8_t layer = 0;
    bool enabled = false;
    int16_t order = 0;
    uint64_t guid = 0;
    double time = 0;
    float position[3] = {0, 0, 0};
    std::string name;
    std::vector<float> samples;

    template<class Archive>
    void serialize(Archive& archive)
    {
        archive(id, weight, layer, enabled, order, guid, time, position[0], position[1], position[2], name, samples);
    }
};

// A read-only stream buffer over bytes in memory: cereal reads with no
// copy of the input.
class MemoryStreamBuffer : public std::streambuf
{
public:
    MemoryStreamBuffer(const char* data, size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }

protected:
    std::streamsize xsgetn(char* out, std::streamsize count) override
    {
        const std::streamsize available = egptr() - gptr();
        const std::streamsize taken = count < available ? count : available;
        memcpy(out, gptr(), static_cast<size_t>(taken));
        gbump(static_cast<int>(taken));
        return taken;
    }
};

struct BenchData
{
    std::vector<BenchRecord> records;
    std::vector<CerealRecord> cerealRecords;
    dynamic_array<uint8_t> ours{kMemDefault};
    std::string cereal;
    dynamic_array<uint8_t> floats{kMemDefault};
};

BenchData& GetBenchData()
{
    static BenchData* data = nullptr;
    if (data != nullptr)
        return *data;
    data = new BenchData;
    for (int i = 0; i < kRecordCount; ++i)
    {
        BenchRecord record;
        record.id = i;
        record.weight = 0.5f * static_cast<float>(i);
        record.layer = static_cast<uint8_t>(i);
        record.enabled = (i & 1) != 0;
        record.order = static_cast<int16_t>(-i);
        record.guid = 0x0123456789ABCDEFull * static_cast<uint64_t>(i + 1);
        record.time = 1.0 / (i + 1);
        record.position = Vector3f(1, 2, static_cast<float>(i));
        record.name = "GameObject ";
        record.name += std::to_string(i).c_str();
        for (int j = 0; j < 4 + i % 5; ++j)
            record.samples.push_back(static_cast<float>(j));
        CerealRecord cereal;
        cereal.id = record.id;
        cereal.weight = record.weight;
        cereal.layer = record.layer;
        cereal.enabled = record.enabled;
        cereal.order = record.order;
        cereal.guid = record.guid;
        cereal.time = record.time;
        cereal.position[2] = record.position.z;
        cereal.name = record.name.c_str();
        cereal.samples.assign(record.samples.begin(), record.samples.end());
        data->records.push_back(record);
        data->cerealRecords.push_back(cereal);
    }
    {
        MemoryCacheWriter sink(data->ours);
        StreamedBinaryWrite<false> writer;
        writer.Init(kTransferNone);
        writer.GetCachedWriter().InitWrite(sink);
        for (BenchRecord& record : data->records)
            record.Transfer(writer);
        writer.CompleteWriting();
    }
    {
        std::ostringstream out;
        cereal::BinaryOutputArchive archive(out);
        for (CerealRecord& record : data->cerealRecords)
            archive(record);
        data->cereal = out.str();
    }
    {
        dynamic_array<float> values(kMemDefault);
        for (size_t i = 0; i < kFloatCount; ++i)
            values.push_back(static_cast<float>(i) * 0.25f);
        MemoryCacheWriter sink(data->floats);
        StreamedBinaryWrite<false> writer;
        writer.Init(kTransferNone);
        writer.GetCachedWriter().InitWrite(sink);
        writer.Transfer(values, "values");
        writer.CompleteWriting();
    }
    return *data;
}

void BM_ReadRecordsOurs(benchmark::State& state)
{
    const BenchData& data = GetBenchData();
    std::vector<BenchRecord> records(kRecordCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(data.ours);
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(source, 0, data.ours.size());
        for (BenchRecord& record : records)
            record.Transfer(reader);
        benchmark::DoNotOptimize(reader.GetCachedReader().End());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.ours.size()));
}
BENCHMARK(BM_ReadRecordsOurs);

void BM_ReadRecordsCereal(benchmark::State& state)
{
    const BenchData& data = GetBenchData();
    std::vector<CerealRecord> records(kRecordCount);
    for (auto _ : state)
    {
        MemoryStreamBuffer buffer(data.cereal.data(), data.cereal.size());
        std::istream in(&buffer);
        cereal::BinaryInputArchive archive(in);
        for (CerealRecord& record : records)
            archive(record);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.cereal.size()));
}
BENCHMARK(BM_ReadRecordsCereal);

void BM_WriteRecordsOurs(benchmark::State& state)
{
    BenchData& data = GetBenchData();
    dynamic_array<uint8_t> out(kMemDefault);
    for (auto _ : state)
    {
        MemoryCacheWriter sink(out);
        StreamedBinaryWrite<false> writer;
        writer.Init(kTransferNone);
        writer.GetCachedWriter().InitWrite(sink);
        for (BenchRecord& record : data.records)
            record.Transfer(writer);
        writer.CompleteWriting();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteRecordsOurs);

void BM_WriteRecordsCereal(benchmark::State& state)
{
    BenchData& data = GetBenchData();
    for (auto _ : state)
    {
        std::ostringstream out;
        cereal::BinaryOutputArchive archive(out);
        for (CerealRecord& record : data.cerealRecords)
            archive(record);
        benchmark::DoNotOptimize(out.tellp());
    }
}
BENCHMARK(BM_WriteRecordsCereal);

void BM_ReadFloatArrayOurs(benchmark::State& state)
{
    const BenchData& data = GetBenchData();
    dynamic_array<float> values(kMemDefault);
    values.resize_uninitialized(kFloatCount);
    for (auto _ : state)
    {
        MemoryCacheReader source(data.floats);
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(source, 0, data.floats.size());
        reader.Transfer(values, "values");
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFloatCount * sizeof(float)));
}
BENCHMARK(BM_ReadFloatArrayOurs);

void BM_ReadFloatArrayMemcpy(benchmark::State& state)
{
    const BenchData& data = GetBenchData();
    dynamic_array<float> values(kMemDefault);
    values.resize_uninitialized(kFloatCount);
    for (auto _ : state)
    {
        memcpy(values.data(), data.floats.data() + 4, kFloatCount * sizeof(float));
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFloatCount * sizeof(float)));
}
BENCHMARK(BM_ReadFloatArrayMemcpy);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    GetBenchData();
    std::vector<bench::RatioPair> pairs = {
        {"BM_ReadRecordsOurs", "BM_ReadRecordsCereal", 0.5},
        {"BM_WriteRecordsOurs", "BM_WriteRecordsCereal", 0},
        // At least 0.8x memcpy's bandwidth: at most 1.25x its time.
        {"BM_ReadFloatArrayOurs", "BM_ReadFloatArrayMemcpy", 1.25},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
