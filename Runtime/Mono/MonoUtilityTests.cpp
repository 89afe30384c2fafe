#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/File.h"

namespace
{
MonoString* ScriptString(const char* prefix, int repeat)
{
    MonoString* managedPrefix = mono_string_new_wrapper(prefix);
    void* arguments[] = {managedPrefix, &repeat};
    return reinterpret_cast<MonoString*>(TestScripts::CallStatic("ValueSource", "MakeString", arguments, 2));
}

core::string Repeated(const char* text, int repeat)
{
    core::string result;
    for (int i = 0; i < repeat; ++i)
        result += text;
    return result;
}

// The managed trace of an exception thrown by a script, in the form the
// engine's StackTraceUtility writes.
core::string ManagedTraceOf(const char* methodName)
{
    MonoClass* thrower = TestScripts::GetClass("Thrower");
    MonoObject* instance = mono_object_new(mono_domain_get(), thrower);
    MonoObject* raised = nullptr;
    mono_runtime_invoke(TestScripts::GetMethod("Thrower", methodName, 0), instance, nullptr, &raised);
    CHECK(raised != nullptr);
    // Thrower derives from MonoBehaviour, of the core module.
    MonoClass* utility =
        mono_class_from_name(mono_class_get_image(mono_class_get_parent(thrower)), "KavexEngine", "StackTraceUtility");
    CHECK(utility != nullptr);
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    void* arguments[] = {raised, &message, &trace};
    MonoObject* failed = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(utility, "ExtractStringFromExceptionInternal", 3), nullptr,
                        arguments, &failed);
    CHECK(failed == nullptr);
    return MonoStringToCpp(trace);
}

struct CurrentDirectoryFixture
{
    CurrentDirectoryFixture() : saved(File::GetCurrentDirectory()) {}
    ~CurrentDirectoryFixture() { File::SetCurrentDirectory(saved); }
    core::string saved;
};
} // namespace

