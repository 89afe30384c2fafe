#pragma once
// What every benchmark program shares: a reporter that prints the usual table
// and keeps the times, and the lines that print our time against the anchor's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench
{
// Keeps each run's time per iteration, and the aggregates over repetitions
// where the run was repeated, by benchmark name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as the library's own reporter does, so
    // that piped output stays plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            auto itemRate = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration)
            {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                if (itemRate != run.counters.end())
                    itemRates[run.benchmark_name()] = itemRate->second;
            }
            else if (run.run_type == Run::RT_Aggregate)
            {
                realAggregates[run.run_name.str()][run.aggregate_name] = run.GetAdjustedRealTime();
                cpuAggregates[run.run_name.str()][run.aggregate_name] = run.GetAdjustedCPUTime();
                if (run.aggregate_name == "median" && itemRate != run.counters.end())
                    itemRates[run.run_name.str()] = itemRate->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median real time where the run was repeated, else its time per iteration.
    bool Time(const std::string& name, double& time) const
    {
        auto repeated = realAggregates.find(name);
        if (repeated != realAggregates.end())
        {
            auto median = repeated->second.find("median");
            if (median != repeated->second.end())
            {
                time = median->second;
                return true;
            }
        }
        auto found = times.find(name);
        if (found == times.end())
            return false;
        time = found->second;
        return true;
    }

    // False where either run is missing or the anchor took no time.
    bool Ratio(const std::string& ours, const std::string& anchor, double& ratio) const
    {
        double oursTime, anchorTime;
        if (!Time(ours, oursTime) || !Time(anchor, anchorTime) || anchorTime <= 0)
            return false;
        ratio = oursTime / anchorTime;
        return true;
    }

    // The fastest and the median repetition, of the real or the calling
    // thread's processor time; false unless both are there and positive.
    bool MinAndMedian(const std::string& name, bool cpu, double& min, double& median) const
    {
        const Aggregates& aggregates = cpu ? cpuAggregates : realAggregates;
        auto found = aggregates.find(name);
        if (found == aggregates.end())
            return false;
        auto fastest = found->second.find("min");
        auto middle = found->second.find("median");
        if (fastest == found->second.end() || middle == found->second.end())
            return false;
        min = fastest->second;
        median = middle->second;
        return min > 0 && median > 0;
    }

    // Items per second of a run (the median where it was repeated), for
    // benchmarks that count the items they process.
    bool ItemRate(const std::string& name, double& rate) const
    {
        auto found = itemRates.find(name);
        if (found == itemRates.end())
            return false;
        rate = found->second;
        return rate > 0;
    }

    typedef std::map<std::string, std::map<std::string, double>> Aggregates;
    std::map<std::string, double> times;
    std::map<std::string, double> itemRates;
    Aggregates realAggregates;
    Aggregates cpuAggregates;
};

// A goal of 0 prints the ratio without one.
struct RatioPair
{
    std::string ours;
    std::string anchor;
    double goal = 0;
};

const char* const kTimePerIterationHeading = "\nours / anchor (time per iteration, lower is better):";

// Prints the heading, then a line per pair whose runs are both there, the
// names in columns as wide as the longest.
inline void PrintRatios(const RatioReporter& reporter, const std::vector<RatioPair>& pairs,
                        const char* heading = kTimePerIterationHeading)
{
    int oursWidth = 0, anchorWidth = 0;
    for (const RatioPair& pair : pairs)
    {
        oursWidth = std::max(oursWidth, static_cast<int>(pair.ours.size()));
        anchorWidth = std::max(anchorWidth, static_cast<int>(pair.anchor.size()));
    }
    printf("%s\n", heading);
    for (const RatioPair& pair : pairs)
    {
        double ratio;
        if (!reporter.Ratio(pair.ours, pair.anchor, ratio))
            continue;
        printf("  %-*s vs %-*s %.2fx", oursWidth, pair.ours.c_str(), anchorWidth, pair.anchor.c_str(), ratio);
        if (pair.goal > 0)
            printf(" (goal %.2fx%s)", pair.goal, ratio <= pair.goal ? "" : ", missed");
        printf("\n");
    }
}

// The whole main of a program with nothing to set up: runs the benchmarks
// the command line selects, then prints the ratios.
inline int RunAndPrintRatios(int argc, char** argv, const std::vector<RatioPair>& pairs,
                             const char* heading = kTimePerIterationHeading)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, pairs, heading);
    return 0;
}

// The same with ours and the anchor taking turns (random interleaving), so
// that a change of load on the machine falls on both.
inline int RunInterleavedAndPrintRatios(int argc, char** argv, const std::vector<RatioPair>& pairs,
                                        const char* heading = kTimePerIterationHeading)
{
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    return RunAndPrintRatios(static_cast<int>(arguments.size()), arguments.data(), pairs, heading);
}
} // namespace bench
