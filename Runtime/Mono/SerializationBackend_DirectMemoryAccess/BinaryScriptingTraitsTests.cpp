#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTestHelpers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

using namespace ScriptingTraitsTesting;

namespace
{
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

// The bytes of a native-order stream as a machine of the other byte order
// writes them: each unit of `layout` (its width in bytes, 1 for a byte
// that stays) is reversed in turn. False when the layout does not cover
// the stream exactly.
bool SwapUnits(dynamic_array<uint8_t>& bytes, const std::vector<int>& layout)
{
    size_t position = 0;
    for (int width : layout)
    {
        if (position + width > bytes.size())
            return false;
        std::reverse(bytes.data() + position, bytes.data() + position + width);
        position += width;
    }
    return position == bytes.size();
}
} // namespace

UNIT_TEST_SUITE(BinaryScriptingTraits)
{
    // Runs of adjacent number fields are moved as blocks, in their own
    // object's slice only; the bytes are those of the field-by-field queue
    // and read back into the same values.
    TEST_FIXTURE(BinaryScriptingFixture, PlainFieldRuns_StoreTheBytesOfFieldByField_AndReadBack)
    {
        ScriptingClassPtr klass = SerializationTestClass("PlainRuns");
        ScriptingObjectPtr source = CreateScriptingObjectLogConstructorException(klass);
        Field<int32_t>(source, "a") = -7;
        Field<uint32_t>(source, "b") = 0x80000001u;
        Field<float>(source, "c") = 1.5f;
        Field<ScriptingStringPtr>(source, "text") = scripting_string_new("run");
        Field<int64_t>(source, "d") = -1234567890123ll;
        Field<double>(source, "e") = 0.25;
        Field<int32_t>(source, "pair") = 11;
        Field<int32_t>(source, "last") = 42;
        ScriptingArrayPtr pairs = scripting_array_new(SerializationTestClass("SerializableStruct"), 8, 2);
        Element<int32_t>(pairs, 0) = 3;
        Element<float>(pairs, 1) = 2.0f;
        Field<ScriptingArrayPtr>(source, "pairs") = pairs;

        const TransferFunctionScriptingTraits* traits =
            GetScriptingTraitsForTransferType(kTransferTypeStreamedBinaryWrite);
        CHECK(traits != nullptr && traits->plainRun != nullptr);
        if (traits == nullptr)
            return;
        // The queue as built, field by field, and the same queue fused.
        BuildSerializationCommandQueueArgs args;
        args.klass = klass;
        args.coreClasses = &GetCoreScriptingClasses();
        args.signature = TransferRequestSignature(kTransferTypeStreamedBinaryWrite);
        args.traits = traits;
        SerializationCommandQueueBuilder builder;
        AllowNameConversions* renames = nullptr;
        BuildSerializationCommandQueueFor(args, builder, renames, false, nullptr);
        SerializationCommandArray fused(kMemTempAlloc);
        fused.assign(builder.commands.begin(), builder.commands.end());
        FusePlainFieldRuns(*traits, fused);
        int runs = 0;
        for (const SerializationCommand& command : fused)
            runs += command.transferFunction == traits->plainRun;
        // a b c; d e; the struct's two fields; the array elements' two.
        CHECK_EQUAL(4, runs);
        CHECK_EQUAL(builder.commands.size(), fused.size());

        dynamic_array<uint8_t> byField(kMemTempAlloc);
        {
            StreamedBinaryWrite<false> writer(byField);
            SerializationCommandCursor cursor(builder.commands);
            RunSerializationCommands(GeneralMonoObject(true, source, klass, -1), cursor, &writer);
        }
        const dynamic_array<uint8_t> byRun = Write(source);
        CHECK_EQUAL(byField.size(), byRun.size());
        if (byField.size() == byRun.size())
            CHECK(memcmp(byField.data(), byRun.data(), byRun.size()) == 0);

        ScriptingObjectPtr copy = CreateScriptingObjectLogConstructorException(klass);
        CHECK(Read(copy, byRun));
        CHECK_EQUAL(-7, Field<int32_t>(copy, "a"));
        CHECK_EQUAL(0x80000001u, Field<uint32_t>(copy, "b"));
        CHECK_EQUAL(1.5f, Field<float>(copy, "c"));
        CHECK_EQUAL(-1234567890123ll, Field<int64_t>(copy, "d"));
        CHECK_EQUAL(0.25, Field<double>(copy, "e"));
        CHECK_EQUAL(11, Field<int32_t>(copy, "pair"));
        CHECK_EQUAL(42, Field<int32_t>(copy, "last"));
        ScriptingArrayPtr copiedPairs = Field<ScriptingArrayPtr>(copy, "pairs");
        CHECK(copiedPairs != nullptr && scripting_array_length_safe(copiedPairs) == 2);
        if (copiedPairs != nullptr && scripting_array_length_safe(copiedPairs) == 2)
        {
            CHECK_EQUAL(3, Element<int32_t>(copiedPairs, 0));
            CHECK_EQUAL(2.0f, Element<float>(copiedPairs, 1));
        }
    }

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
    TEST_FIXTURE(BinaryScriptingFixture, SwappedRead_EveryWidth_ComesBackAsWritten)
    {
        ScriptingClassPtr klass = SerializationTestClass("SwappedFields");
        ScriptingObjectPtr source = CreateScriptingObjectLogConstructorException(klass);
        Field<uint8_t>(source, "flag") = 1;
        Field<int32_t>(source, "number") = 258;
        Field<uint16_t>(source, "half") = 258;
        Field<int64_t>(source, "big") = 1;
        Field<double>(source, "real") = 1.0;
        Field<float>(source, "single") = -2.5f;
        uint8_t* color = &Field<uint8_t>(source, "color32");
        color[0] = 0x10, color[1] = 0x20, color[2] = 0x30, color[3] = 0x40;
        Field<ScriptingStringPtr>(source, "text") = scripting_string_new("abc");
        ScriptingArrayPtr shorts = scripting_array_new(GetCommonScriptingClasses().int_16, 2, 3);
        for (int i = 0; i < 3; ++i)
            Element<int16_t>(shorts, i) = static_cast<int16_t>(0x0102 * (i + 1));
        Field<ScriptingArrayPtr>(source, "shorts") = shorts;
        ScriptingArrayPtr rotations = scripting_array_new(GetCoreScriptingClasses().quaternion, 16, 2);
        for (int i = 0; i < 8; ++i)
            Element<float>(rotations, i) = 0.5f + i;
        Field<ScriptingArrayPtr>(source, "rotations") = rotations;
        float* position = &Field<float>(source, "position");
        position[0] = 1, position[1] = 2, position[2] = 3;
        Field<uint32_t>(source, "mask") = 0x80000001u;
        int32_t* inner = &Field<int32_t>(source, "inner");
        inner[0] = -9;
        reinterpret_cast<float*>(inner)[1] = 0.25f;

        dynamic_array<uint8_t> bytes = Write(source);
        // flag + pad, number, half + pad, big, real, single, the 4 colour
        // bytes, "abc" + pad, 3 shorts + pad, 2 quaternions, position,
        // mask, inner.
        std::vector<int> layout = {1, 1, 1, 1, 4, 2, 1, 1, 8, 8, 4, 1, 1, 1, 1, 4, 1, 1, 1, 1, 4, 2, 2, 2, 1, 1, 4};
        layout.insert(layout.end(), 8, 4);
        layout.insert(layout.end(), {4, 4, 4, 4, 4, 4});
        CHECK(SwapUnits(bytes, layout));
        // The pinned forms of the other byte order.
        const uint8_t number[] = {0, 0, 1, 2};
        const uint8_t big[] = {0, 0, 0, 0, 0, 0, 0, 1};
        const uint8_t real[] = {0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
        const uint8_t colorAndText[] = {0x10, 0x20, 0x30, 0x40, 0, 0, 0, 3, 'a', 'b', 'c', 0};
        CHECK(memcmp(bytes.data() + 4, number, 4) == 0);
        CHECK(memcmp(bytes.data() + 12, big, 8) == 0);
        CHECK(memcmp(bytes.data() + 20, real, 8) == 0);
        CHECK(memcmp(bytes.data() + 32, colorAndText, sizeof(colorAndText)) == 0);

        ScriptingObjectPtr target = scripting_object_new(klass);
        {
            StreamedBinaryRead<true> reader(bytes.data(), bytes.size(), 0);
            TransferScriptingObject(reader, target, klass, nullptr);
            CHECK(!reader.HasError());
            CHECK_EQUAL(bytes.size(), reader.GetPosition());
        }
        CHECK_EQUAL(1, Field<uint8_t>(target, "flag"));
        CHECK_EQUAL(258, Field<int32_t>(target, "number"));
        CHECK_EQUAL(258, Field<uint16_t>(target, "half"));
        CHECK(Field<int64_t>(target, "big") == 1);
        CHECK_EQUAL(1.0, Field<double>(target, "real"));
        CHECK_EQUAL(-2.5f, Field<float>(target, "single"));
        CHECK(memcmp(&Field<uint8_t>(target, "color32"), color, 4) == 0);
        CHECK_EQUAL("abc", scripting_cpp_string_for(Field<ScriptingStringPtr>(target, "text")));
        ScriptingArrayPtr readShorts = Field<ScriptingArrayPtr>(target, "shorts");
        CHECK(readShorts != nullptr && scripting_array_length(readShorts) == 3);
        if (readShorts != nullptr && scripting_array_length(readShorts) == 3)
            CHECK_EQUAL(0x0306, Element<int16_t>(readShorts, 2));
        ScriptingArrayPtr readRotations = Field<ScriptingArrayPtr>(target, "rotations");
        CHECK(readRotations != nullptr && scripting_array_length(readRotations) == 2);
        if (readRotations != nullptr && scripting_array_length(readRotations) == 2)
            CHECK(memcmp(scripting_array_element_ptr(readRotations, 0, 16),
                         scripting_array_element_ptr(rotations, 0, 16), 32) == 0);
        CHECK(memcmp(&Field<float>(target, "position"), position, 12) == 0);
        CHECK_EQUAL(0x80000001u, Field<uint32_t>(target, "mask"));
        CHECK(memcmp(&Field<int32_t>(target, "inner"), inner, 8) == 0);
    }

    TEST_FIXTURE(BinaryScriptingFixture, SwappedRead_HugeCount_FailsCleanly)
    {
        ScriptingObjectPtr object = CreateScriptingObjectLogConstructorException(small);
        // flag, number 5, small, "" then an int[] count of 0x7fffffff, all
        // in the other byte order.
        const uint8_t crafted[] = {1, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0x7f, 0xff, 0xff, 0xff};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        StreamedBinaryRead<true> reader(crafted, sizeof(crafted), 0);
        TransferScriptingObject(reader, object, small, nullptr);
        CHECK(reader.HasError());
        CHECK_EQUAL(5, Field<int32_t>(object, "number"));
        CHECK(Field<ScriptingArrayPtr>(object, "ints") == nullptr);
    }
}
