#include "Runtime/Scripting/ScriptingExceptions.h"

#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
enum RaisedKind
{
    kRaiseIfNull,
    kRaiseNullExceptionObject,
    kRaiseArgument,
    kRaiseSecurity,
    kRaiseObjectDisposed,
    kRaiseArgumentNull,
    kRaiseMono,
    kRaiseLongMessage,
    kRaiseOutOfRange,
    kRaiseInvalidCast,
    kRaiseNotImplemented
};

// The internal call behind KavexNativeTests.Raiser::Raise.
void RaiseForTest(int kind)
{
    switch (kind)
    {
        case kRaiseIfNull:
            Scripting::RaiseIfNull(nullptr);
            break;
        case kRaiseNullExceptionObject:
            Scripting::RaiseNullExceptionObject(nullptr);
        case kRaiseArgument:
            Scripting::RaiseArgumentException("bad %s %d", "value", 3);
        case kRaiseSecurity:
            Scripting::RaiseSecurityException("not allowed");
        case kRaiseObjectDisposed:
            Scripting::RaiseObjectDisposedException("Thing", "%d gone");
        case kRaiseArgumentNull:
            Scripting::RaiseArgumentNullException("target");
        case kRaiseMono:
            Scripting::RaiseMonoException("engine says %s", "no");
        case kRaiseLongMessage:
        {
            static const std::string longMessage(6000, 'm');
            Scripting::RaiseInvalidOperationException("%s", longMessage.c_str());
        }
        case kRaiseOutOfRange:
            Scripting::RaiseOutOfRangeException("index %d", 9);
        case kRaiseInvalidCast:
            Scripting::RaiseInvalidCastException("cast");
        case kRaiseNotImplemented:
            Scripting::RaiseNotImplementedException("later");
    }
}

std::string CaughtByScript(int kind)
{
    static bool registered = false;
    if (!registered)
    {
        mono_add_internal_call("KavexNativeTests.Raiser::Raise", reinterpret_cast<const void*>(&RaiseForTest));
        registered = true;
    }
    void* arguments[] = {&kind};
    return MonoStringToCpp(reinterpret_cast<MonoString*>(TestScripts::CallStatic("Raiser", "Catch", arguments, 1)))
        .c_str();
}

struct LoggedEntry
{
    std::string message;
    std::string stackTrace;
    std::string file;
    int line;
    uint32_t flags;
    int instanceID;
};
std::vector<LoggedEntry> s_LoggedExceptions;

void RecordScriptException(const DebugStringToFileData& data, LogType, bool)
{
    s_LoggedExceptions.push_back(
        {data.message, data.stackTrace, data.file, data.line, static_cast<uint32_t>(data.flags), data.instanceID});
}

struct ExceptionLogFixture
{
    ExceptionLogFixture()
    {
        s_LoggedExceptions.clear();
        GlobalCallbacks::Get().logMessage.Register(RecordScriptException);
    }
    ~ExceptionLogFixture() { GlobalCallbacks::Get().logMessage.Unregister(RecordScriptException); }

    static MonoException* ThrownBy(const char* method)
    {
        MonoObject* instance = mono_object_new(mono_domain_get(), TestScripts::GetClass("Thrower"));
        MonoObject* raised = nullptr;
        mono_runtime_invoke(TestScripts::GetMethod("Thrower", method, 0), instance, nullptr, &raised);
        return reinterpret_cast<MonoException*>(raised);
    }
};
} // namespace