INTEGRATION_TEST_SUITE(MonoUtility)
{
    // The fast path copies units without the runtime; both paths must give
    // the same UTF-8, on both sides of the 256-unit limit.
    PARAMETRIC_TEST_SOURCE(MonoStringToCpp_ConvertsScriptStrings, (const char*, int))
    {
        testCase.WithName("ASCII, 256 units (fast)").WithValues("a", 256);
        testCase.WithName("ASCII, 257 units (runtime)").WithValues("a", 257);
        testCase.WithName("one unit").WithValues("x", 1);
        testCase.WithName("non-ASCII, short").WithValues("\xC3\xA9t\xC3\xA9", 1);
        testCase.WithName("non-ASCII, 256 units").WithValues("\xE2\x82\xAC", 256);
        testCase.WithName("astral plane").WithValues("\xF0\x9F\x98\x80z", 3);
    }
    PARAMETRIC_TEST(MonoStringToCpp_ConvertsScriptStrings, (const char* piece, int repeat))
    {
        MonoString* string = ScriptString(piece, repeat);
        CHECK_EQUAL(Repeated(piece, repeat), MonoStringToCpp(string));
    }

    TEST(MonoStringToCpp_Null_IsEmpty_AndCheckedRefusesOtherObjects)
    {
        CHECK_EQUAL("", MonoStringToCpp(nullptr));
        CHECK_EQUAL("", MonoStringToCppChecked(nullptr));
        CHECK_EQUAL("", MonoStringToCppChecked(CreateBoxedObjectFromPrimitive(5)));
        CHECK_EQUAL("text", MonoStringToCppChecked(reinterpret_cast<MonoObject*>(MonoStringNew("text"))));
    }

    // The string layout the fast paths read: length at 16, units at 20.
    TEST(StringLayout_LengthAndUnits_AreWhereTheRuntimePutsThem)
    {
        MonoString* string = ScriptString("ab", 3);
        CHECK_EQUAL(6, MonoStringLength(string));
        CHECK_EQUAL(20u, static_cast<unsigned>(kMonoStringCharsOffset));
        const uint16_t* units = MonoStringChars(string);
        CHECK_EQUAL('a', units[0]);
        CHECK_EQUAL('b', units[5]);
        CHECK_EQUAL(0, units[6]);
    }

    TEST(MonoStringNew_EmptyOrNulFirst_GivesTheSharedEmptyString)
    {
        MonoString* empty = mono_kavex_string_empty_wrapper();
        CHECK(MonoStringNew("") == empty);
        CHECK(MonoStringNew(core::string()) == empty);
        CHECK(MonoStringNew(static_cast<const char*>(nullptr)) == empty);
        CHECK(MonoStringNewLength("\0abc", 4) == empty);
        CHECK_EQUAL("ab", MonoStringToCpp(MonoStringNewLength("abc", 2)));
        CHECK_EQUAL("Zo\xC3\xAB", MonoStringToCpp(MonoStringNew(core::string("Zo\xC3\xAB"))));
    }

    // The runtime refuses malformed UTF-8; the text still arrives, with one
    // U+FFFD per bad byte.
    PARAMETRIC_TEST_SOURCE(MonoStringNew_MalformedUTF8_BecomesReplacementCharacters, (const char*, const char*))
    {
        testCase.WithName("stray continuation").WithValues("a\x80z", "a\xEF\xBF\xBDz");
        testCase.WithName("truncated sequence at the end").WithValues("ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD");
        testCase.WithName("overlong slash").WithValues("\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD");
        testCase.WithName("surrogate").WithValues("\xED\xA0\x80!", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!");
        testCase.WithName("valid around invalid").WithValues("\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9\xEF\xBF\xBD\xC3\xA9");
    }
    PARAMETRIC_TEST(MonoStringNew_MalformedUTF8_BecomesReplacementCharacters, (const char* text, const char* expected))
    {
        MonoString* string = MonoStringNew(text);
        CHECK(string != nullptr);
        CHECK_EQUAL(expected, MonoStringToCpp(string));
        CHECK_EQUAL(expected, MonoStringToCpp(MonoStringNewLength(text, static_cast<int>(strlen(text)))));
    }

    TEST(MonoStringFormat_CutsAt5119Bytes)
    {
        CHECK_EQUAL("7 apples", MonoStringToCpp(MonoStringFormat("%d %s", 7, "apples")));
        const core::string longText(6000, 'q');
        MonoString* cut = MonoStringFormat("%s", longText.c_str());
        CHECK_EQUAL(5119, MonoStringLength(cut));
    }

    // Element data at 32: the script's values read back at the fixed offset.
    TEST(ArrayLayout_LengthAndData_AreWhereTheRuntimePutsThem)
    {
        int length = 5;
        void* arguments[] = {&length};
        MonoArray* array = reinterpret_cast<MonoArray*>(TestScripts::CallStatic("ValueSource", "MakeIntArray", arguments, 1));
        CHECK_EQUAL(5u, mono_array_length(array));
        CHECK_EQUAL(5u, mono_array_length_safe(array));
        CHECK_EQUAL(0u, mono_array_length_safe(nullptr));
        CHECK_EQUAL(32u, static_cast<unsigned>(kMonoArrayDataOffset));
        const int32_t* data = reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(array) + kMonoArrayDataOffset);
        CHECK_EQUAL(0, data[0]);
        CHECK_EQUAL(40, data[4]);
        CHECK(mono_array_addr_with_size(array, 4, 3) == reinterpret_cast<const char*>(array) + kMonoArrayDataOffset + 12);
    }

    TEST(MultiDimensionalArrays_AreRealArraysOfThatRank)
    {
        MonoArray* grid = mono_array_new_2d(2, 3, mono_get_int32_class());
        CHECK_EQUAL(2, mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))));
        CHECK_EQUAL(6u, mono_array_length(grid));
        int32_t* cells = reinterpret_cast<int32_t*>(mono_array_addr_with_size(grid, 4, 0));
        for (int i = 0; i < 6; ++i)
            cells[i] = i + 1;
        void* gridArgument[] = {grid};
        CHECK_EQUAL(21, *static_cast<int*>(mono_object_unbox(TestScripts::CallStatic("ValueSource", "SumGrid", gridArgument, 1))));

        MonoArray* cube = mono_array_new_3d(4, 3, 2, mono_get_single_class());
        CHECK_EQUAL(3, mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(cube))));
        CHECK_EQUAL(24u, mono_array_length(cube));
        void* cubeArgument[] = {cube};
        CHECK_EQUAL(432, *static_cast<int*>(mono_object_unbox(TestScripts::CallStatic("ValueSource", "CountCube", cubeArgument, 1))));
    }

    TEST(Boxing_RoundTrips_AndRefusesOtherKinds)
    {
        CHECK(MonoObjectToBool(CreateBoxedObjectFromPrimitive(true)));
        CHECK(!MonoObjectToBool(CreateBoxedObjectFromPrimitive(false)));
        CHECK(!MonoObjectToBool(CreateBoxedObjectFromPrimitive(1)));
        CHECK(!MonoObjectToBool(nullptr));
        CHECK_EQUAL(-7, MonoObjectToInt(CreateBoxedObjectFromPrimitive(-7)));
        CHECK_EQUAL(-1, MonoObjectToInt(CreateBoxedObjectFromPrimitive(true)));
        CHECK_EQUAL(-1, MonoObjectToInt(CreateBoxedObjectFromPrimitive(9u)));
        CHECK_EQUAL(-1, MonoObjectToInt(nullptr));
        MonoObject* unsignedBox = CreateBoxedObjectFromPrimitive(4000000000u);
        CHECK_EQUAL("UInt32", mono_class_get_name(mono_object_get_class(unsignedBox)));
        CHECK_EQUAL(4000000000u, *static_cast<uint32_t*>(mono_object_unbox(unsignedBox)));
        // The payload follows the two-pointer header.
        CHECK(mono_object_unbox(unsignedBox) == reinterpret_cast<char*>(unsignedBox) + kMonoObjectHeaderSize);
    }

    TEST(TypeObjects_AndFieldTypes)
    {
        MonoClass* klass = TestScripts::GetClass("CountingConstructor");
        MonoObject* typeObject = mono_class_get_object(klass);
        CHECK(typeObject != nullptr);
        CHECK(mono_class_get_object(nullptr) == nullptr);
        CHECK(mono_class_from_mono_type(*reinterpret_cast<MonoType**>(reinterpret_cast<char*>(typeObject) + kMonoObjectHeaderSize)) == klass);
        MonoClassField* value = mono_class_get_field_from_name(klass, "value");
        CHECK(FieldTypeOf(value) == mono_get_int32_class());
        CHECK(IsMonoFieldPublic(value));
        CHECK(!IsMonoFieldPrivate(value));

        // An array type gives its element class only with the latest runtime.
        MonoType* arrayType = mono_class_get_type(mono_array_class_get(mono_get_int32_class(), 1));
        const int savedVersion = ScriptingManager::GetScriptingRuntimeVersion();
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLatestScriptingRuntime);
        CHECK(mono_type_get_class_or_element_class(arrayType) == mono_get_int32_class());
        CHECK(mono_type_get_class_or_element_class(mono_class_get_type(klass)) == klass);
        ScriptingManager::SetScriptingRuntimeVersion(savedVersion);
    }

    PARAMETRIC_TEST_SOURCE(FieldAccess_ReadsTheAccessBitsOnly, (int, bool, bool, bool))
    {
        testCase.WithValues(0x16, false, false, true);
        testCase.WithValues(0x06, false, false, true);
        testCase.WithValues(0x01, true, false, false);
        testCase.WithValues(0x11, true, false, false);
        testCase.WithValues(0x04, false, true, false);
        testCase.WithValues(0x03, false, false, false);
    }
    PARAMETRIC_TEST(FieldAccess_ReadsTheAccessBitsOnly, (int flags, bool isPrivate, bool isProtected, bool isPublic))
    {
        CHECK_EQUAL(isPrivate, IsMonoFieldPrivate(flags));
        CHECK_EQUAL(isProtected, IsMonoFieldProtected(flags));
        CHECK_EQUAL(isPublic, IsMonoFieldPublic(flags));
    }

    TEST(ObjectInit_RunsTheParameterlessConstructor_OrReportsItsException)
    {
        MonoClass* counting = TestScripts::GetClass("CountingConstructor");
        MonoObject* object = mono_object_new(mono_domain_get(), counting);
        MonoClassField* value = mono_class_get_field_from_name(counting, "value");
        MonoException* exception = reinterpret_cast<MonoException*>(object); // must be overwritten
        mono_runtime_object_init_exception(object, &exception);
        CHECK(exception == nullptr);
        int32_t stored = 0;
        mono_field_get_value(object, value, &stored);
        CHECK_EQUAL(7, stored);

        MonoObject* withoutDefault = mono_object_new(mono_domain_get(), TestScripts::GetClass("OnlyParameterConstructor"));
        exception = reinterpret_cast<MonoException*>(withoutDefault);
        mono_runtime_object_init_exception(withoutDefault, &exception);
        CHECK(exception == nullptr);

        MonoObject* failing = mono_object_new(mono_domain_get(), TestScripts::GetClass("FailingConstructor"));
        mono_runtime_object_init_exception(failing, &exception);
        CHECK(exception != nullptr);
        CHECK_EQUAL("InvalidOperationException",
                    mono_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(exception))));
    }

    TEST(ExtractLineAndPath_WalksTheLocationsOfARealTrace)
    {
        // ThrowWithInner throws from two frames of Exceptions.cs, and the
        // inner exception's trace repeats its own.
        const core::string trace = ManagedTraceOf("ThrowWithInner");
        size_t position = 0;
        int line = 0;
        core::string path;
        int locations = 0;
        while (ExtractLineAndPath(trace, position, line, path))
        {
            ++locations;
            CHECK(path.find("Exceptions.cs") != core::string::npos);
            CHECK(line > 0);
            CHECK_EQUAL(':', trace.c_str()[position]);
        }
        CHECK(locations >= 2);
        CHECK(position == core::string::npos);
    }

    TEST(ExtractLineAndPath_HandWrittenTexts)
    {
        size_t position = 0;
        int line = 0;
        core::string path;
        const core::string unix("A:B (int) (x) (at /src\\Game/Player.cs:12)\n");
        position = 0;
        CHECK(ExtractLineAndPath(unix, position, line, path));
        CHECK_EQUAL("/src/Game/Player.cs", path);
        CHECK_EQUAL(12, line);
        CHECK(!ExtractLineAndPath(unix, position, line, path));
        CHECK(position == core::string::npos);

        position = 0;
        CHECK(!ExtractLineAndPath(core::string("(at"), position, line, path));
        CHECK(position == core::string::npos);
        position = 0;
        CHECK(!ExtractLineAndPath(core::string("no location here"), position, line, path));
        CHECK(position == core::string::npos);
    }

    TEST_FIXTURE(CurrentDirectoryFixture, ExceptionToLineAndPath_TakesTheScriptsFirstLocation)
    {
        const core::string trace = ManagedTraceOf("Throw");
        int line = -1;
        core::string path;
        // Paths without ':' are the project's scripts: the first location is
        // the answer, and the result says no later one was looked for.
        CHECK(!ExceptionToLineAndPath(trace, line, path));
        CHECK(path.find("Exceptions.cs") != core::string::npos);
        CHECK(line > 0);

        int untouchedLine = 99;
        core::string untouchedPath("kept");
        CHECK(!ExceptionToLineAndPath(core::string("no frames"), untouchedLine, untouchedPath));
        CHECK_EQUAL(99, untouchedLine);
        CHECK_EQUAL("kept", untouchedPath);
    }

    PARAMETRIC_TEST_SOURCE(IsScriptAssetPath_, (const char*, const char*, bool))
    {
        testCase.WithValues("", "C:/anything", true);
        testCase.WithValues("/project", "/project/Assets/A.cs", true);
        testCase.WithValues("/project", "Assets/A.cs", true);
        testCase.WithValues("/project", "", true);
        testCase.WithValues("/project", "C:/elsewhere/A.cs", false);
    }
    PARAMETRIC_TEST(IsScriptAssetPath_, (const char* currentDirectory, const char* path, bool expected))
    {
        CurrentDirectoryFixture restore;
        File::SetCurrentDirectory(currentDirectory);
        CHECK_EQUAL(expected, IsScriptAssetPath(core::string(path)));
        CHECK_EQUAL(core::string(path).find(':') != core::string::npos && path[0] != '\0',
                    IsAbsoluteFilePathSafe(core::string(path)));
    }

}
