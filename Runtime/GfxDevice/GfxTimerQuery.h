#pragma once

#include <cstdint>

// A GPU timer query: Measure marks a point on the GPU timeline, GetElapsed
// answers the GPU time since the previous point of the same frame. The
// link fields let a device keep its queries in lists without allocating;
// both are null while the query is in none, and the destructor unlinks it.
// Made and deleted by a device (CreateTimerQuery, DeleteTimerQuery), on the
// device's thread.
class GfxTimerQuery
{
public:
    enum Flags : uint32_t
    {
        kWaitRenderThread = 1u << 1, // the caller also waits for the render thread
        kWaitAll = 1u << 0           // wait for the GPU instead of answering kInvalidTime
    };
    // All bits set: the time is not (yet) available.
    static const uint64_t kInvalidTime = ~uint64_t(0);

    GfxTimerQuery() {}
    virtual ~GfxTimerQuery() { Unlink(); }
    GfxTimerQuery(const GfxTimerQuery&) = delete;
    GfxTimerQuery& operator=(const GfxTimerQuery&) = delete;

    virtual void Measure() = 0;
    // Nanoseconds, or kInvalidTime.
    virtual uint64_t GetElapsed(uint32_t flags) = 0;

    bool IsLinked() const { return m_Next != nullptr; }
    // Inserts this query after head in head's circular list (unlinking it
    // first from any list it is in). A head links to itself when empty.
    void InsertAfter(GfxTimerQuery& head);
    void Unlink();
    GfxTimerQuery* GetNext() const { return m_Next; }

private:
    GfxTimerQuery* m_Next = nullptr;
    GfxTimerQuery* m_Prev = nullptr;
};

inline void GfxTimerQuery::InsertAfter(GfxTimerQuery& head)
{
    Unlink();
    if (head.m_Next == nullptr)
    {
        head.m_Next = &head;
        head.m_Prev = &head;
    }
    m_Prev = &head;
    m_Next = head.m_Next;
    head.m_Next->m_Prev = this;
    head.m_Next = this;
}

inline void GfxTimerQuery::Unlink()
{
    if (m_Next == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Next = nullptr;
    m_Prev = nullptr;
}
