#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// What the last body called saw of its arguments.
struct InvocationTestRecord
{
    int calls = 0;
    int intValue = 0;
    bool boolValue = false;
    float floatValue = 0;
    void* intPtrValue = nullptr;
    int enumValue = 0;
    std::string text;
    bool textWasNull = false;
    ScriptingObjectPtr object = nullptr;
    int structSecond = 0;
};
InvocationTestRecord s_InvocationTestRecord;

struct InvocationTestPair
{
    int first;
    int second;
};

ScriptingObjectPtr RecordAllKinds(void*, void** arguments, ScriptingExceptionPtr*)
{
    InvocationTestRecord& r = s_InvocationTestRecord;
    ++r.calls;
    r.intValue = *static_cast<int*>(arguments[0]);
    r.boolValue = *static_cast<bool*>(arguments[1]);
    r.floatValue = *static_cast<float*>(arguments[2]);
    r.intPtrValue = *static_cast<void**>(arguments[3]);
    r.enumValue = *static_cast<int*>(arguments[4]);
    ScriptingStringPtr text = static_cast<ScriptingStringPtr>(arguments[5]);
    r.textWasNull = text == nullptr;
    r.text = scripting_cpp_string_for(text).c_str();
    r.object = static_cast<ScriptingObjectPtr>(arguments[6]);
    r.structSecond = static_cast<InvocationTestPair*>(arguments[7])->second;
    return nullptr;
}

ScriptingObjectPtr CountCall(void*, void**, ScriptingExceptionPtr*)
{
    ++s_InvocationTestRecord.calls;
    return nullptr;
}

ScriptingObjectPtr ThrowFromCall(void*, void**, ScriptingExceptionPtr* exception)
{
    ++s_InvocationTestRecord.calls;
    *exception = Scripting::CreateArgumentException("thrown by the callee");
    return nullptr;
}

ScriptingObjectPtr ReturnBoxedTrue(void*, void**, ScriptingExceptionPtr*)
{
    ScriptingObjectPtr boxed = scripting_object_new(GetCommonScriptingClasses().boolean);
    *reinterpret_cast<bool*>(reinterpret_cast<char*>(boxed) + scripting_object_header_size()) = true;
    return boxed;
}

std::vector<std::string> s_InvocationTestLog;
bool CaptureInvocationTestLog(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_InvocationTestLog.push_back(buffer);
    return false;
}

ScriptingClassPtr InvocationTestBase()
{
    static ScriptingClassPtr klass = ScriptingClassBuilder("InvocationTests", "Calls", "Base")
                                         .Method("AllKinds", RecordAllKinds, 8)
                                         .Method("Count", CountCall, 0)
                                         .Method("Throw", ThrowFromCall, 0)
                                         .Method("True", ReturnBoxedTrue, 0)
                                         .Build();
    return klass;
}

ScriptingClassPtr InvocationTestDerived()
{
    static ScriptingClassPtr klass =
        ScriptingClassBuilder("InvocationTests", "Calls", "Derived").Parent(InvocationTestBase()).Build();
    return klass;
}

struct InvocationFixture
{
    InvocationFixture() : previous(GetLogEntryHandler())
    {
        s_InvocationTestRecord = InvocationTestRecord();
        s_InvocationTestLog.clear();
        SetLogEntryHandler(CaptureInvocationTestLog);
    }
    ~InvocationFixture()
    {
        SetLogEntryHandler(previous);
        Scripting::ReleaseAllManagedObjects();
    }
    LogEntryHandler previous;
};
} // namespace

