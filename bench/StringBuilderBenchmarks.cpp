// Times core::StringBuilder beside std::ostringstream and fmt::format_to
// into a fmt::memory_buffer: 100 appends of one kind of piece into a fresh
// builder, then the finished string. Prints our time over each anchor's.
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <fmt/format.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringBuilder.h"

namespace
{
const int kAppends = 100;
const char* const kText = "This is a longer text that does not fit into the internal string buffer.";

// The same pieces for every contender; each kind says how to append them.
struct Ints
{
    static void Add(core::StringBuilder& b, int i) { b.append(31415 + i); }
    static void Add(std::ostringstream& s, int i) { s << 31415 + i; }
    static void Add(fmt::memory_buffer& m, int i) { fmt::format_to(std::back_inserter(m), "{}", 31415 + i); }
};

struct Doubles
{
    // "%f" in all three: fixed notation, six decimals.
    static void Add(core::StringBuilder& b, int i) { b.append(3.1415 * (i + 1)); }
    static void Add(std::ostringstream& s, int i) { s << 3.1415 * (i + 1); }
    static void Add(fmt::memory_buffer& m, int i) { fmt::format_to(std::back_inserter(m), "{:f}", 3.1415 * (i + 1)); }
};

struct Texts
{
    static void Add(core::StringBuilder& b, int) { b.append(kText); }
    static void Add(std::ostringstream& s, int) { s << kText; }
    static void Add(fmt::memory_buffer& m, int) { fmt::format_to(std::back_inserter(m), "{}", kText); }
};

// A line of generated text: names, separators and numbers.
struct Mixed
{
    static void Add(core::StringBuilder& b, int i)
    {
        b.append("item").append(i).append(" = ").append(i * 0.5).append('\n');
    }
    static void Add(std::ostringstream& s, int i) { s << "item" << i << " = " << i * 0.5 << '\n'; }
    static void Add(fmt::memory_buffer& m, int i)
    {
        fmt::format_to(std::back_inserter(m), "item{} = {:f}\n", i, i * 0.5);
    }
};

template<typename Kind>
void Builder(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::StringBuilder builder;
        for (int i = 0; i < kAppends; ++i)
            Kind::Add(builder, i);
        core::string text = builder.ToString();
        benchmark::DoNotOptimize(text.c_str());
    }
}

template<typename Kind>
void OStream(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::ostringstream stream;
        stream.setf(std::ios::fixed);
        stream.precision(6);
        for (int i = 0; i < kAppends; ++i)
            Kind::Add(stream, i);
        std::string text = stream.str();
        benchmark::DoNotOptimize(text.c_str());
    }
}

template<typename Kind>
void Fmt(benchmark::State& state)
{
    for (auto _ : state)
    {
        fmt::memory_buffer buffer;
        for (int i = 0; i < kAppends; ++i)
            Kind::Add(buffer, i);
        std::string text = fmt::to_string(buffer);
        benchmark::DoNotOptimize(text.c_str());
    }
}

BENCHMARK_TEMPLATE(Builder, Ints);
BENCHMARK_TEMPLATE(OStream, Ints);
BENCHMARK_TEMPLATE(Fmt, Ints);
BENCHMARK_TEMPLATE(Builder, Doubles);
BENCHMARK_TEMPLATE(OStream, Doubles);
BENCHMARK_TEMPLATE(Fmt, Doubles);
BENCHMARK_TEMPLATE(Builder, Texts);
BENCHMARK_TEMPLATE(OStream, Texts);
BENCHMARK_TEMPLATE(Fmt, Texts);
BENCHMARK_TEMPLATE(Builder, Mixed);
BENCHMARK_TEMPLATE(OStream, Mixed);
BENCHMARK_TEMPLATE(Fmt, Mixed);
} // namespace

int main(int argc, char** argv)
{
    // As the player does: the main thread gets its temporary stack.
    MemoryManager::StaticInitialize();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const char* kinds[] = {"Ints", "Doubles", "Texts", "Mixed"};
    const char* anchors[] = {"OStream", "Fmt"};
    std::vector<bench::RatioPair> pairs;
    for (const char* kind : kinds)
        for (const char* anchor : anchors)
            pairs.push_back({std::string("Builder<") + kind + ">", std::string(anchor) + "<" + kind + ">"});
    bench::PrintRatios(reporter, pairs,
                       "\nours / anchor (time per iteration, lower is better; goals: ostringstream 0.5x, fmt 1.2x):");
    return 0;
}
