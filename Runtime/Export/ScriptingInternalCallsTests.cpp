#include "Runtime/Export/ScriptingInternalCalls.h"

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ScriptingInternalCalls)
{
    int InternalCallReturningOne()
    {
        return 1;
    }
    int InternalCallReturningTwo()
    {
        return 2;
    }

    // Empties the process-wide table for one test and puts the entries that
    // were there back afterwards, so tests never see each other's calls and
    // the player's own bindings survive the test run.
    class InternalCallTableFixture
    {
    public:
        InternalCallTableFixture()
        {
            ForEachScriptingInternalCall(&Save, &m_Saved);
            ClearScriptingInternalCalls();
        }
        ~InternalCallTableFixture()
        {
            ClearScriptingInternalCalls();
            for (const SavedCall& call : m_Saved)
                RegisterScriptingInternalCall(call.name.c_str(), call.function, call.parameterCount);
        }

    private:
        struct SavedCall
        {
            std::string name;
            ScriptingInternalCallFunction function;
            int parameterCount;
        };
        typedef std::vector<SavedCall> SavedTable;
        static void Save(const char* name, ScriptingInternalCallFunction function, void* userData)
        {
            static_cast<SavedTable*>(userData)->push_back({name, function, GetScriptingInternalCallParameterCount(name)});
        }
        SavedTable m_Saved;
    };

    TEST_FIXTURE(InternalCallTableFixture, Register_ThenFind_CallsTheRegisteredFunction)
    {
        CHECK(RegisterScriptingInternalCall("KavexEngine.Test::One", &InternalCallReturningOne));
        CHECK(RegisterScriptingInternalCall("KavexEngine.Test::Two", &InternalCallReturningTwo));

        typedef int Signature();
        Signature* one = FindScriptingInternalCall<Signature>("KavexEngine.Test::One");
        Signature* two = FindScriptingInternalCall<Signature>("KavexEngine.Test::Two");
        CHECK(one != nullptr && two != nullptr);
        CHECK_EQUAL(1, one());
        CHECK_EQUAL(2, two());
        CHECK(FindScriptingInternalCall<Signature>("KavexEngine.Test::Three") == nullptr);
        CHECK(FindScriptingInternalCall<Signature>("KavexEngine.Test::one") == nullptr);
        CHECK(FindScriptingInternalCallFunction(nullptr) == nullptr);
    }

    TEST_FIXTURE(InternalCallTableFixture, RegisterTwice_SameFunctionIsAccepted_OtherFunctionIsRefused)
    {
        CHECK(RegisterScriptingInternalCall("KavexEngine.Test::One", &InternalCallReturningOne));
        CHECK(RegisterScriptingInternalCall("KavexEngine.Test::One", &InternalCallReturningOne));
        CHECK_EQUAL(1u, GetScriptingInternalCallCount());

        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Internal call 'KavexEngine.Test::One' is already registered with another function.");
        CHECK(!RegisterScriptingInternalCall("KavexEngine.Test::One", &InternalCallReturningTwo));
        CHECK_EQUAL(1, FindScriptingInternalCall<int()>("KavexEngine.Test::One")());
        CHECK_EQUAL(1u, GetScriptingInternalCallCount());
    }

    TEST_FIXTURE(InternalCallTableFixture, RegisterWithoutNameOrFunction_IsRefused)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "An internal call needs a name and a function.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "An internal call needs a name and a function.");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "An internal call needs a name and a function.");
        CHECK(!RegisterScriptingInternalCall("", &InternalCallReturningOne));
        CHECK(!RegisterScriptingInternalCall(nullptr, &InternalCallReturningOne));
        CHECK(!RegisterScriptingInternalCall("KavexEngine.Test::None", static_cast<int (*)()>(nullptr)));
        CHECK_EQUAL(0u, GetScriptingInternalCallCount());
    }

    TEST_FIXTURE(InternalCallTableFixture, ForEach_VisitsInRegistrationOrder)
    {
        const char* names[] = {"B.C::z", "A.C::a", "C.C::m"};
        for (const char* name : names)
            RegisterScriptingInternalCall(name, &InternalCallReturningOne);
        std::vector<std::string> seen;
        ForEachScriptingInternalCall([](const char* name, ScriptingInternalCallFunction, void* userData)
                                     { static_cast<std::vector<std::string>*>(userData)->push_back(name); },
                                     &seen);
        CHECK_EQUAL(3u, seen.size());
        for (size_t i = 0; i < seen.size() && i < 3; ++i)
            CHECK_EQUAL(names[i], seen[i]);
    }
}
