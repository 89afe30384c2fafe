// Our CRC-32, hash entry points and codec wrappers beside the libraries they
// stand for: zlib's crc32, libxxhash, XXH64 and direct LZ4 and liblzma calls,
// and our time over the library's for each pair.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma.h>
#include <xxhash.h>
#include <zlib.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/HashFunctions.h"

namespace
{
std::vector<uint8_t> Data(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        x = x * 1103515245u + 12345u;
        // Compressible: runs of a few symbols.
        data[i] = static_cast<uint8_t>((x >> 16) % 7 + (i / 64) % 3);
    }
    return data;
}

const std::vector<uint8_t>& Megabyte()
{
    static const std::vector<uint8_t> data = Data(1 << 20);
    return data;
}

const std::vector<uint8_t>& FourKilobytes()
{
    static const std::vector<uint8_t> data = Data(4096);
    return data;
}

void BM_CRC32_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCDone(CRCFeed(CRCBegin(), d.data(), d.size())));
    state.SetBytesProcessed(state.iterations() * d.size());
}
void BM_CRC32_Zlib(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(d.size())));
    state.SetBytesProcessed(state.iterations() * d.size());
}

template<size_t Size>
void BM_XXH32_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Size == 4096 ? FourKilobytes() : Megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHash32(d.data(), Size));
}
template<size_t Size>
void BM_XXH32_Library(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Size == 4096 ? FourKilobytes() : Megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(XXH32(d.data(), Size, 0x8f37154bu));
}

void BM_XXH64_4KB(benchmark::State& state)
{
    const std::vector<uint8_t>& d = FourKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(XXH64(d.data(), d.size(), 0));
}
void BM_CityHash64_4KB(benchmark::State& state)
{
    const std::vector<uint8_t>& d = FourKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHash64(d.data(), d.size(), 0));
}
void BM_SpookyHash128_4KB(benchmark::State& state)
{
    const std::vector<uint8_t>& d = FourKilobytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeHash128(d.data(), d.size()));
}

void BM_LZ4Compress_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Megabyte();
    Compressor* c = CreateCompressor(kCompressionLz4, kMemDefault);
    std::vector<uint8_t> out(c->CalculateCompressedBufferSize(d.size()));
    for (auto _ : state)
    {
        size_t size = out.size();
        c->CompressMemory(d.data(), d.size(), out.data(), &size, kCompressionLevelNormal);
        benchmark::DoNotOptimize(size);
    }
    KAVEX_DELETE(c, kMemDefault);
}
void BM_LZ4Compress_Library(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Megabyte();
    std::vector<char> out(LZ4_compressBound(static_cast<int>(d.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_compress_default(reinterpret_cast<const char*>(d.data()), out.data(),
                                                      static_cast<int>(d.size()), static_cast<int>(out.size())));
}

std::vector<char> Lz4Packed()
{
    const std::vector<uint8_t>& d = Megabyte();
    std::vector<char> out(LZ4_compressBound(static_cast<int>(d.size())));
    out.resize(LZ4_compress_default(reinterpret_cast<const char*>(d.data()), out.data(), static_cast<int>(d.size()),
                                    static_cast<int>(out.size())));
    return out;
}

void BM_LZ4Decompress_Ours(benchmark::State& state)
{
    const std::vector<char> packed = Lz4Packed();
    Decompressor* c = CreateDecompressor(kCompressionLz4, kMemDefault);
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state)
    {
        size_t in = packed.size(), size = out.size();
        c->DecompressMemory(packed.data(), &in, out.data(), &size);
        benchmark::DoNotOptimize(size);
    }
    KAVEX_DELETE(c, kMemDefault);
}
void BM_LZ4Decompress_Library(benchmark::State& state)
{
    const std::vector<char> packed = Lz4Packed();
    std::vector<char> out(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(packed.data(), out.data(), static_cast<int>(packed.size()), 1 << 20));
}

// 5 property bytes and a raw LZMA1 stream with its end mark.
std::vector<uint8_t> LzmaPacked(lzma_options_lzma& options)
{
    const std::vector<uint8_t>& d = Megabyte();
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(d.size() + 4096);
    out[0] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(options.dict_size >> (8 * i));
    size_t position = 5;
    lzma_raw_buffer_encode(filters, nullptr, d.data(), d.size(), out.data(), &position, out.size());
    out.resize(position);
    return out;
}

void BM_LzmaDecompress_Ours(benchmark::State& state)
{
    lzma_options_lzma options;
    const std::vector<uint8_t> packed = LzmaPacked(options);
    Decompressor* c = CreateDecompressor(kCompressionLzma, kMemDefault);
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state)
    {
        size_t in = packed.size(), size = out.size();
        if (!c->DecompressMemory(packed.data(), &in, out.data(), &size))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(size);
    }
    KAVEX_DELETE(c, kMemDefault);
}
void BM_LzmaDecompress_Library(benchmark::State& state)
{
    lzma_options_lzma options;
    const std::vector<uint8_t> packed = LzmaPacked(options);
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state)
    {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        size_t inPos = 5, outPos = 0;
        lzma_raw_buffer_decode(filters, nullptr, packed.data(), &inPos, packed.size(), out.data(), &outPos, out.size());
        benchmark::DoNotOptimize(outPos);
    }
}
} // namespace

BENCHMARK(BM_CRC32_Ours);
BENCHMARK(BM_CRC32_Zlib);
BENCHMARK_TEMPLATE(BM_XXH32_Ours, 4096);
BENCHMARK_TEMPLATE(BM_XXH32_Library, 4096);
BENCHMARK_TEMPLATE(BM_XXH32_Ours, 27);
BENCHMARK_TEMPLATE(BM_XXH32_Library, 27);
BENCHMARK(BM_XXH64_4KB);
BENCHMARK(BM_CityHash64_4KB);
BENCHMARK(BM_SpookyHash128_4KB);
BENCHMARK(BM_LZ4Compress_Ours);
BENCHMARK(BM_LZ4Compress_Library);
BENCHMARK(BM_LZ4Decompress_Ours);
BENCHMARK(BM_LZ4Decompress_Library);
BENCHMARK(BM_LzmaDecompress_Ours);
BENCHMARK(BM_LzmaDecompress_Library);

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"BM_CRC32_Ours", "BM_CRC32_Zlib"},
                                     {"BM_XXH32_Ours<4096>", "BM_XXH32_Library<4096>"},
                                     {"BM_XXH32_Ours<27>", "BM_XXH32_Library<27>"},
                                     {"BM_LZ4Compress_Ours", "BM_LZ4Compress_Library"},
                                     {"BM_LZ4Decompress_Ours", "BM_LZ4Decompress_Library"},
                                     {"BM_LzmaDecompress_Ours", "BM_LzmaDecompress_Library"}});
}
