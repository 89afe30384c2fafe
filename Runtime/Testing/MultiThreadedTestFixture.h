#pragma once

class Thread;

// Runs a test body on a number of worker threads at once, with hooks before
// and after on the thread that calls Run. Worker i gets the processor
// start + i, or the start processor unchanged when it is negative. With the
// environment variable KAVEX_NATIVE_TESTS_STRESS_MODE starting with "1",
// Run first calls StressTestModeInit.
class MultiThreadedTestFixture
{
public:
    MultiThreadedTestFixture(unsigned threadCount, int startProcessor);
    virtual ~MultiThreadedTestFixture();

    virtual void StressTestModeInit() {}
    virtual void Before() {}
    virtual void ThreadFunc(unsigned long threadIndex) = 0;
    virtual void After() {}

    void Run();
    void StartWorkerThreads();
    // Returns once every worker has exited.
    void WaitForThreads();

    unsigned GetThreadsCount() const { return m_ThreadCount; }
    // The processor value worker i is started with.
    int GetProcessorForThread(unsigned threadIndex) const;

    static int GetStartProcessor() { return 0; }
    // The number of physical processors.
    static unsigned GetSuggestedThreadsCount();

    MultiThreadedTestFixture(const MultiThreadedTestFixture&) = delete;
    MultiThreadedTestFixture& operator=(const MultiThreadedTestFixture&) = delete;

private:
    static void* WorkerEntry(void* startRecord);

    unsigned m_ThreadCount;
    int m_StartProcessor;
    Thread* m_Threads;
};
