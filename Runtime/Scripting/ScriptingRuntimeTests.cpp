#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ScriptingRuntime)
{
    struct ManagedHeapFixture
    {
        ~ManagedHeapFixture() { Scripting::ReleaseAllManagedObjects(); }
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
    };

    ScriptingObjectPtr ThrowingBody(void*, void**, ScriptingExceptionPtr* exception)
    {
        *exception = Scripting::CreateArgumentException("bad call");
        return nullptr;
    }

    ScriptingObjectPtr SetFirstIntToSeven(void* self, void**, ScriptingExceptionPtr*)
    {
        ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(self);
        ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), "value");
        *static_cast<int*>(scripting_field_address(object, field)) = 7;
        return nullptr;
    }

    ScriptingClassPtr PaddedStruct()
    {
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        static ScriptingClassPtr klass = ScriptingClassBuilder("RuntimeTests", "", "Padded", kScriptingClassValueType)
                                             .Field("flag", common.byte)
                                             .Field("value", common.double_)
                                             .Field("small", common.int_16)
                                             .Build();
        return klass;
    }

    TEST_FIXTURE(ManagedHeapFixture, Layout_FieldsAlignNaturally_AfterTheHeaderOrTheParent)
    {
        const int header = static_cast<int>(scripting_object_header_size());
        ScriptingClassPtr padded = PaddedStruct();
        // Struct offsets count the boxed header; the data is aligned to 8.
        CHECK_EQUAL(header + 0, scripting_field_get_offset(scripting_class_get_field(padded, 0)));
        CHECK_EQUAL(header + 8, scripting_field_get_offset(scripting_class_get_field(padded, 1)));
        CHECK_EQUAL(header + 16, scripting_field_get_offset(scripting_class_get_field(padded, 2)));
        CHECK_EQUAL(24, scripting_class_array_element_size(padded));

        static ScriptingClassPtr base =
            ScriptingClassBuilder("RuntimeTests", "", "Base").Field("a", common.int_32).Build();
        static ScriptingClassPtr derived = ScriptingClassBuilder("RuntimeTests", "", "Derived")
                                               .Parent(base)
                                               .Field("s", padded)
                                               .Field("r", common.string)
                                               .Build();
        CHECK_EQUAL(header, scripting_field_get_offset(scripting_class_get_field(base, 0)));
        CHECK_EQUAL(header + 8, scripting_field_get_offset(scripting_class_get_field(derived, 0)));
        CHECK_EQUAL(header + 32, scripting_field_get_offset(scripting_class_get_field(derived, 1)));
        CHECK_EQUAL(header + 40, scripting_class_instance_size(derived));
        CHECK(scripting_class_is_subclass_of(derived, base));
        CHECK(!scripting_class_is_subclass_of(base, derived));
        CHECK_EQUAL(static_cast<int>(sizeof(void*)), scripting_class_array_element_size(derived));
    }

    TEST_FIXTURE(ManagedHeapFixture, Arrays_ElementsStartAtTheRuntimeDataOffset_AndAreZeroed)
    {
        ScriptingArrayPtr array = scripting_array_new(PaddedStruct(), 24, 3);
        CHECK_EQUAL(3, scripting_array_length(array));
        CHECK_EQUAL(reinterpret_cast<char*>(array) + scripting_array_data_offset() + 48,
                    static_cast<char*>(scripting_array_element_ptr(array, 2, 24)));
        const char* bytes = static_cast<const char*>(scripting_array_element_ptr(array, 0, 24));
        for (int i = 0; i < 72; ++i)
            CHECK_EQUAL(0, bytes[i]);
        ScriptingClassPtr arrayClass = scripting_object_get_class(scripting_array_as_object(array));
        CHECK(scripting_class_is_array(arrayClass));
        CHECK_EQUAL(PaddedStruct(), scripting_class_get_element_class(arrayClass));
        CHECK_EQUAL(24, scripting_array_element_size(arrayClass));
        CHECK_EQUAL(kScriptingTypeSingleDimensionArray, scripting_class_get_type_code(arrayClass));
        CHECK(scripting_array_class_get(PaddedStruct()) == arrayClass);
    }

    TEST_FIXTURE(ManagedHeapFixture, List_ConstructorGivesAnEmptyBackingArray)
    {
        ScriptingClassPtr listClass = scripting_class_get_list_class(common.int_32);
        CHECK(scripting_class_is_list(listClass));
        CHECK_EQUAL(kScriptingTypeGenericInstance, scripting_class_get_type_code(listClass));
        ScriptingObjectPtr list = Scripting::RuntimeCreateAndInitObjectLogException(listClass);
        CHECK(scripting_list_get_items(list) != nullptr);
        CHECK_EQUAL(0, scripting_array_length(scripting_list_get_items(list)));
        CHECK_EQUAL(0, scripting_list_get_size(list));

        ScriptingArrayPtr items = scripting_array_new(common.int_32, 4, 8);
        scripting_list_set_items(list, items, 3);
        CHECK(scripting_list_get_items(list) == items);
        CHECK_EQUAL(3, scripting_list_get_size(list));
    }

    TEST_FIXTURE(ManagedHeapFixture, Strings_RoundTripUTF8_AndNullGivesEmpty)
    {
        const char* texts[] = {"", "a", "caf\xC3\xA9", "\xE2\x82\xAC 5"};
        for (const char* text : texts)
        {
            ScriptingStringPtr string = scripting_string_new(text);
            CHECK_EQUAL(common.string, scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(string)));
            CHECK_EQUAL(text, scripting_cpp_string_for(string));
        }
        CHECK_EQUAL(3, ICallString(scripting_string_new("\xE2\x82\xAC 5")).Utf16CodeUnits());
        CHECK_EQUAL("", scripting_cpp_string_for(nullptr));
    }

    TEST_FIXTURE(ManagedHeapFixture, Invocation_Exception_IsStoredAndLogged_ConstructorExceptionKeepsTheObject)
    {
        static ScriptingClassPtr klass = ScriptingClassBuilder("RuntimeTests", "", "Throwing")
                                             .Field("value", common.int_32)
                                             .Method("Fail", &ThrowingBody)
                                             .Constructor(&ThrowingBody)
                                             .Build();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ArgumentException: bad call");
        ScriptingObjectPtr object = Scripting::RuntimeCreateAndInitObjectLogException(klass);
        CHECK(object != nullptr);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ArgumentException: bad call");
        ScriptingInvocation invocation(object, scripting_class_get_method_from_name(klass, "Fail", 0));
        ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(object); // cleared by Invoke
        CHECK(invocation.Invoke(&exception) == nullptr);
        CHECK(exception != nullptr);
        CHECK_EQUAL("bad call", Scripting::GetExceptionMessage(exception));

        // Without logging the exception is only handed back.
        invocation.SetLogException(false);
        CHECK(invocation.Invoke(&exception) == nullptr);
        CHECK(exception != nullptr);
    }

    TEST_FIXTURE(ManagedHeapFixture, MethodSearch_FindsInheritedMethods_UnlessLimitedToTheClass)
    {
        static ScriptingClassPtr base = ScriptingClassBuilder("RuntimeTests", "", "WithInit")
                                            .Field("value", common.int_32)
                                            .Method("Init", &SetFirstIntToSeven)
                                            .Build();
        static ScriptingClassPtr derived =
            ScriptingClassBuilder("RuntimeTests", "", "WithInitDerived").Parent(base).Build();
        CHECK(Scripting::GetMethodWithSearchOptions(derived, "Init", Scripting::kMethodSearchInstance) != nullptr);
        CHECK(Scripting::GetMethodWithSearchOptions(derived, "Init", Scripting::kMethodSearchOnlyThisClass) == nullptr);
        CHECK(Scripting::GetMethodWithSearchOptions(nullptr, "Init", 0) == nullptr);

        ScriptingObjectPtr object = scripting_object_new(derived);
        ScriptingInvocation(object, Scripting::GetMethodWithSearchOptions(derived, "Init", 0)).Invoke();
        CHECK_EQUAL(7, *static_cast<int*>(scripting_field_address(object, scripting_class_get_field(base, 0))));
    }

    TEST_FIXTURE(ManagedHeapFixture, Release_FreesEveryAllocation)
    {
        const size_t before = Scripting::GetManagedObjectCount();
        scripting_string_new("x");
        scripting_array_new(common.int_32, 4, 2);
        CHECK_EQUAL(before + 2, Scripting::GetManagedObjectCount());
        Scripting::ReleaseAllManagedObjects();
        CHECK_EQUAL(0u, Scripting::GetManagedObjectCount());
    }
}
