#include "Runtime/Testing/MultiThreadedTestFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Allocated for each worker (under kMemThread) and released by the worker.
struct WorkerStartRecord
{
    MultiThreadedTestFixture* fixture;
    unsigned index;
};

unsigned CountPhysicalProcessors()
{
    // Distinct (package, core) pairs; logical processors of one core share
    // them.
    std::set<std::pair<int, int>> cores;
    if (FILE* file = fopen("/proc/cpuinfo", "r"))
    {
        char line[256];
        int package = 0;
        while (fgets(line, sizeof(line), file) != nullptr)
        {
            int value;
            if (sscanf(line, "physical id : %d", &value) == 1)
                package = value;
            else if (sscanf(line, "core id : %d", &value) == 1)
                cores.insert(std::make_pair(package, value));
        }
        fclose(file);
    }
    if (!cores.empty())
        return static_cast<unsigned>(cores.size());
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}
} // namespace

MultiThreadedTestFixture::MultiThreadedTestFixture(unsigned threadCount, int startProcessor)
    : m_ThreadCount(threadCount), m_StartProcessor(startProcessor), m_Threads(new Thread[threadCount])
{
}

MultiThreadedTestFixture::~MultiThreadedTestFixture()
{
    delete[] m_Threads;
}

unsigned MultiThreadedTestFixture::GetSuggestedThreadsCount()
{
    static const unsigned count = CountPhysicalProcessors();
    return count;
}

int MultiThreadedTestFixture::GetProcessorForThread(unsigned threadIndex) const
{
    return m_StartProcessor < 0 ? m_StartProcessor : m_StartProcessor + static_cast<int>(threadIndex);
}

void* MultiThreadedTestFixture::WorkerEntry(void* startRecord)
{
    WorkerStartRecord* record = static_cast<WorkerStartRecord*>(startRecord);
    record->fixture->ThreadFunc(record->index);
    delete record;
    return nullptr;
}

void MultiThreadedTestFixture::StartWorkerThreads()
{
    for (unsigned i = 0; i < m_ThreadCount; ++i)
    {
        WorkerStartRecord* record = new WorkerStartRecord{this, i};
        if (!m_Threads[i].Run(WorkerEntry, record, 0, GetProcessorForThread(i)))
            delete record; // the failure is reported by the thread
    }
}

void MultiThreadedTestFixture::WaitForThreads()
{
    for (unsigned i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(false);
}

void MultiThreadedTestFixture::Run()
{
    const char* stressMode = getenv("KAVEX_NATIVE_TESTS_STRESS_MODE");
    if (stressMode != nullptr && stressMode[0] == '1')
        StressTestModeInit();
    Before();
    StartWorkerThreads();
    WaitForThreads();
    After();
}
