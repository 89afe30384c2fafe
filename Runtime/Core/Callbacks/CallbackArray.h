#pragma once

#include <cstdint>

// Fixed-capacity list of listener functions, called in registration order.
// Never allocates, so it can live in static records that are zeroed before
// any constructor runs.
template<typename... Args>
class CallbackArrayBase
{
public:
    enum
    {
        kMaxCallback = 65
    };

    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionTypeWithUserData)(const void* userData, Args...);

    struct Entry
    {
        void* function;
        const void* userData;
        bool hasUserData;
    };

    bool Register(FunctionType function, FunctionTypeWithUserData userDataFunction = nullptr,
                  const void* userData = nullptr)
    {
        if (m_NumRegistered >= kMaxCallback || (function == nullptr && userDataFunction == nullptr))
            return false;
        Entry& e = m_Callbacks[m_NumRegistered++];
        e.hasUserData = function == nullptr;
        e.function = e.hasUserData ? reinterpret_cast<void*>(userDataFunction) : reinterpret_cast<void*>(function);
        e.userData = userData;
        return true;
    }

    template<typename F>
    void Unregister(F function, const void* userData = nullptr)
    {
        int index = Find(reinterpret_cast<void*>(function), userData);
        if (index < 0)
            return;
        for (uint32_t i = index; i + 1 < m_NumRegistered; ++i)
            m_Callbacks[i] = m_Callbacks[i + 1];
        --m_NumRegistered;
        m_Callbacks[m_NumRegistered] = Entry();
    }

    template<typename F>
    bool IsRegistered(F function, const void* userData = nullptr) const
    {
        return Find(reinterpret_cast<void*>(function), userData) >= 0;
    }

    void Invoke(Args... args) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
        {
            const Entry& e = m_Callbacks[i];
            if (e.hasUserData)
                reinterpret_cast<FunctionTypeWithUserData>(e.function)(e.userData, args...);
            else
                reinterpret_cast<FunctionType>(e.function)(args...);
        }
    }

    uint32_t GetNumRegistered() const { return m_NumRegistered; }

    void Clear()
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            m_Callbacks[i] = Entry();
        m_NumRegistered = 0;
    }

private:
    int Find(void* function, const void* userData) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
                return static_cast<int>(i);
        return -1;
    }

    Entry m_Callbacks[kMaxCallback];
    uint32_t m_NumRegistered;
};

typedef CallbackArrayBase<> CallbackArray;
template<typename A1>
using CallbackArray1 = CallbackArrayBase<A1>;
template<typename A1, typename A2>
using CallbackArray2 = CallbackArrayBase<A1, A2>;
template<typename A1, typename A2, typename A3>
using CallbackArray3 = CallbackArrayBase<A1, A2, A3>;
template<typename A1, typename A2, typename A3, typename A4>
using CallbackArray4 = CallbackArrayBase<A1, A2, A3, A4>;
template<typename A1, typename A2, typename A3, typename A4, typename A5>
using CallbackArray5 = CallbackArrayBase<A1, A2, A3, A4, A5>;
