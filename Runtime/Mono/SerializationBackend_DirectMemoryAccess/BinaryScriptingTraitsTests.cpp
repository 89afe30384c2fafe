#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
ScriptingClassPtr SerializationTestClass(const char* name)
{
    TestScripts::GetImage();
    return scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests", name);
}

template<class T>
T& Field(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return *static_cast<T*>(scripting_field_address(object, field));
}

core::string CallLogText()
{
    ScriptingClassPtr log = SerializationTestClass("CallLog");
    ScriptingInvocation invocation(log, "Text");
    return scripting_cpp_string_for(ToScriptingString(invocation.Invoke()));
}

void ClearCallLog()
{
    ScriptingInvocation invocation(SerializationTestClass("CallLog"), "Clear");
    invocation.Invoke();
}

struct BinaryTraitsScope
{
    BinaryTraitsScope()
    {
        TestScripts::GetImage();
        ClearTransferFunctionScriptingTraitsCache();
        AddCommonTransferFunctionsToScriptingTraitsCache();
    }
    ~BinaryTraitsScope() { ClearTransferFunctionScriptingTraitsCache(); }
};

struct BinaryScriptingFixture : BinaryTraitsScope, ObjectTestFixture
{
    ScriptingClassPtr small = SerializationTestClass("BinarySmall");
    ScriptingClassPtr roundTrip = SerializationTestClass("BinaryRoundTrip");

    dynamic_array<uint8_t> Write(ScriptingObjectPtr object, uint32_t flags = 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            StreamedBinaryWrite<false> writer(bytes, flags);
            TransferScriptingObject(writer, object, scripting_object_get_class(object), nullptr);
        }
        return bytes;
    }
    bool Read(ScriptingObjectPtr object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
    {
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size(), flags);
        TransferScriptingObject(reader, object, scripting_object_get_class(object), nullptr);
        return !reader.HasError();
    }
};
} // namespace

