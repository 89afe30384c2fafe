#include "Runtime/Scripting/ScriptingInvocation.h"

#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string TakeInvocationRecord()
{
    MonoObject* taken = TestScripts::CallStatic("InvocationRecord", "Take", nullptr, 0);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(taken)).c_str();
}

struct LoggedInvocationEntry
{
    std::string message;
    uint32_t flags;
    int instanceID;
};
std::vector<LoggedInvocationEntry> s_InvocationLog;

void RecordInvocationLog(const DebugStringToFileData& data, LogType, bool)
{
    s_InvocationLog.push_back({data.message, static_cast<uint32_t>(data.flags), data.instanceID});
}

// The test scripts loaded, their record empty and the log recorded.
struct InvocationFixture
{
    InvocationFixture()
    {
        TakeInvocationRecord();
        s_InvocationLog.clear();
        GlobalCallbacks::Get().logMessage.Register(RecordInvocationLog);
    }
    ~InvocationFixture() { GlobalCallbacks::Get().logMessage.Unregister(RecordInvocationLog); }

    static ScriptingClassPtr Class(const char* name) { return TestScripts::GetClass(name); }
    static ScriptingMethodPtr Method(const char* klass, const char* name, int count)
    {
        return scripting_class_get_method_from_name(Class(klass), name, count);
    }
    static ScriptingObjectPtr New(const char* klass)
    {
        ScriptingExceptionPtr exception = nullptr;
        return scripting_object_new_and_invoke_default_constructor(Class(klass), &exception);
    }
};

ScriptingArguments IntAndFloat(int i, float f)
{
    ScriptingArguments arguments;
    arguments.AddInt(i);
    arguments.AddFloat(f);
    return arguments;
}

// The values read through the list's own pointers.
void CheckIntAndFloatThroughPointers(ScriptingArguments& arguments, int i, float f)
{
    CHECK_EQUAL(2, arguments.GetCount());
    CHECK_EQUAL(i, *static_cast<int*>(arguments.InMonoFormat()[0]));
    CHECK_EQUAL(f, *static_cast<float*>(arguments.InMonoFormat()[1]));
    for (int k = 0; k < 2; ++k)
        CHECK(arguments.InMonoFormat()[k] == &arguments.values[k]);
}
} // namespace

