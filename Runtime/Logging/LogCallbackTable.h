#pragma once

#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// The one lock of the logging state: the console stream and its path, the
// saved standard output, the cleaned log file, the stack trace modes' writers
// and every callback table below.
//
// No callback runs while it is held, and nothing allocates through the
// memory manager under it (the C library's strdup and stdio do the work).
// The memory manager and the allocators log while they hold their own
// locks; a thread that allocated or ran a callback under this lock could
// wait for an allocator lock whose holder waits for this one.
//
// It is recursive all the same, so that a stack trace or crash path that
// logs from inside a console write on the same thread goes through instead
// of hanging. It is ready at its first use, also during static
// initialisation, and never destroyed, so that logging at exit finds it.
Mutex& GetLogStateMutex();

namespace log_detail
{
// How many logging callbacks the current thread is running.
inline thread_local int t_CallbackDepth = 0;
} // namespace log_detail

// A table of logging callbacks (handlers, hooks) that threads call while
// other threads add, replace and remove them.
//
// - Calls run outside the log state lock, in registration order, so a
//   callback may allocate, take its own locks and log (a nested entry is
//   the logging code's business, not the table's).
// - Each slot counts the calls of it in flight. Removing or replacing a
//   registration returns only once the calls of it that other threads have
//   started are over: from then on the callback is neither running nor
//   called, and its owner may take down what it uses. A thread that is
//   itself running a logging callback does not wait, since it could be
//   waiting for its own call; its removal holds for calls that start later.
// - A slot with calls in flight is given to no new registration, so a count
//   belongs to one registration and a wait always ends.
// - Constant-initialised: usable during static initialisation.
template<typename Function, int Capacity>
class LogCallbackTable
{
public:
    constexpr LogCallbackTable() : m_Slots{}, m_NextOrder(0) {}

    // Registers the function once more (a function registered twice is
    // called twice). False, with nothing registered, when every slot is
    // taken or the function is null.
    bool Add(Function function)
    {
        if (function == nullptr)
            return false;
        Mutex::AutoLock lock(GetLogStateMutex());
        return AddLocked(function);
    }

    // Takes out every registration of the function; see the wait above.
    void Remove(Function function)
    {
        bool cleared[Capacity] = {};
        {
            Mutex::AutoLock lock(GetLogStateMutex());
            for (int i = 0; i < Capacity; ++i)
            {
                if (m_Slots[i].function == function && function != nullptr)
                {
                    m_Slots[i].function = nullptr;
                    cleared[i] = true;
                }
            }
        }
        WaitForCallsInFlight(cleared);
    }

    // The function becomes the only registration (none when null), in one
    // step for the callers; waits for the replaced registrations.
    void Replace(Function function)
    {
        bool cleared[Capacity] = {};
        // Every slot can be busy only with calls in flight, which end soon.
        while (!ReplaceLocked(function, cleared))
            Thread::Sleep(0.0001);
        WaitForCallsInFlight(cleared);
    }

    void RemoveAll() { Replace(nullptr); }

    // The earliest registration present, or null.
    Function GetFirst() const
    {
        Mutex::AutoLock lock(GetLogStateMutex());
        const int first = FirstLocked();
        return first >= 0 ? m_Slots[first].function : nullptr;
    }

    // Calls invoke(function) for each registration present when it starts,
    // in registration order; returns how many it called. Registrations
    // added during the pass wait for the next one.
    template<typename Invoke>
    int ForEach(Invoke invoke)
    {
        int slots[Capacity];
        Function functions[Capacity];
        int count = 0;
        {
            Mutex::AutoLock lock(GetLogStateMutex());
            for (int i = 0; i < Capacity; ++i)
            {
                if (m_Slots[i].function == nullptr)
                    continue;
                atomic_fetch_add_explicit(&m_Slots[i].inFlight, 1, Kavex::memory_order_relaxed);
                // Insertion by registration order; the table is small.
                int at = count++;
                while (at > 0 && m_Slots[slots[at - 1]].order > m_Slots[i].order)
                {
                    slots[at] = slots[at - 1];
                    functions[at] = functions[at - 1];
                    --at;
                }
                slots[at] = i;
                functions[at] = m_Slots[i].function;
            }
        }
        ++log_detail::t_CallbackDepth;
        for (int i = 0; i < count; ++i)
        {
            invoke(functions[i]);
            // Release: what the call wrote is visible to the remover that
            // sees the count drop.
            atomic_fetch_sub_explicit(&m_Slots[slots[i]].inFlight, 1, Kavex::memory_order_release);
        }
        --log_detail::t_CallbackDepth;
        return count;
    }

    LogCallbackTable(const LogCallbackTable&) = delete;
    LogCallbackTable& operator=(const LogCallbackTable&) = delete;

private:
    struct Slot
    {
        Function function;
        uint32_t order;
        Kavex::atomic_word inFlight;
    };

    bool AddLocked(Function function)
    {
        for (int i = 0; i < Capacity; ++i)
        {
            if (m_Slots[i].function == nullptr && atomic_load_explicit(&m_Slots[i].inFlight, Kavex::memory_order_acquire) == 0)
            {
                m_Slots[i].function = function;
                m_Slots[i].order = m_NextOrder++;
                return true;
            }
        }
        return false;
    }

    bool ReplaceLocked(Function function, bool (&cleared)[Capacity])
    {
        Mutex::AutoLock lock(GetLogStateMutex());
        int kept = -1;
        for (int i = 0; i < Capacity && kept < 0; ++i)
            if (function != nullptr && m_Slots[i].function == function)
                kept = i;
        if (function != nullptr && kept < 0)
        {
            if (!AddLocked(function))
                return false;
            kept = FindNewestLocked();
        }
        for (int i = 0; i < Capacity; ++i)
        {
            if (i != kept && m_Slots[i].function != nullptr)
            {
                m_Slots[i].function = nullptr;
                cleared[i] = true;
            }
        }
        return true;
    }

    int FindNewestLocked() const
    {
        int newest = -1;
        for (int i = 0; i < Capacity; ++i)
            if (m_Slots[i].function != nullptr && (newest < 0 || m_Slots[i].order > m_Slots[newest].order))
                newest = i;
        return newest;
    }

    int FirstLocked() const
    {
        int first = -1;
        for (int i = 0; i < Capacity; ++i)
            if (m_Slots[i].function != nullptr && (first < 0 || m_Slots[i].order < m_Slots[first].order))
                first = i;
        return first;
    }

    void WaitForCallsInFlight(const bool (&cleared)[Capacity])
    {
        if (log_detail::t_CallbackDepth > 0)
            return;
        for (int i = 0; i < Capacity; ++i)
        {
            if (!cleared[i])
                continue;
            for (int spins = 0; atomic_load_explicit(&m_Slots[i].inFlight, Kavex::memory_order_acquire) != 0; ++spins)
            {
                if (spins < 64)
                    Kavex::AtomicPause();
                else
                    Thread::Sleep(0.0001);
            }
        }
    }

    Slot m_Slots[Capacity];
    uint32_t m_NextOrder;
};
