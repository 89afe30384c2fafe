#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <cstring>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
ScriptingClassPtr ApiTestClass(const char* name)
{
    return TestScripts::GetClass(name);
}

// The string a script makes: `piece` repeated `repeat` times.
ScriptingStringPtr ApiScriptString(const char* piece, int repeat)
{
    ScriptingStringPtr managedPiece = scripting_string_new(piece);
    void* arguments[] = {managedPiece, &repeat};
    return ToScriptingString(TestScripts::CallStatic("ValueSource", "MakeString", arguments, 2));
}

core::string ApiRepeated(const char* piece, int repeat)
{
    core::string text;
    for (int i = 0; i < repeat; ++i)
        text += piece;
    return text;
}
} // namespace

INTEGRATION_TEST_SUITE(ScriptingApiMono)
{
    using namespace ScriptingMethodFiltering;

    // Lookups against the test scripts' classes: which method a name, a
    // parameter count and a filter find.
    struct LookupCase
    {
        const char* klass;
        const char* name;
        int count;
        int filter;
        const char* declaringClass; // null: nothing found
        int parameters;             // of the method found
        bool isInstance;
    };

    PARAMETRIC_TEST_SOURCE(MethodFromNameFilter_FindsTheClosestMatchingMethod, (LookupCase))
    {
        testCase.WithName("inherited Update").WithValues(LookupCase{"InvocationDerived", "Update", -1, 0, "InvocationBase", 0, true});
        testCase.WithName("inherited, this class only").WithValues(LookupCase{"InvocationDerived", "Update", -1, kThisClassOnly, nullptr, 0, false});
        testCase.WithName("override in the derived class").WithValues(LookupCase{"InvocationDerived", "Describe", 0, 0, "InvocationDerived", 0, true});
        testCase.WithName("first overload in declaration order").WithValues(LookupCase{"InvocationDerived", "Overload", -1, 0, "InvocationDerived", 0, false});
        testCase.WithName("by parameter count").WithValues(LookupCase{"InvocationDerived", "Overload", 1, 0, "InvocationDerived", 1, true});
        testCase.WithName("instance only skips the static one").WithValues(LookupCase{"InvocationDerived", "Overload", -1, kInstanceMethodsOnly, "InvocationDerived", 1, true});
        testCase.WithName("static parameterless").WithValues(LookupCase{"InvocationDerived", "Overload", -1, kStaticMethodsOnly | kParameterlessMethodsOnly, "InvocationDerived", 0, false});
        testCase.WithName("static and parameterless, on to the base").WithValues(LookupCase{"InvocationDerived", "StaticOnBase", -1, kStaticMethodsOnly | kParameterlessMethodsOnly, "InvocationBase", 0, false});
        testCase.WithName("instance with parameters to the base").WithValues(LookupCase{"InvocationBase", "Overload", -1, kStaticMethodsOnly, nullptr, 0, false});
        testCase.WithName("open generic only").WithValues(LookupCase{"InvocationDerived", "OnlyGeneric", -1, 0, nullptr, 0, false});
        testCase.WithName("count mismatch").WithValues(LookupCase{"InvocationBase", "Update", 2, 0, nullptr, 0, false});
        testCase.WithName("case matters").WithValues(LookupCase{"InvocationBase", "update", -1, 0, nullptr, 0, false});
    }
    PARAMETRIC_TEST(MethodFromNameFilter_FindsTheClosestMatchingMethod, (LookupCase c))
    {
        ScriptingMethodPtr found = scripting_class_get_method_from_name_filter(
            ApiTestClass(c.klass), c.name, c.count, static_cast<MethodSearchFilter>(c.filter));
        if (c.declaringClass == nullptr)
        {
            CHECK(found.IsNull());
            return;
        }
        CHECK(!found.IsNull());
        if (found.IsNull())
            return;
        CHECK_EQUAL(c.declaringClass, scripting_class_get_name(scripting_method_get_class(found)));
        CHECK_EQUAL(c.parameters, scripting_method_get_argument_count(found));
        CHECK_EQUAL(c.isInstance, scripting_method_is_instance(found));
    }

    TEST(MethodFromName_NullName_AndParameterTypes)
    {
        CHECK(scripting_class_get_method_from_name(ApiTestClass("InvocationBase"), nullptr, -1).IsNull());
        ScriptingMethodPtr method = scripting_class_get_method_from_name(ApiTestClass("InvocationTarget"), "TakeBase", 1);
        CHECK(scripting_method_get_nth_argumenttype(method, -1) == nullptr);
        CHECK(scripting_class_from_type(scripting_method_get_nth_argumenttype(method, 0)) == ApiTestClass("InvocationBase"));
        CHECK(scripting_method_get_nth_argumenttype(method, 1) == nullptr);
        CHECK(scripting_produce_method_from_backend(nullptr).IsNull());

        ScriptingTempVector<ScriptingMethodPtr> methods;
        scripting_class_get_methods(ApiTestClass("InvocationBase"), methods);
        int updates = 0;
        for (ScriptingMethodPtr m : methods)
            updates += strcmp(scripting_method_get_name(m), "Update") == 0 ? 1 : 0;
        CHECK_EQUAL(1, updates);
    }

    TEST(VirtualMethod_IsTheObjectsOverride)
    {
        ScriptingMethodPtr baseDescribe = scripting_class_get_method_from_name(ApiTestClass("InvocationBase"), "Describe", 0);
        ScriptingObjectPtr derived = scripting_object_new(ApiTestClass("InvocationDerived"));
        ScriptingMethodPtr actual = scripting_object_get_virtual_method(derived, baseDescribe);
        CHECK_EQUAL("InvocationDerived", scripting_class_get_name(scripting_method_get_class(actual)));
    }

    TEST(SubclassOf_CountsInterfaces_HasParentDoesNot)
    {
        ScriptingClassPtr marker = ApiTestClass("IInvocationMarker");
        ScriptingClassPtr markerOnly = ApiTestClass("InvocationMarkerOnly");
        CHECK(scripting_class_is_interface(marker));
        CHECK(scripting_class_is_subclass_of(markerOnly, marker));
        CHECK(!scripting_class_has_parent(markerOnly, marker));
        CHECK(scripting_class_has_parent(ApiTestClass("InvocationDerived"), ApiTestClass("InvocationBase")));
        CHECK(!scripting_class_has_parent(ApiTestClass("InvocationBase"), ApiTestClass("InvocationDerived")));
    }

    TEST(ClassFromFullname_NeedsTheLoadedAssemblyTheNamespaceAndTheName)
    {
        ScriptingClassPtr klass = ApiTestClass("InvocationBase");
        CHECK(scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", "InvocationBase") == klass);
        CHECK(scripting_class_from_fullname("Assembly-CSharp-NativeTests", "KavexNativeTests", "InvocationBase") == klass);
        CHECK(scripting_class_from_fullname("NotLoaded.dll", "KavexNativeTests", "InvocationBase") == nullptr);
        CHECK(scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "", "InvocationBase") == nullptr);
        CHECK(scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", "invocationbase") == nullptr);
        CHECK(scripting_class_from_fullname("mscorlib.dll", "System", "String") == mono_get_string_class());
        // Engine classes named with the engine assembly come from its modules.
        ScriptingClassPtr object = scripting_class_from_fullname("KavexEngine.dll", "KavexEngine", "Object");
        CHECK(object != nullptr);
        CHECK_EQUAL("KavexEngine.CoreModule", scripting_class_get_assemblyname(object));
    }

    TEST(TypeObjects_RoundTrip_AndStructSizesLeaveOutTheHeader)
    {
        ScriptingClassPtr pair = ApiTestClass("InvocationPair");
        ScriptingSystemTypeObjectPtr type = scripting_class_get_object(pair);
        CHECK(type != nullptr);
        CHECK(scripting_class_from_systemtypeinstance(type) == pair);
        CHECK(scripting_class_from_systemtypeinstance(nullptr) == nullptr);
        CHECK(scripting_class_get_object(nullptr) == nullptr);
        CHECK_EQUAL(8, scripting_type_object_get_blittable_struct_sizeof(type));
        CHECK_EQUAL(24, scripting_class_instance_size(pair));
    }

    PARAMETRIC_TEST_SOURCE(StringToUtf8_FastAndRuntimePathsAgree, (const char*, int))
    {
        testCase.WithName("256 ASCII units").WithValues("k", 256);
        testCase.WithName("257 ASCII units").WithValues("k", 257);
        testCase.WithName("non-ASCII").WithValues("\xC3\xBC", 10);
    }
    PARAMETRIC_TEST(StringToUtf8_FastAndRuntimePathsAgree, (const char* piece, int repeat))
    {
        ScriptingStringPtr string = ApiScriptString(piece, repeat);
        const core::string expected = ApiRepeated(piece, repeat);
        CHECK_EQUAL(expected, scripting_icall_string_to_utf8(string));
        CHECK_EQUAL(expected, scripting_cpp_string_for(string));
        CHECK_EQUAL(scripting_string_length(string), scripting_icall_string_utf16_code_units(string));
        CHECK(scripting_icall_string_get_raw_char_buffer(string) == scripting_string_chars(string));
    }

    TEST(Strings_NullAndEmpty)
    {
        CHECK_EQUAL("", scripting_icall_string_to_utf8(nullptr));
        CHECK_EQUAL(0, scripting_icall_string_utf16_code_units(nullptr));
        MonoString* target = nullptr;
        scripting_icall_string_clear(&target);
        CHECK(target != nullptr && scripting_string_length(target) == 0);
        const uint16_t units[] = {'h', 'i', 0};
        CHECK_EQUAL("hi", scripting_cpp_string_for(scripting_string_new(units)));
        CHECK_EQUAL("ab", scripting_cpp_string_for(scripting_string_new("abc", 2u)));
    }

    TEST(Arrays_ElementAddressesFromTheDataOffset)
    {
        ScriptingArrayPtr array = scripting_array_new(mono_get_int32_class(), 4, 5);
        CHECK_EQUAL(5, scripting_array_length(array));
        CHECK_EQUAL(0, scripting_array_length_safe(nullptr));
        CHECK(scripting_array_element_ptr(array, 3, 4) == reinterpret_cast<char*>(array) + 32 + 12);
        CHECK(scripting_array_element_ptr(array, 3, 4) == mono_array_addr_with_size(array, 4, 3));
        ScriptingArrayPtr grid = scripting_array_new_2d(mono_get_int32_class(), 4, 2, 3);
        CHECK_EQUAL(6, scripting_array_length(grid));
        ScriptingArrayPtr cube = scripting_array_new_3d(mono_get_int32_class(), 4, 2, 3, 4);
        CHECK_EQUAL(24, scripting_array_length(cube));
        CHECK_EQUAL(3, (int)mono_class_get_rank(scripting_object_get_class(ToScriptingObject(cube))));
        CHECK_EQUAL(4, scripting_array_element_size(scripting_array_class_get(mono_get_int32_class(), 1)));
    }

    TEST(Boxing_AndDefaultConstructors)
    {
        int value = 17;
        ScriptingObjectPtr boxed = scripting_value_box(mono_get_int32_class(), &value);
        CHECK_EQUAL(17, *static_cast<int*>(scripting_object_unbox(boxed)));
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr target = scripting_object_new_and_invoke_default_constructor(ApiTestClass("InvocationTarget"), &exception);
        CHECK(exception == nullptr);
        CHECK_EQUAL(3, *reinterpret_cast<int*>(reinterpret_cast<char*>(target) +
                                               scripting_field_get_offset(scripting_class_get_field_from_name(
                                                   ApiTestClass("InvocationTarget"), "field"))));
        ScriptingObjectPtr failing = scripting_object_new_and_invoke_default_constructor(ApiTestClass("FailingConstructor"), &exception);
        CHECK(failing != nullptr);
        CHECK(exception != nullptr);
    }
}