UNIT_TEST_SUITE(ScriptingInvocation)
{
    TEST_FIXTURE(InvocationFixture, Arguments_ReachTheBodyInOrder_ValuesByAddressReferencesAsThemselves)
    {
        ScriptingObjectPtr target = scripting_object_new(InvocationTestBase());
        int marker = 0;
        ScriptingInvocation call(InvocationTestDerived(), "AllKinds");
        call.AddInt(-7);
        call.AddBoolean(true);
        call.AddFloat(2.5f);
        call.AddIntPtr(&marker);
        call.AddEnum(3);
        call.AddString("hello");
        call.AddObject(target);
        call.AddStruct(InvocationTestPair{1, 42});

        // A copy carries its own values: the original may go away.
        ScriptingInvocation copy = call;
        call.Clear();
        copy.Invoke();

        const InvocationTestRecord& r = s_InvocationTestRecord;
        CHECK_EQUAL(1, r.calls);
        CHECK_EQUAL(-7, r.intValue);
        CHECK(r.boolValue);
        CHECK_EQUAL(2.5f, r.floatValue);
        CHECK(r.intPtrValue == &marker);
        CHECK_EQUAL(3, r.enumValue);
        CHECK_EQUAL("hello", r.text);
        CHECK(r.object == target);
        CHECK_EQUAL(42, r.structSecond);
    }

    TEST_FIXTURE(InvocationFixture, AddString_NullText_IsANullString)
    {
        ScriptingArguments arguments;
        arguments.AddString(static_cast<const char*>(nullptr));
        arguments.AddString("");
        void* pointers[2];
        arguments.GetArgumentPointers(pointers);
        CHECK(pointers[0] == nullptr);
        CHECK(pointers[1] != nullptr);
    }

    TEST_FIXTURE(InvocationFixture, ByName_FindsTheParentsMethod_AndAMissingNameCallsNothing)
    {
        CHECK(ScriptingInvocation(InvocationTestDerived(), "Count").GetMethod() != nullptr);
        CHECK(ScriptingInvocation(InvocationTestDerived(), "Count").Invoke() == nullptr);
        CHECK_EQUAL(1, s_InvocationTestRecord.calls);

        ScriptingInvocation missing(InvocationTestDerived(), "NoSuchMethod");
        ScriptingExceptionPtr exception = scripting_object_new(InvocationTestBase());
        CHECK(missing.Invoke(&exception) == nullptr);
        CHECK(exception == nullptr);
        ScriptingInvocation noClass(static_cast<ScriptingClassPtr>(nullptr), "Count");
        noClass.Invoke();
        CHECK_EQUAL(1, s_InvocationTestRecord.calls);
        CHECK(s_InvocationTestLog.empty());
    }

    TEST_FIXTURE(InvocationFixture, InvokeChecked_CallsOnlyWhenTheArgumentCountMatches)
    {
        ScriptingInvocation call(InvocationTestBase(), "Count");
        call.AddInt(1);
        CHECK(call.InvokeChecked() == nullptr);
        CHECK(call.Invoke(nullptr, true) == nullptr);
        CHECK_EQUAL(0, s_InvocationTestRecord.calls);
        call.Clear();
        call.InvokeChecked();
        CHECK_EQUAL(1, s_InvocationTestRecord.calls);
    }

    TEST_FIXTURE(InvocationFixture, Exception_IsHandedBackAndLoggedUnlessLoggingIsOff)
    {
        ScriptingInvocation call(InvocationTestBase(), "Throw");
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        CHECK(exception != nullptr);
        CHECK_EQUAL(1u, s_InvocationTestLog.size());
        CHECK(s_InvocationTestLog[0].find("thrown by the callee") != std::string::npos);

        call.SetLogException(false);
        call.Invoke(&exception);
        CHECK(exception != nullptr);
        CHECK_EQUAL(1u, s_InvocationTestLog.size());
        CHECK_EQUAL(2, s_InvocationTestRecord.calls);
    }

    TEST_FIXTURE(InvocationFixture, TypedInvoke_UnboxesTheResult_AndDefaultsWithoutOne)
    {
        CHECK(ScriptingInvocation(InvocationTestBase(), "True").Invoke<bool>());
        CHECK(!ScriptingInvocation(InvocationTestBase(), "Count").Invoke<bool>());
        CHECK(!ScriptingInvocation(InvocationTestBase(), "Throw").Invoke<bool>());
    }

    TEST(FromFullname_NeedsTheAssemblyTheNamespaceAndTheName)
    {
        ScriptingClassPtr klass = InvocationTestBase();
        CHECK(scripting_class_from_fullname("InvocationTests", "Calls", "Base") == klass);
        CHECK(scripting_class_from_fullname("OtherAssembly", "Calls", "Base") == nullptr);
        CHECK(scripting_class_from_fullname("InvocationTests", "", "Base") == nullptr);
        CHECK(scripting_class_from_fullname("InvocationTests", "Calls", "base") == nullptr);
    }
}