UNIT_TEST_SUITE(ScriptingArguments)
{
    TEST(Fresh_ListAndInvocation_AreEmpty)
    {
        ScriptingArguments arguments;
        CHECK_EQUAL(0, arguments.GetCount());
        ScriptingInvocation invocation;
        CHECK_EQUAL(0, invocation.GetCount());
        CHECK(invocation.method.IsNull());
        CHECK(invocation.logException);
        CHECK(invocation.targetIsObject);
    }

    TEST(CopyConstructed_KeepsItsOwnValues_WhileAnotherListIsBuilt)
    {
        ScriptingArguments first = IntAndFloat(45, 342.354f);
        ScriptingArguments second = IntAndFloat(73, 0.1f);
        CheckIntAndFloatThroughPointers(first, 45, 342.354f);
        CheckIntAndFloatThroughPointers(second, 73, 0.1f);
    }

    TEST(Assignment_CopiesIntoTheDestinationsSlots_SelfAssignmentKeepsTheList)
    {
        ScriptingArguments source1 = IntAndFloat(45, 342.354f);
        ScriptingArguments source2 = IntAndFloat(73, 0.1f);
        ScriptingArguments destination1;
        ScriptingArguments destination2;
        destination1 = source1;
        destination2 = source2;
        source1 = IntAndFloat(1, 1.0f); // the source reused
        CheckIntAndFloatThroughPointers(destination1, 45, 342.354f);
        CheckIntAndFloatThroughPointers(destination2, 73, 0.1f);
        ScriptingArguments& alias = destination1;
        destination1 = alias;
        CheckIntAndFloatThroughPointers(destination1, 45, 342.354f);
    }

    // Each kind: its code, where the pointer points, and its reader.
    TEST(Kinds_StoreTheirCodeAndValue)
    {
        ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(scripting_string_new("o"));
        ScriptingObjectPtr outSlot = nullptr;
        int structData[2] = {1, 2};
        int marker = 0;
        ScriptingArguments a;
        a.AddBoolean(true);
        a.AddInt(-5);
        a.AddFloat(1.5f);
        a.AddDouble(2.25);
        a.AddString("text");
        a.AddObject(object);
        a.AddStruct(structData);
        a.AddArray(nullptr);
        a.AddEnum(3);
        a.AddInt64(-1234567890123LL);
        a.AddIntPtr(&marker);
        a.AddUInt64(18446744073709551615ULL);
        for (int i = 0; i < 12; ++i)
            CHECK_EQUAL(i, a.GetTypeAt(i));
        CHECK(a.GetBooleanAt(0));
        CHECK_EQUAL(-5, a.GetIntAt(1));
        CHECK_EQUAL(1.5f, a.GetFloatAt(2));
        CHECK_EQUAL(2.25, a.GetDoubleAt(3));
        CHECK_EQUAL("text", MonoStringToCpp(a.GetStringAt(4)));
        CHECK(a.GetObjectAt(5) == object);
        CHECK(a.InMonoFormat()[6] == structData);
        CHECK_EQUAL(3, a.GetIntAt(8));
        CHECK_EQUAL(-1234567890123LL, a.GetInt64At(9));
        CHECK(a.GetIntPtrAt(10) == &marker);
        CHECK_EQUAL(18446744073709551615ULL, a.GetUInt64At(11));

        ScriptingArguments nullAndOut;
        nullAndOut.AddNull();
        nullAndOut.AddOutObject(&outSlot);
        CHECK_EQUAL(ScriptingArguments::ARGTYPE_OBJECT, nullAndOut.GetTypeAt(0));
        CHECK(nullAndOut.InMonoFormat()[0] == nullptr);
        CHECK_EQUAL(ScriptingArguments::ARGTYPE_OUT_OBJECT, nullAndOut.GetTypeAt(1));
        CHECK(nullAndOut.InMonoFormat()[1] == &outSlot);

        // Copies of every kind read the same through their own slots.
        ScriptingArguments copy(a);
        for (int i : {0, 1, 2, 3, 8, 9, 10, 11})
            CHECK(copy.InMonoFormat()[i] == &copy.values[i]);
        CHECK(copy.InMonoFormat()[6] == structData);
        CHECK_EQUAL(2.25, copy.GetDoubleAt(3));
        CHECK(copy.GetIntPtrAt(10) == &marker);
        ScriptingArguments unknown;
        unknown.AddUnknownArgumentTypeFromOther(a, 9);
        CHECK_EQUAL(-1234567890123LL, unknown.GetInt64At(0));
        CHECK(unknown.InMonoFormat()[0] == &unknown.values[0]);
    }

    TEST(Full_ListIgnoresTheThirteenth)
    {
        ScriptingArguments a;
        for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
            a.AddInt(i);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "at most 12 arguments");
        a.AddInt(99);
        CHECK_EQUAL(12, a.GetCount());
        CHECK_EQUAL(11, a.GetIntAt(11));
    }

    TEST_FIXTURE(InvocationFixture, Arguments_ReachTheScriptInOrder)
    {
        int array[] = {0};
        (void)array;
        ScriptingArrayPtr ints = scripting_array_new(mono_get_int32_class(), 4, 3);
        int pair[2] = {4, 5};
        int marker = 0;
        ScriptingInvocation call(New("InvocationTarget"), Method("InvocationTarget", "AllKinds", 12));
        call.AddBoolean(true);
        call.AddInt(-7);
        call.AddFloat(2.5f);
        call.AddDouble(0.125);
        call.AddString("hello");
        call.AddObject(New("InvocationDerived"));
        call.AddStruct(pair);
        call.AddArray(ints);
        call.AddEnum(3);
        call.AddInt64(-9000000000LL);
        call.AddIntPtr(&marker);
        call.AddUInt64(18000000000000000000ULL);
        CHECK(call.Check());
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        CHECK(exception == nullptr);
        CHECK_EQUAL(std::string("True -7 2500 125 hello InvocationDerived 4+5 3 3 -9000000000 ") +
                        std::to_string(reinterpret_cast<intptr_t>(&marker)) + " 18000000000000000000",
                    TakeInvocationRecord());
    }

    TEST_FIXTURE(InvocationFixture, AdjustArgumentsToMatchMethod_OnlyCutsDown)
    {
        ScriptingArguments oneArgument;
        oneArgument.AddInt(1);
        oneArgument.AdjustArgumentsToMatchMethod(Method("InvocationBase", "Update", 0));
        CHECK_EQUAL(0, oneArgument.GetCount());
        ScriptingArguments none;
        none.AdjustArgumentsToMatchMethod(Method("InvocationBase", "Overload", 1));
        CHECK_EQUAL(0, none.GetCount());
    }

    // Object arguments must derive from the parameter's class; implementing
    // its interface does not count, and a null object fits any reference.
    TEST_FIXTURE(InvocationFixture, CheckArgumentsAgainstMethod_Table)
    {
        struct Case
        {
            const char* method;
            const char* argumentClass; // null: AddNull; "" no argument at all
            bool expected;
        };
        const Case cases[] = {
            {"TakeBase", "InvocationBase", true},
            {"TakeBase", "InvocationDerived", true},
            {"TakeBase", "InvocationTarget", false},
            {"TakeBase", nullptr, true},
            {"TakeBase", "", false},
            {"TakeMarker", "InvocationMarkerOnly", false},
            {"TakeMarker", "InvocationDerived", false},
        };
        for (const Case& c : cases)
        {
            ScriptingArguments arguments;
            if (c.argumentClass == nullptr)
                arguments.AddNull();
            else if (c.argumentClass[0] != '\0')
                arguments.AddObject(New(c.argumentClass));
            CHECK_EQUAL(c.expected, arguments.CheckArgumentsAgainstMethod(Method("InvocationTarget", c.method, 1)));
        }
    }
}

