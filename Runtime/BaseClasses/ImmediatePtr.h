#pragma once

// A reference to an object that is held as a plain pointer in memory and
// stored as a PPtr (file ID and path ID): the target is resolved when the
// reference is read, never on access. Null by default.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() : m_Target(nullptr) {}
    ImmediatePtr(T* target) : m_Target(target) {}

    operator T*() const { return m_Target; }
    T* operator->() const { return m_Target; }
    T& operator*() const { return *m_Target; }
    T* Get() const { return m_Target; }

private:
    T* m_Target;
};
