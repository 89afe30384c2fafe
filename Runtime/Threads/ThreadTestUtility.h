#pragma once

// For the tests of this folder: runs a function on a number of threads at
// once and returns when all have finished.

#include <functional>

#include "Runtime/Testing/MultiThreadedTestFixture.h"

class FunctionOnThreads : public MultiThreadedTestFixture
{
public:
    FunctionOnThreads(unsigned threadCount, std::function<void(unsigned)> function)
        : MultiThreadedTestFixture(threadCount, -1), m_Function(std::move(function))
    {
    }
    void ThreadFunc(unsigned long threadIndex) override { m_Function(static_cast<unsigned>(threadIndex)); }

private:
    std::function<void(unsigned)> m_Function;
};

inline void RunOnThreads(unsigned threadCount, std::function<void(unsigned)> function)
{
    FunctionOnThreads threads(threadCount, std::move(function));
    threads.Run();
}
