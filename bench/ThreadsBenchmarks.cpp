// Times the engine's thread primitives beside the standard or Boost
// primitive that does the same job, and prints our time over the anchor's.
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <boost/lockfree/stack.hpp>

#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
const int kNodesPerThread = 16;

AtomicStack g_AtomicStack;
boost::lockfree::stack<void*> g_BoostStack(256);

void AtomicStack_PushPop(benchmark::State& state)
{
    AtomicNode nodes[kNodesPerThread];
    for (auto _ : state)
    {
        for (AtomicNode& node : nodes)
            g_AtomicStack.Push(&node);
        for (int i = 0; i < kNodesPerThread; ++i)
            benchmark::DoNotOptimize(g_AtomicStack.Pop());
    }
}

void BoostStack_PushPop(benchmark::State& state)
{
    int items[kNodesPerThread];
    for (auto _ : state)
    {
        for (int& item : items)
            g_BoostStack.bounded_push(&item);
        void* popped = nullptr;
        for (int i = 0; i < kNodesPerThread; ++i)
        {
            g_BoostStack.pop(popped);
            benchmark::DoNotOptimize(popped);
        }
    }
}

SimpleLock g_SimpleLock;
std::mutex g_StdMutex;
int g_Counter;

void SimpleLock_LockUnlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_SimpleLock.Lock();
        benchmark::DoNotOptimize(++g_Counter);
        g_SimpleLock.Unlock();
    }
}

void StdMutex_LockUnlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_StdMutex.lock();
        benchmark::DoNotOptimize(++g_Counter);
        g_StdMutex.unlock();
    }
}

ReadWriteLock g_ReadWriteLock;
std::shared_mutex g_SharedMutex;
int g_Shared = 7;

void ReadWriteLock_Read(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_ReadWriteLock.ReadLock();
        benchmark::DoNotOptimize(g_Shared);
        g_ReadWriteLock.ReadUnlock();
    }
}

void SharedMutex_Read(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_SharedMutex.lock_shared();
        benchmark::DoNotOptimize(g_Shared);
        g_SharedMutex.unlock_shared();
    }
}

ThreadSpecificValue<int> g_ThreadSpecific;
thread_local int t_ThreadLocal;

void ThreadSpecificValue_ReadWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_ThreadSpecific = g_ThreadSpecific + 1;
        benchmark::ClobberMemory();
    }
}

void ThreadLocal_ReadWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        t_ThreadLocal = t_ThreadLocal + 1;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(AtomicStack_PushPop)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BoostStack_PushPop)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SimpleLock_LockUnlock)->Threads(1);
BENCHMARK(StdMutex_LockUnlock)->Threads(1);
BENCHMARK(ReadWriteLock_Read)->Threads(1);
BENCHMARK(SharedMutex_Read)->Threads(1);
BENCHMARK(ThreadSpecificValue_ReadWrite)->Threads(1);
BENCHMARK(ThreadLocal_ReadWrite)->Threads(1);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(
        argc, argv,
        {
            {"AtomicStack_PushPop/real_time/threads:1", "BoostStack_PushPop/real_time/threads:1"},
            {"AtomicStack_PushPop/real_time/threads:4", "BoostStack_PushPop/real_time/threads:4"},
            {"SimpleLock_LockUnlock/threads:1", "StdMutex_LockUnlock/threads:1"},
            {"ReadWriteLock_Read/threads:1", "SharedMutex_Read/threads:1"},
            {"ThreadSpecificValue_ReadWrite/threads:1", "ThreadLocal_ReadWrite/threads:1"},
        });
}