INTEGRATION_TEST_SUITE(ScriptingExceptions)
{
    PARAMETRIC_TEST_SOURCE(Raise_ReachesTheScriptAsItsClassAndMessage, (int, const char*))
    {
        testCase.WithName("RaiseIfNull").WithValues(kRaiseIfNull, "System.NullReferenceException|(null)");
        testCase.WithName("RaiseNullExceptionObject")
            .WithValues(kRaiseNullExceptionObject, "System.NullReferenceException|");
        testCase.WithName("RaiseArgumentException").WithValues(kRaiseArgument, "System.ArgumentException|bad value 3");
        testCase.WithName("RaiseSecurityException")
            .WithValues(kRaiseSecurity, "System.Security.SecurityException|not allowed");
        testCase.WithName("RaiseObjectDisposedException, unformatted")
            .WithValues(kRaiseObjectDisposed, "System.ObjectDisposedException|Thing|%d gone");
        testCase.WithName("RaiseArgumentNullException")
            .WithValues(kRaiseArgumentNull, "System.ArgumentNullException|target");
        testCase.WithName("RaiseMonoException").WithValues(kRaiseMono, "KavexEngine.KavexException|engine says no");
        testCase.WithName("RaiseOutOfRangeException")
            .WithValues(kRaiseOutOfRange, "System.IndexOutOfRangeException|index 9");
        testCase.WithName("RaiseInvalidCastException")
            .WithValues(kRaiseInvalidCast, "System.InvalidCastException|cast");
        testCase.WithName("RaiseNotImplementedException")
            .WithValues(kRaiseNotImplemented, "System.NotImplementedException|later");
    }
    PARAMETRIC_TEST(Raise_ReachesTheScriptAsItsClassAndMessage, (int kind, const char* expected))
    {
        CHECK_EQUAL(expected, CaughtByScript(kind));
    }

    TEST(Raise_LongMessage_IsCutTo5119Characters)
    {
        const std::string caught = CaughtByScript(kRaiseLongMessage);
        CHECK_EQUAL("System.InvalidOperationException|" + std::string(5119, 'm'), caught);
    }

    TEST(Create_MakesWithoutRaising)
    {
        MonoException* exception = Scripting::CreateOutOfRangeException("at %d", 4);
        MonoObject* object = reinterpret_cast<MonoObject*>(exception);
        CHECK_EQUAL("IndexOutOfRangeException", mono_class_get_name(mono_object_get_class(object)));
        CHECK_EQUAL("ArgumentNullException", mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(
                                                 Scripting::CreateArgumentNullException("p")))));
        CHECK_EQUAL("DivideByZeroException",
                    mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(
                        Scripting::CreateManagedException("System", "DivideByZeroException", "x")))));
    }

    TEST_FIXTURE(ExceptionLogFixture, LogException_LogsOnceWithTheTracesAndTheInstanceID)
    {
        MonoException* exception = ThrownBy("Throw");
        CHECK(exception != nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: Thrower.Throw failed");
        Scripting::LogException(exception, 1234, nullptr);
        CHECK_EQUAL(1u, s_LoggedExceptions.size());
        if (s_LoggedExceptions.size() != 1)
            return;
        const LoggedEntry& entry = s_LoggedExceptions[0];
        CHECK_EQUAL("InvalidOperationException: Thrower.Throw failed", entry.message);
        CHECK_EQUAL(0x20100u, entry.flags);
        CHECK_EQUAL(1234, entry.instanceID);
        CHECK(entry.stackTrace.find("KavexNativeTests.Thrower:Throw ()") != std::string::npos);
        CHECK(entry.file.find("Exceptions.cs") != std::string::npos);
        CHECK(entry.line > 0);
    }

    TEST_FIXTURE(ExceptionLogFixture, LogException_PrefixComesDirectlyBeforeTheMessage_InnerExceptionsFollowTheTrace)
    {
        MonoException* exception = ThrownBy("ThrowWithInner");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "While waking: ApplicationException");
        Scripting::LogException(exception, 0, "While waking: ");
        CHECK_EQUAL(1u, s_LoggedExceptions.size());
        if (s_LoggedExceptions.empty())
            return;
        CHECK_EQUAL("While waking: ApplicationException: Thrower.ThrowWithInner failed", s_LoggedExceptions[0].message);
        CHECK_EQUAL(0, s_LoggedExceptions[0].instanceID);
        CHECK(s_LoggedExceptions[0].stackTrace.find(
                  "Inner exception InvalidOperationException: Thrower.Throw failed") != std::string::npos);
    }

    TEST_FIXTURE(ExceptionLogFixture, RuntimeObjectInitLogException_LogsTheConstructorsException)
    {
        MonoObject* object = mono_object_new(mono_domain_get(), TestScripts::GetClass("FailingConstructor"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "FailingConstructor failed");
        Scripting::RuntimeObjectInitLogException(object);
        CHECK_EQUAL(1u, s_LoggedExceptions.size());
        Scripting::RuntimeObjectInitLogException(static_cast<MonoObject*>(nullptr));
        CHECK_EQUAL(1u, s_LoggedExceptions.size());
    }

    TEST(ErrorMessageForUnsupportedEnumField_NamesTypeFieldAndClass)
    {
        MonoClass* klass = TestScripts::GetClass("UnsupportedFields");
        MonoClassField* field = mono_class_get_field_from_name(klass, "longEnumField");
        CHECK(field != nullptr);
        if (field == nullptr)
            return;
        CHECK_EQUAL("Unsupported enum type 'KavexNativeTests.LongEnum' used for field 'longEnumField' in class "
                    "'UnsupportedFields'",
                    Scripting::ErrorMessageForUnsupportedEnumField(field));
    }
}