UNIT_TEST_SUITE(ScriptingInvocation)
{
    TEST_FIXTURE(InvocationFixture, Check_RefusesNullMethod_InstanceWithoutObject_StaticWithObject)
    {
        ScriptingInvocation noMethod;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Failed to call function because it was null");
        CHECK(!noMethod.Check());

        ScriptingInvocation instanceWithout(Method("InvocationBase", "Update", 0));
        instanceWithout.logInstanceID = 77;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to call instance function Update because the no object was provided");
        ScriptingExceptionPtr untouched = reinterpret_cast<ScriptingExceptionPtr>(&untouched);
        CHECK(instanceWithout.InvokeChecked(&untouched) == nullptr);
        CHECK(untouched == reinterpret_cast<ScriptingExceptionPtr>(&untouched));

        ScriptingInvocation staticWith(New("InvocationBase"), Method("InvocationBase", "StaticOnBase", 0));
        staticWith.logInstanceID = 78;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to call static function StaticOnBase because an object was provided");
        CHECK(staticWith.InvokeChecked(nullptr) == nullptr);

        CHECK_EQUAL("", TakeInvocationRecord()); // nothing ran
        CHECK_EQUAL(3u, s_InvocationLog.size());
        if (s_InvocationLog.size() == 3)
        {
            CHECK_EQUAL(0, s_InvocationLog[0].instanceID);
            CHECK_EQUAL(77, s_InvocationLog[1].instanceID);
            CHECK_EQUAL(78, s_InvocationLog[2].instanceID);
            CHECK_EQUAL(1u, s_InvocationLog[1].flags);
        }

        ScriptingInvocation good(New("InvocationBase"), Method("InvocationBase", "Update", 0));
        CHECK(good.Check());
        good.InvokeChecked(nullptr);
        CHECK_EQUAL("InvocationBase.Update", TakeInvocationRecord());
    }

    TEST_FIXTURE(InvocationFixture, Exception_IsLoggedOnceWithTheInstanceID_OrOnlyReturned)
    {
        ScriptingInvocation logged(Class("InvocationTarget"), "Fail");
        logged.logInstanceID = 55;
        ScriptingExceptionPtr exception = nullptr;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvocationTarget.Fail failed");
        CHECK(logged.Invoke(&exception) == nullptr);
        CHECK(exception != nullptr);
        CHECK_EQUAL(1u, s_InvocationLog.size());
        if (!s_InvocationLog.empty())
        {
            CHECK_EQUAL(55, s_InvocationLog[0].instanceID);
            CHECK_EQUAL("InvalidOperationException: InvocationTarget.Fail failed", s_InvocationLog[0].message);
        }

        ScriptingInvocation quiet(Class("InvocationTarget"), "Fail");
        quiet.logException = false;
        exception = nullptr;
        CHECK_EQUAL(0, quiet.Invoke<int>(&exception));
        CHECK(exception != nullptr);
        CHECK_EQUAL(1u, s_InvocationLog.size());
    }

    TEST_FIXTURE(InvocationFixture, TypedInvoke_ReadsTheBoxedResult)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingInvocation positive(Class("InvocationTarget"), "IsPositive");
        positive.AddInt(4);
        CHECK(positive.Invoke<bool>(&exception));
        ScriptingInvocation negative(Class("InvocationTarget"), "IsPositive");
        negative.AddInt(-4);
        CHECK(!negative.Invoke<bool>(&exception));
        ScriptingInvocation twice(Class("InvocationTarget"), "Twice");
        twice.AddInt(21);
        CHECK_EQUAL(42, twice.Invoke<int>(&exception));
        ScriptingInvocation echo("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", "InvocationTarget", "Echo");
        echo.AddString("back");
        CHECK_EQUAL("back", MonoStringToCpp(echo.Invoke<ScriptingStringPtr>(&exception)));

        ScriptingObjectPtr filled = nullptr;
        ScriptingInvocation fill(Class("InvocationTarget"), "Fill");
        fill.AddOutObject(&filled);
        fill.Invoke(&exception);
        CHECK_EQUAL("filled", MonoStringToCpp(ToScriptingString(filled)));
    }

    TEST_FIXTURE(InvocationFixture, StructMethod_RunsOnTheDataWhereItLies)
    {
        int pair[2] = {20, 22};
        ScriptingInvocation sum(static_cast<void*>(pair), Method("InvocationPair", "Sum", 0));
        sum.targetIsObject = false;
        ScriptingExceptionPtr exception = nullptr;
        CHECK_EQUAL(42, sum.Invoke<int>(&exception));
    }

    TEST_FIXTURE(InvocationFixture, ByName_OnTheObjectsClass_AndANullMethodCallsNothing)
    {
        ScriptingObjectPtr derived = New("InvocationDerived");
        ScriptingInvocation update(derived, "Update");
        CHECK(!update.method.IsNull());
        update.Invoke();
        CHECK_EQUAL("InvocationBase.Update", TakeInvocationRecord());
        ScriptingInvocation missing(derived, "NoSuchMethod");
        ScriptingExceptionPtr exception = nullptr;
        CHECK(missing.Invoke(&exception) == nullptr);
        CHECK(exception == nullptr);
    }

    TEST_FIXTURE(InvocationFixture, MethodSearch_BaseDerivedAndStopClasses)
    {
        ScriptingClassPtr base = Class("InvocationBase");
        ScriptingClassPtr derived = Class("InvocationDerived");
        using namespace ScriptingMethodFiltering;
        CHECK(Scripting::GetMethodWithSearchOptions(derived, "Update", kNoFilter) ==
              Method("InvocationBase", "Update", 0));
        CHECK(Scripting::GetMethodWithSearchOptions(derived, "Update", kThisClassOnly).IsNull());
        CHECK(Scripting::GetMethodWithSearchOptions(nullptr, "Update", kNoFilter).IsNull());
        CHECK(Scripting::GetOverrideMethodOnly("Update", derived, base).IsNull());
        CHECK(Scripting::GetOverrideMethodOnly("Describe", derived, base) ==
              Method("InvocationDerived", "Describe", 0));
        CHECK(Scripting::GetOverrideMethodOnly("Update", derived, nullptr) == Method("InvocationBase", "Update", 0));
        CHECK(Scripting::GetFirstNonGenericParentClass(derived, base) == derived);
        CHECK(
            Scripting::GetMethod("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", "Missing", "Update").IsNull());
    }

    PARAMETRIC_TEST_SOURCE(MethodDescriptionMatchesSearchFilter_, (int, bool, int, bool))
    {
        testCase.WithValues(2, true, 0, false);
        testCase.WithValues(1, false, 0, false);
        testCase.WithValues(4, false, 1, false);
        testCase.WithValues(4, false, 0, true);
        testCase.WithValues(0, true, 5, true);
        testCase.WithValues(6, false, 0, true);
        testCase.WithValues(8, true, 3, true);
    }
    PARAMETRIC_TEST(MethodDescriptionMatchesSearchFilter_, (int filter, bool isInstance, int parameters, bool expected))
    {
        CHECK_EQUAL(expected,
                    ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(filter, isInstance, parameters));
        CHECK_EQUAL((filter & 7) != 0, ScriptingMethodFiltering::FilterOnSignature(filter));
    }

    TEST_FIXTURE(InvocationFixture, CallStaticMonoMethod_FindsByName_AndLogsWhatFails)
    {
        int value = 5;
        void* parameters[] = {&value};
        MonoObject* result = CallStaticMonoMethod(TestScripts::GetClass("InvocationTarget"), "Twice", parameters);
        CHECK(result != nullptr && *static_cast<int*>(mono_object_unbox(result)) == 10);
        result = CallStaticMonoMethod("InvocationTarget", "KavexNativeTests", "Twice", parameters);
        CHECK(result != nullptr && *static_cast<int*>(mono_object_unbox(result)) == 10);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Couldn't call method Nope in class InvocationTarget because it wasn't found.");
        CHECK(CallStaticMonoMethod(TestScripts::GetClass("InvocationTarget"), "Nope", parameters) == nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Couldn't call method Twice because the class Missing couldn't be found.");
        ScriptingExceptionPtr exception = nullptr;
        CHECK(CallStaticMonoMethod("Missing", "KavexNativeTests", "Twice", parameters, &exception) == nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvocationTarget.Fail failed");
        CHECK(CallStaticMonoMethod("InvocationTarget", "KavexNativeTests", "Fail", nullptr, &exception) == nullptr);
        CHECK(exception != nullptr);
    }
}
