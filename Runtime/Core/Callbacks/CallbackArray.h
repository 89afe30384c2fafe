#pragma once

#include <cstdint>

// Fixed-capacity lists of listener functions, called in registration order.
// A listener is a plain function of the event arguments, or a function that
// takes a user-data pointer first (the way to reach an object: a static
// function given the object as user data). The arrays never allocate and
// are zeroed by their constexpr constructor, so static records of them are
// ready before any static constructor registers into them.
//
// Registration, removal and invocation of one array must not overlap.

// Logs the registration error; out of line so the arrays stay header-light.
void CallbackArrayRegistrationFailed();

template<typename FunctionType, typename FunctionTypeWithUserData>
class CallbackArrayBase
{
public:
    enum
    {
        kMaxCallback = 65
    };

    struct CallbackEntry
    {
        // The function of the form the flag names, stored as a generic
        // function pointer and cast back before the call.
        void (*function)() = nullptr;
        const void* userData = nullptr;
        bool hasUserData = false;
    };

    constexpr CallbackArrayBase() : m_Callbacks{}, m_NumRegistered(0) {}

    // Stores the plain function when given, otherwise the user-data form.
    // A full array, or one given no function at all, refuses with an error.
    void Register(FunctionType function, FunctionTypeWithUserData userDataFunction = nullptr,
                  const void* userData = nullptr)
    {
        if (m_NumRegistered >= kMaxCallback || (function == nullptr && userDataFunction == nullptr))
        {
            CallbackArrayRegistrationFailed();
            return;
        }
        CallbackEntry& entry = m_Callbacks[m_NumRegistered++];
        entry.userData = userData;
        if (function != nullptr)
        {
            entry.function = reinterpret_cast<void (*)()>(function);
            entry.hasUserData = false;
        }
        else
        {
            entry.function = reinterpret_cast<void (*)()>(userDataFunction);
            entry.hasUserData = true;
        }
    }

    // Removes the first entry with this function and user data; later
    // entries move down and keep their order.
    void Unregister(FunctionType function, const void* userData = nullptr)
    {
        UnregisterGeneric(reinterpret_cast<void (*)()>(function), userData);
    }
    void Unregister(FunctionTypeWithUserData function, const void* userData = nullptr)
    {
        UnregisterGeneric(reinterpret_cast<void (*)()>(function), userData);
    }

    bool IsRegistered(FunctionType function, const void* userData = nullptr) const
    {
        return Find(reinterpret_cast<void (*)()>(function), userData) >= 0;
    }
    bool IsRegistered(FunctionTypeWithUserData function, const void* userData = nullptr) const
    {
        return Find(reinterpret_cast<void (*)()>(function), userData) >= 0;
    }

    uint32_t GetNumRegistered() const { return m_NumRegistered; }

    void Clear()
    {
        for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxCallback); ++i)
            m_Callbacks[i] = CallbackEntry();
        m_NumRegistered = 0;
    }

protected:
    int Find(void (*function)(), const void* userData) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
                return static_cast<int>(i);
        return -1;
    }

    void UnregisterGeneric(void (*function)(), const void* userData)
    {
        const int found = Find(function, userData);
        if (found < 0)
            return;
        m_Callbacks[found] = CallbackEntry();
        --m_NumRegistered;
        for (uint32_t j = static_cast<uint32_t>(found); j < m_NumRegistered; ++j)
            m_Callbacks[j] = m_Callbacks[j + 1];
    }

    CallbackEntry m_Callbacks[kMaxCallback];
    uint32_t m_NumRegistered;
};

// Invoke goes by position and reads the count again before each call: a
// listener registered during the pass is called in the same pass, and one
// that removes itself makes the next entry slide into its place, so that
// entry is skipped for this pass.
template<typename... Args>
class CallbackArrayWithArguments : public CallbackArrayBase<void (*)(Args...), void (*)(const void* userData, Args...)>
{
    typedef CallbackArrayBase<void (*)(Args...), void (*)(const void* userData, Args...)> Base;

public:
    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionTypeWithUserData)(const void* userData, Args...);

    void Invoke(Args... args) const
    {
        for (uint32_t i = 0; i < this->m_NumRegistered; ++i)
        {
            const typename Base::CallbackEntry& entry = this->m_Callbacks[i];
            if (entry.hasUserData)
                reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
    }
};

// One array type per number of event arguments.
class CallbackArray : public CallbackArrayWithArguments<>
{
};
template<typename A1>
class CallbackArray1 : public CallbackArrayWithArguments<A1>
{
};
template<typename A1, typename A2>
class CallbackArray2 : public CallbackArrayWithArguments<A1, A2>
{
};
template<typename A1, typename A2, typename A3>
class CallbackArray3 : public CallbackArrayWithArguments<A1, A2, A3>
{
};
template<typename A1, typename A2, typename A3, typename A4>
class CallbackArray4 : public CallbackArrayWithArguments<A1, A2, A3, A4>
{
};
template<typename A1, typename A2, typename A3, typename A4, typename A5>
class CallbackArray5 : public CallbackArrayWithArguments<A1, A2, A3, A4, A5>
{
};

// Listeners that answer a question: Invoke stops at the first one that
// returns true and returns true; false when none does or none is there.
class CallbackArrayReturnsAnyTrue : public CallbackArrayBase<bool (*)(), bool (*)(const void* userData)>
{
public:
    typedef bool (*FunctionType)();
    typedef bool (*FunctionTypeWithUserData)(const void* userData);

    bool Invoke() const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
        {
            const CallbackEntry& entry = m_Callbacks[i];
            const bool result = entry.hasUserData
                                    ? reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData)
                                    : reinterpret_cast<FunctionType>(entry.function)();
            if (result)
                return true;
        }
        return false;
    }
};
