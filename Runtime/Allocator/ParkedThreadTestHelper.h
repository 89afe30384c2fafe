#pragma once

#include <functional>
#include <utility>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// A thread of the cache tests: it runs a first step, parks with its caches
// in place until released, then runs a second step and ends. The
// constructor returns once the first step is done.
class ParkedThread
{
public:
    ParkedThread(std::function<void()> first, std::function<void()> second)
        : m_First(std::move(first)), m_Second(std::move(second))
    {
        m_Thread.Run(Entry, this);
        m_Parked.WaitForSignal();
    }
    ~ParkedThread() { Finish(); }
    ParkedThread(const ParkedThread&) = delete;
    ParkedThread& operator=(const ParkedThread&) = delete;

    // Releases the thread and waits until it has ended; once only.
    void Finish()
    {
        if (m_Finished)
            return;
        m_Finished = true;
        m_Release.Signal();
        m_Thread.WaitForExit(false);
    }

private:
    static void* Entry(void* data)
    {
        ParkedThread* self = static_cast<ParkedThread*>(data);
        self->m_First();
        self->m_Parked.Signal();
        self->m_Release.WaitForSignal();
        self->m_Second();
        return nullptr;
    }

    std::function<void()> m_First;
    std::function<void()> m_Second;
    Semaphore m_Parked;
    Semaphore m_Release;
    Thread m_Thread;
    bool m_Finished = false;
};
