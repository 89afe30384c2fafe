#include "Runtime/Testing/CallTracking.h"

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

namespace testing
{
namespace internal
{
CallTrackingBase::CallTrackingBase()
    : m_CallCount(0), m_BlocksExecution(false), m_ArrivalSemaphore(nullptr), m_ResumeSemaphore(nullptr),
      m_BlockedThreadCount(0)
{
}

void CallTrackingBase::WaitForSingleThread()
{
    m_ArrivalSemaphore->WaitForSignal();
    Kavex::FullMemoryBarrier();
}

void CallTrackingBase::ResumeSingleThread()
{
    Kavex::FullMemoryBarrier();
    m_ResumeSemaphore->Signal();
}

void CallTrackingBase::WaitForThreads(int count)
{
    for (int i = 0; i < count; ++i)
        m_ArrivalSemaphore->WaitForSignal();
    Kavex::FullMemoryBarrier();
}

void CallTrackingBase::ResumeThreads(int count)
{
    Kavex::FullMemoryBarrier();
    for (int i = 0; i < count; ++i)
        m_ResumeSemaphore->Signal();
}

void CallTrackingBase::_TrackCall()
{
    _IncreaseCallCount();
    if (!m_BlocksExecution || m_ArrivalSemaphore == nullptr || m_ResumeSemaphore == nullptr)
        return;
    atomic_fetch_add_explicit(&m_BlockedThreadCount, 1, Kavex::memory_order_seq_cst);
    m_ArrivalSemaphore->Signal();
    m_ResumeSemaphore->WaitForSignal();
    atomic_fetch_sub_explicit(&m_BlockedThreadCount, 1, Kavex::memory_order_seq_cst);
}
} // namespace internal
} // namespace testing