UNIT_TEST_SUITE(BinaryScriptingTraits)
{
    TEST_FIXTURE(BinaryScriptingFixture, Write_SmallClass_BytesArePinned)
    {
        ScriptingObjectPtr object = CreateScriptingObjectLogConstructorException(small);
        Field<uint8_t>(object, "flag") = 1;
        Field<int32_t>(object, "number") = 0x01020304;
        Field<int16_t>(object, "small") = -2;
        Field<ScriptingStringPtr>(object, "text") = scripting_string_new("ab");
        Field<uint8_t>(object, "hidden") = 7;
        Field<int32_t>(object, "skipped") = 99;
        const dynamic_array<uint8_t> bytes = Write(object);
        // flag + pad, number, small + pad, "ab" + pad, null int[] as count
        // 0, the [SerializeField] byte + pad; [NonSerialized] is absent.
        const uint8_t expected[] = {1, 0, 0,   0,   4, 3, 2, 1, 0xfe, 0xff, 0, 0, 2, 0,
                                    0, 0, 'a', 'b', 0, 0, 0, 0, 0,    0,    7, 0, 0, 0};
        CHECK_EQUAL(sizeof(expected), bytes.size());
        if (bytes.size() == sizeof(expected))
            CHECK(memcmp(expected, bytes.data(), sizeof(expected)) == 0);
    }

    TEST_FIXTURE(BinaryScriptingFixture, RoundTrip_EveryFamily_ComesBack_AndCallbacksRunInOrder)
    {
        ScriptingObjectPtr source = CreateScriptingObjectLogConstructorException(roundTrip);
        Field<uint8_t>(source, "b") = 1;
        Field<uint8_t>(source, "by") = 200;
        Field<int8_t>(source, "sb") = -3;
        Field<int16_t>(source, "sh") = -1234;
        Field<uint16_t>(source, "us") = 65000;
        Field<int32_t>(source, "i") = -7;
        Field<uint32_t>(source, "ui") = 4000000000u;
        Field<int64_t>(source, "l") = -5000000000LL;
        Field<uint64_t>(source, "ul") = 18446744073709551615ULL;
        Field<float>(source, "f") = 1.5f;
        Field<double>(source, "d") = 2.25;
        Field<uint16_t>(source, "c") = 'Z';
        Field<ScriptingStringPtr>(source, "s") = scripting_string_new("caf\xC3\xA9");
        ScriptingArrayPtr ints = scripting_array_new(GetCommonScriptingClasses().int_32, 4, 3);
        for (int i = 0; i < 3; ++i)
            *static_cast<int*>(scripting_array_element_ptr(ints, i, 4)) = 10 + i;
        Field<ScriptingArrayPtr>(source, "ints") = ints;

        ClearCallLog();
        const dynamic_array<uint8_t> bytes = Write(source);
        CHECK_EQUAL("BinaryRoundTrip.OnBeforeSerialize", CallLogText());
        // The null nested class got an instance while writing.
        CHECK(Field<ScriptingObjectPtr>(source, "nestedClass") != nullptr);

        ScriptingObjectPtr target = scripting_object_new(roundTrip);
        ClearCallLog();
        CHECK(Read(target, bytes));
        CHECK_EQUAL("BinaryRoundTrip.OnAfterDeserialize", CallLogText());
        CHECK_EQUAL(1, Field<uint8_t>(target, "b"));
        CHECK_EQUAL(200, Field<uint8_t>(target, "by"));
        CHECK_EQUAL(-3, Field<int8_t>(target, "sb"));
        CHECK_EQUAL(-1234, Field<int16_t>(target, "sh"));
        CHECK_EQUAL(65000, Field<uint16_t>(target, "us"));
        CHECK_EQUAL(-7, Field<int32_t>(target, "i"));
        CHECK_EQUAL(4000000000u, Field<uint32_t>(target, "ui"));
        CHECK(Field<int64_t>(target, "l") == -5000000000LL);
        CHECK(Field<uint64_t>(target, "ul") == 18446744073709551615ULL);
        CHECK_EQUAL(1.5f, Field<float>(target, "f"));
        CHECK_EQUAL(2.25, Field<double>(target, "d"));
        CHECK_EQUAL('Z', Field<uint16_t>(target, "c"));
        CHECK_EQUAL("caf\xC3\xA9", scripting_cpp_string_for(Field<ScriptingStringPtr>(target, "s")));
        ScriptingArrayPtr readInts = Field<ScriptingArrayPtr>(target, "ints");
        CHECK(readInts != nullptr && scripting_array_length(readInts) == 3);
        if (readInts != nullptr && scripting_array_length(readInts) == 3)
            CHECK_EQUAL(12, *static_cast<int*>(scripting_array_element_ptr(readInts, 2, 4)));
        // Null collections come back empty, not null; the null List gets one.
        CHECK(Field<ScriptingObjectPtr>(target, "floats") != nullptr);
        CHECK(Field<ScriptingArrayPtr>(target, "strings") != nullptr);
        CHECK(Field<ScriptingObjectPtr>(target, "nestedClass") != nullptr);

        // Writing the read object again gives the same bytes.
        const dynamic_array<uint8_t> again = Write(target);
        CHECK_EQUAL(bytes.size(), again.size());
        if (bytes.size() == again.size())
            CHECK(memcmp(bytes.data(), again.data(), bytes.size()) == 0);

        // With instruction flag 0x80 no callback runs.
        ClearCallLog();
        Write(source, kNoSerializationCallbacksInstructionFlag);
        Read(target, bytes, kNoSerializationCallbacksInstructionFlag);
        CHECK_EQUAL("", CallLogText());
    }

    TEST_FIXTURE(BinaryScriptingFixture, Read_HugeCount_FailsCleanly)
    {
        ScriptingObjectPtr object = CreateScriptingObjectLogConstructorException(small);
        // flag, number, small, "" then an int[] count of 0x7fffffff.
        const uint8_t crafted[] = {1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(crafted, crafted + sizeof(crafted));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        CHECK(!Read(object, bytes));
        CHECK_EQUAL(5, Field<int32_t>(object, "number"));
        CHECK(Field<ScriptingArrayPtr>(object, "ints") == nullptr);
    }

    TEST_FIXTURE(BinaryScriptingFixture, Read_ReferenceOfTheWrongClass_IsNullWithAWarning)
    {
        ObjectTestBase* live = Make<ObjectTestBase>();
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForInstanceID(live->GetInstanceID());
        CHECK(wrapper != nullptr);
        ScriptingObjectPtr source = CreateScriptingObjectLogConstructorException(roundTrip);
        // Stored as an engine object reference although it is no Transform.
        Field<ScriptingObjectPtr>(source, "reference") = wrapper;
        const dynamic_array<uint8_t> bytes = Write(source);
        ScriptingObjectPtr target = scripting_object_new(roundTrip);
        Field<ScriptingObjectPtr>(target, "reference") = wrapper;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "The serialized reference in field 'reference'");
        CHECK(Read(target, bytes));
        CHECK(Field<ScriptingObjectPtr>(target, "reference") == nullptr);
    }

    TEST_FIXTURE(BinaryScriptingFixture, DepthLimit_IsReportedOncePerCacheBuild)
    {
        ScriptingClassPtr holder = SerializationTestClass("DepthChainHolder");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Serialization depth limit 7 exceeded at 'KavexNativeTests::Depth7.next'. There "
                                     "may be an object composition cycle in one or more of your serialized "
                                     "classes.\n\nSerialization hierarchy:\n8: KavexNativeTests::Depth7.next\n");
        bool depthReported = false;
        CachedSerializationData* data = BuildSerializationCacheFor(holder, depthReported);
        CHECK(depthReported);
        // 1, 3, 6, 7 (references only), 5.
        CHECK_EQUAL(5, data->count);
        const TransferRequestSignature expected[] = {TransferRequestSignature(1), TransferRequestSignature(3),
                                                     TransferRequestSignature(6), TransferRequestSignature(7, true),
                                                     TransferRequestSignature(5)};
        for (int i = 0; i < 5 && i < data->count; ++i)
            CHECK(data->slots[i].signature == expected[i]);
        DeleteCachedSerializationData(data);
    }
}
