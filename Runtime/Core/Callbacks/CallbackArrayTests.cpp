#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <string>

#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char* const kRegistrationError = "Callback registration failed. Increase kMaxCallback.";

std::string g_Calls;

void Func1()
{
    g_Calls += "func1";
}
void Func2()
{
    g_Calls += "func2";
}
void Func3()
{
    g_Calls += "func3";
}
void AppendName1(std::string& text)
{
    text += "func1";
}
void AppendName2(std::string& text)
{
    text += "func2";
}

void Append1(std::string& text, const std::string& a)
{
    text += a;
}
void Append2(std::string& text, const std::string& a, const std::string& b)
{
    text += a + b;
}
void Append3(std::string& text, const std::string& a, const std::string& b, const std::string& c)
{
    text += a + b + c;
}
void Append4(std::string& text, const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    text += a + b + c + d;
}

void CountCall(const void* userData)
{
    ++*static_cast<int*>(const_cast<void*>(userData));
}

struct Listener
{
    static void OnEventStatic() { g_Calls += "static"; }
    static void OnEventWithObjectStatic(const void* userData)
    {
        static_cast<Listener*>(const_cast<void*>(userData))->OnEvent();
    }
    void OnEvent() { g_Calls += name; }
    std::string name;
};

CallbackArray* g_InvokedArray = nullptr;

void CallA()
{
    g_Calls += "A";
    g_InvokedArray->Unregister(CallA);
}
void CallB()
{
    g_Calls += "B";
}
void CallC()
{
    g_Calls += "C";
}
void RegistersC()
{
    g_Calls += "R";
    if (!g_InvokedArray->IsRegistered(CallC))
        g_InvokedArray->Register(CallC);
}

bool ReturnFalse()
{
    g_Calls += "f";
    return false;
}
bool ReturnTrue()
{
    g_Calls += "t";
    return true;
}
bool ReturnFlag(const void* userData)
{
    return *static_cast<const bool*>(userData);
}

// Registered by a static constructor of this file, before main: the record
// must already be zeroed then and must not be zeroed again afterwards.
void RegisteredBeforeMain() {}
struct RegisterDuringStaticInitialisation
{
    RegisterDuringStaticInitialisation() { GlobalCallbacks::Get().domainReloading.Register(RegisteredBeforeMain); }
} g_RegisterDuringStaticInitialisation;

int g_WrappedCalls = 0;
struct QuitForwarder
{
    static const char* GetName() { return "playerQuit.g_TestBridge->Shutdown()"; }
    static void Call() { ++g_WrappedCalls; }
};
struct SecondQuitForwarder
{
    static const char* GetName() { return "playerQuit.g_TestBridge->Shutdown()"; }
    static void Call() { g_WrappedCalls += 10; }
};
} // namespace

