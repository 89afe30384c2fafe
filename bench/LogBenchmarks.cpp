// A log line with no stack trace, through the whole log entry to a console
// file, beside the C library writing and flushing the same line.
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <cstdlib>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
struct TempFile
{
    explicit TempFile(const char* stem)
    {
        snprintf(path, sizeof(path), "/tmp/kavex-bench-%s-XXXXXX", stem);
        int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
    }
    ~TempFile() { unlink(path); }
    char path[64];
};

void BM_LogLineNoStackTrace(benchmark::State& state)
{
    static TempFile console("console");
    static bool opened = false;
    if (!opened)
    {
        // The console file also takes standard output over; give it back so
        // that the benchmark's report stays on the terminal.
        LogOutputToSpecificFile(console.path);
        ResetStdout();
        opened = true;
    }
    SetStackTraceLogType(kStackTraceLogNone);
    for (auto _ : state)
        DebugStringToFile("Test", 0, __FILE__, __LINE__, kLogFlagLog);
}

void BM_FprintfFflush(benchmark::State& state)
{
    TempFile anchor("anchor");
    FILE* file = fopen(anchor.path, "w");
    for (auto _ : state)
    {
        fprintf(file, "%s\n", "Test");
        fflush(file);
    }
    fclose(file);
}
} // namespace

BENCHMARK(BM_FprintfFflush);
BENCHMARK(BM_LogLineNoStackTrace);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ratio;
    if (reporter.Ratio("BM_LogLineNoStackTrace", "BM_FprintfFflush", ratio))
        printf("\nlog line / fprintf+fflush: %.2fx (at most 1.5x)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