UNIT_TEST_SUITE(CallbackArray)
{
    TEST(GetNumRegistered_FollowsRegistrationsAndRemovals)
    {
        CallbackArray array;
        CHECK_EQUAL(0u, array.GetNumRegistered());
        array.Register(Func1);
        array.Register(Func2);
        CHECK_EQUAL(2u, array.GetNumRegistered());
        array.Unregister(Func1);
        CHECK_EQUAL(1u, array.GetNumRegistered());
        array.Unregister(Func1); // no longer there: nothing happens
        CHECK_EQUAL(1u, array.GetNumRegistered());
        array.Unregister(Func2);
        CHECK_EQUAL(0u, array.GetNumRegistered());
    }

    TEST(Invoke_CallsInRegistrationOrder_RemovalKeepsTheOrderOfTheRest)
    {
        CallbackArray1<std::string&> array;
        array.Register(AppendName1);
        array.Register(AppendName2);
        std::string text;
        array.Invoke(text);
        CHECK_EQUAL("func1func2", text);

        CallbackArray plain;
        plain.Register(Func1);
        plain.Register(Func2);
        plain.Register(Func3);
        plain.Unregister(Func1);
        g_Calls.clear();
        plain.Invoke();
        CHECK_EQUAL("func2func3", g_Calls);
        CHECK(!plain.IsRegistered(Func1));
        CHECK(plain.IsRegistered(Func3));
    }

    TEST(Invoke_PassesEveryArgumentThrough)
    {
        const std::string a = "1", b = "2", c = "3", d = "4";
        std::string text;
        CallbackArray2<std::string&, const std::string&> two;
        two.Register(Append1);
        two.Invoke(text, a);
        CHECK_EQUAL("1", text);

        text.clear();
        CallbackArray3<std::string&, const std::string&, const std::string&> three;
        three.Register(Append2);
        three.Invoke(text, a, b);
        CHECK_EQUAL("12", text);

        text.clear();
        CallbackArray4<std::string&, const std::string&, const std::string&, const std::string&> four;
        four.Register(Append3);
        four.Invoke(text, a, b, c);
        CHECK_EQUAL("123", text);

        text.clear();
        CallbackArray5<std::string&, const std::string&, const std::string&, const std::string&, const std::string&>
            five;
        five.Register(Append4);
        five.Invoke(text, a, b, c, d);
        CHECK_EQUAL("1234", text);
    }

    TEST(UserData_IsHandedBackAndTellsEntriesApart)
    {
        int first = 0, second = 0;
        CallbackArray array;
        array.Register(nullptr, CountCall, &first);
        array.Invoke();
        CHECK_EQUAL(1, first);

        array.Register(nullptr, CountCall, &second);
        CHECK_EQUAL(2u, array.GetNumRegistered());
        CHECK(array.IsRegistered(CountCall, &second));
        CHECK(!array.IsRegistered(CountCall));
        array.Invoke();
        CHECK_EQUAL(2, first);
        CHECK_EQUAL(1, second);

        array.Unregister(CountCall); // without the user data it matches nothing
        CHECK_EQUAL(2u, array.GetNumRegistered());
        array.Unregister(CountCall, &second);
        array.Invoke();
        array.Invoke();
        CHECK_EQUAL(4, first);
        CHECK_EQUAL(1, second);
    }

    TEST(RegisterThenUnregister_InvokeCallsNothing)
    {
        CallbackArray array;
        array.Register(Func1);
        array.Unregister(Func1);
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("", g_Calls);
    }

    TEST(StaticMemberFunctions_RegisterLikeFreeFunctions_ObjectAsUserData)
    {
        Listener listener;
        listener.name = "member";
        CallbackArray array;
        array.Register(Listener::OnEventStatic);
        array.Register(nullptr, Listener::OnEventWithObjectStatic, &listener);
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("staticmember", g_Calls);
        array.Unregister(Listener::OnEventWithObjectStatic, &listener);
        CHECK_EQUAL(1u, array.GetNumRegistered());
    }

    TEST(ReturnsAnyTrue_StopsAtTheFirstTrue)
    {
        struct Case
        {
            std::initializer_list<bool (*)()> functions;
            bool expected;
            const char* calls;
        };
        const Case cases[] = {
            {{}, false, ""},
            {{ReturnFalse}, false, "f"},
            {{ReturnTrue}, true, "t"},
            {{ReturnFalse, ReturnTrue}, true, "ft"},
            {{ReturnTrue, ReturnFalse}, true, "t"},
            {{ReturnFalse, ReturnFalse}, false, "ff"},
        };
        for (const Case& c : cases)
        {
            CallbackArrayReturnsAnyTrue array;
            for (bool (*function)() : c.functions)
                array.Register(function);
            g_Calls.clear();
            CHECK_EQUAL(c.expected, array.Invoke());
            CHECK_EQUAL(c.calls, g_Calls);
        }

        bool flag = false;
        CallbackArrayReturnsAnyTrue array;
        array.Register(nullptr, ReturnFlag, &flag);
        CHECK(!array.Invoke());
        flag = true;
        CHECK(array.Invoke());
        array.Unregister(ReturnFlag, &flag);
        CHECK_EQUAL(0u, array.GetNumRegistered());
    }

    TEST(FullArray_RefusesThe66thRegistrationWithAnError)
    {
        CallbackArray array;
        int counters[CallbackArray::kMaxCallback + 1] = {};
        for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
            array.Register(nullptr, CountCall, &counters[i]);
        CHECK_EQUAL(65u, array.GetNumRegistered());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kRegistrationError);
        array.Register(nullptr, CountCall, &counters[65]);
        CHECK_EQUAL(65u, array.GetNumRegistered());
        CHECK(!array.IsRegistered(CountCall, &counters[65]));

        array.Invoke();
        for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
            CHECK_EQUAL(1, counters[i]);
        CHECK_EQUAL(0, counters[65]);
    }

    TEST(RegisteringNoFunction_IsRefusedWithTheRegistrationError)
    {
        CallbackArray array;
        array.Register(Func1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kRegistrationError);
        int userData = 0;
        array.Register(nullptr, nullptr, &userData);
        CHECK_EQUAL(1u, array.GetNumRegistered());
        g_Calls.clear();
        array.Invoke(); // would call through null had it been stored
        CHECK_EQUAL("func1", g_Calls);
    }

    TEST(UnregisteringDuringInvoke_SkipsTheEntryThatSlidesDown)
    {
        CallbackArray array;
        g_InvokedArray = &array;
        array.Register(CallA);
        array.Register(CallB);
        array.Register(CallC);
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("AC", g_Calls);
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("BC", g_Calls);
        g_InvokedArray = nullptr;
    }

    TEST(RegisteringDuringInvoke_IsCalledInTheSamePass)
    {
        CallbackArray array;
        g_InvokedArray = &array;
        array.Register(RegistersC);
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("RC", g_Calls);
        g_InvokedArray = nullptr;
    }

    TEST(Clear_EmptiesTheArray)
    {
        CallbackArray array;
        array.Register(Func1);
        array.Register(Func2);
        array.Clear();
        CHECK_EQUAL(0u, array.GetNumRegistered());
        CHECK(!array.IsRegistered(Func1));
        g_Calls.clear();
        array.Invoke();
        CHECK_EQUAL("", g_Calls);
    }

    TEST(GlobalCallbacks_AreReadyForStaticConstructors)
    {
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        CHECK(&callbacks == &GlobalCallbacks::Get());
        CHECK(callbacks.domainReloading.IsRegistered(RegisteredBeforeMain));
        callbacks.domainReloading.Unregister(RegisteredBeforeMain);
        CHECK(!callbacks.domainReloading.IsRegistered(RegisteredBeforeMain));

        for (const auto& perType : callbacks.rendererCullingOutputReady)
            CHECK_EQUAL(0u, perType.GetNumRegistered());
        CHECK_EQUAL(0u, callbacks.graphicsDeviceEvent.GetNumRegistered());
    }

    TEST(PlayerLoopCallbacks_StartWithEverySlotEmpty)
    {
        PlayerLoopCallbacks callbacks;
        int filled = 0;
        for (PlayerLoopCallbacks::StepFunction slot : callbacks.slots)
            filled += slot != nullptr;
        CHECK_EQUAL(0, filled);
        CHECK_EQUAL(126, static_cast<int>(sizeof(callbacks.slots) / sizeof(callbacks.slots[0])));
    }

    TEST(ProfiledForwarder_MakesItsSamplerOnceAndSharesItByName)
    {
        typedef profiling::CallbacksProfiler<QuitForwarder> First;
        typedef profiling::CallbacksProfiler<SecondQuitForwarder> Second;
        CallbackArray array;
        array.Register(First::Forward);
        array.Register(Second::Forward);
        CHECK(First::s_CachedSampler == nullptr);

        g_WrappedCalls = 0;
        array.Invoke();
        CHECK_EQUAL(11, g_WrappedCalls);
        ProfilerInformation* sampler = First::s_CachedSampler;
        CHECK_NOT_NULL(sampler);
        CHECK(Second::s_CachedSampler == sampler);
        CHECK_EQUAL("playerQuit.g_TestBridge->Shutdown()", sampler->GetName());
        CHECK_EQUAL("PlayerLoop", sampler->GetGroup());

        array.Invoke();
        CHECK(First::s_CachedSampler == sampler);
        CHECK_EQUAL(22, g_WrappedCalls);
        CHECK(array.IsRegistered(First::Forward));
    }
}
