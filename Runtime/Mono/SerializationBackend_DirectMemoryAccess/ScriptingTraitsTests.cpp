#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReportScriptingObjectsTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTestHelpers.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTreeTestDescription.h"
#include "Runtime/Testing/Testing.h"

using namespace ScriptingTraitsTesting;

namespace
{
struct ScriptingTraitsFixture : BinaryTraitsScope, ObjectTestFixture
{
    // The tree of the object's class under a root named after it.
    void GenerateTree(ScriptingObjectPtr object, TypeTree& tree)
    {
        ScriptingClassPtr klass = scripting_object_get_class(object);
        GenerateTypeTreeTransfer generator(tree);
        generator.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, 0);
        TransferScriptingObject(generator, object, klass, nullptr);
        generator.EndTransfer();
    }
    dynamic_array<uint8_t> Write(ScriptingObjectPtr object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        StreamedBinaryWrite<false> writer(bytes, 0);
        TransferScriptingObject(writer, object, scripting_object_get_class(object), nullptr);
        return bytes;
    }
    ScriptingObjectPtr New(const char* className)
    {
        return CreateScriptingObjectLogConstructorException(SerializationTestClass(className));
    }
    ScriptingObjectPtr WrapperOf(ObjectTestBase* object)
    {
        return Scripting::GetScriptingWrapperForInstanceID(object->GetInstanceID());
    }
};

// Answers a fixed remapping and records every call.
struct RecordingFunctor : InstanceIDFunctor
{
    std::vector<std::pair<int, int>> remap;
    std::vector<std::pair<int, uint32_t>> calls;
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        calls.push_back(std::make_pair(instanceID, metaFlags));
        for (const auto& entry : remap)
            if (entry.first == instanceID)
                return entry.second;
        return instanceID;
    }
};
} // namespace

UNIT_TEST_SUITE(ScriptingTypeTrees)
{
    TEST_FIXTURE(ScriptingTraitsFixture, SmallClass_TreeIsPinned)
    {
        ScriptingObjectPtr object = New("TreeSample");
        TypeTree tree;
        GenerateTree(object, tree);
        // Small numbers are aligned after them (0x4000, the parent 0x8000),
        // bytes and chars too inside arrays; a List reads as an array; a
        // reference names the field's class after "PPtr<$"; a List of a
        // class is typed by the class and not aligned.
        const std::string expected = "Base TreeSample -1 0x8000\n"
                                     "  flag UInt8 1 0x4100\n"
                                     "  letter UInt16 2 0x2004000\n"
                                     "  ints vector -1 0x8000\n"
                                     "    Array Array -1 0x4000 array\n"
                                     "      size int 4 0\n"
                                     "      data int 4 0\n"
                                     "  intList vector -1 0x8000\n"
                                     "    Array Array -1 0x4000 array\n"
                                     "      size int 4 0\n"
                                     "      data int 4 0\n"
                                     "  bytes vector -1 0xc000\n"
                                     "    Array Array -1 0x4000 array\n"
                                     "      size int 4 0\n"
                                     "      data UInt8 1 0\n"
                                     "  text string -1 0x8000\n"
                                     "    Array Array -1 0x4001 array\n"
                                     "      size int 4 0x1\n"
                                     "      data char 1 0x1\n"
                                     "  mask BitField 4 0\n"
                                     "    m_Bits unsigned int 4 0x400001\n"
                                     "  property string 4 0x8000\n"
                                     "    id int 4 0x4000\n"
                                     "  color32 ColorRGBA 4 0\n"
                                     "    rgba unsigned int 4 0x1\n"
                                     "  color ColorRGBA 16 0x200000\n"
                                     "    r float 4 0x1\n"
                                     "    g float 4 0x1\n"
                                     "    b float 4 0x1\n"
                                     "    a float 4 0x1\n"
                                     "  reference PPtr<$Object> 12 0\n"
                                     "    m_FileID int 4 0x1\n"
                                     "    m_PathID SInt64 8 0x1\n"
                                     "  classes SerializableClass -1 0x8000\n"
                                     "    Array Array -1 0x8000 array\n"
                                     "      size int 4 0\n"
                                     "      data SerializableClass -1 0x8000\n"
                                     "        number int 4 0\n"
                                     "        text string -1 0x8000\n"
                                     "          Array Array -1 0x4001 array\n"
                                     "            size int 4 0x1\n"
                                     "            data char 1 0x1\n"
                                     "        inner SerializableStruct 8 0\n"
                                     "          number int 4 0\n"
                                     "          fraction float 4 0\n";
        CHECK_EQUAL(expected, DescribeTypeTreeForTests(tree));
        // Layer masks, 32-bit colours and rectangles are version 2; float
        // colours keep the default.
        int versions[3] = {};
        const char* names[3] = {"mask", "color32", "color"};
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            for (int i = 0; i < 3; ++i)
                if (strcmp(child.Name(), names[i]) == 0)
                    versions[i] = child.GetNode().m_Version;
        CHECK_EQUAL(2, versions[0]);
        CHECK_EQUAL(2, versions[1]);
        CHECK_EQUAL(1, versions[2]);
    }

    TEST_FIXTURE(ScriptingTraitsFixture, FixedBuffers_AreDescribedAsArrays)
    {
        ScriptingObjectPtr object = New("BinaryRoundTrip");
        TypeTree tree;
        GenerateTree(object, tree);
        const std::string description = DescribeTypeTreeForTests(tree);
        const size_t start = description.find("  buffers ");
        const size_t end = description.find("\n  reference ");
        CHECK(start != std::string::npos && end != std::string::npos);
        if (start == std::string::npos || end == std::string::npos)
            return;
        // Like arrays of their elements, with the fixed-buffer bit; the
        // capacity is recorded nowhere.
        const std::string expected = "  buffers FixedBufferStruct -1 0x8000\n"
                                     "    ints vector -1 0x8008000\n"
                                     "      Array Array -1 0x8004000 array\n"
                                     "        size int 4 0x8000000\n"
                                     "        data int 4 0x8000000\n"
                                     "    bytes vector -1 0x800c000\n"
                                     "      Array Array -1 0x8004000 array\n"
                                     "        size int 4 0x8000000\n"
                                     "        data UInt8 1 0x8000000\n"
                                     "    chars vector -1 0xa00c000\n"
                                     "      Array Array -1 0xa004000 array\n"
                                     "        size int 4 0xa000000\n"
                                     "        data UInt16 2 0xa000000\n"
                                     "    doubles vector -1 0x8008000\n"
                                     "      Array Array -1 0x8004000 array\n"
                                     "        size int 4 0x8000000\n"
                                     "        data double 8 0x8000000\n"
                                     "    after int 4 0\n";
        CHECK_EQUAL(expected, description.substr(start, end + 1 - start));
    }
}

UNIT_TEST_SUITE(ScriptingSafeBinaryRead)
{
    struct VersionFixture : ScriptingTraitsFixture
    {
        TypeTree tree;
        dynamic_array<uint8_t> bytes{kMemTempAlloc};
        ScriptingClassPtr newClass = SerializationTestClass("VersionNew");

        VersionFixture()
        {
            ScriptingObjectPtr old = New("VersionOld");
            Field<int32_t>(old, "kept") = 11;
            Field<int32_t>(old, "toFloat") = 3;
            Field<int16_t>(old, "toInt") = -4;
            Field<float>(old, "floatToInt") = 2.5f;
            Field<int32_t>(old, "removed") = 99;
            Field<ScriptingStringPtr>(old, "text") = scripting_string_new("hi");
            ScriptingArrayPtr values = scripting_array_new(GetCommonScriptingClasses().int_32, 4, 3);
            for (int i = 0; i < 3; ++i)
                Element<int32_t>(values, i) = i + 1;
            Field<ScriptingArrayPtr>(old, "values") = values;
            int32_t* inner = &Field<int32_t>(old, "inner");
            inner[0] = 8;
            reinterpret_cast<float*>(inner)[1] = 0.5f;
            Field<int32_t>(old, "oldName") = 77;
            Field<int32_t>(old, "textFromInt") = 5;
            GenerateTree(old, tree);
            bytes = Write(old);
        }
        ScriptingObjectPtr Read(const AllowNameConversions* renames, bool expectError = false)
        {
            ScriptingObjectPtr target = CreateScriptingObjectLogConstructorException(newClass);
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.SetAllowNameConversions(renames);
            // The object's own node is entered first, as the owner's
            // transfer does.
            CHECK(reader.BeginTransfer("Base", "VersionNew", nullptr, true) != 0);
            reader.OverrideRootTypeName("VersionNew");
            TransferScriptingObject(reader, target, newClass, nullptr);
            reader.EndTransfer();
            CHECK_EQUAL(expectError, reader.HasError());
            return target;
        }
    };

    TEST_FIXTURE(VersionFixture, OtherVersion_IsReadByName_WithConversions)
    {
        AllowNameConversions* renames = CreateAllowNameConversions();
        RegisterAllowNameConversion(*renames, "VersionNew", "oldName", "newName");
        ScriptingObjectPtr target = Read(renames);
        DestroyAllowNameConversions(renames);

        CHECK_EQUAL(11, Field<int32_t>(target, "kept"));
        // int to float and SInt16 to int are converted; float to int is not.
        CHECK_EQUAL(3.0f, Field<float>(target, "toFloat"));
        CHECK_EQUAL(-4, Field<int32_t>(target, "toInt"));
        CHECK_EQUAL(7, Field<int32_t>(target, "floatToInt"));
        // Added fields keep their initialisers; the removed one is skipped.
        CHECK_EQUAL(42, Field<int32_t>(target, "added"));
        ScriptingArrayPtr addedArray = Field<ScriptingArrayPtr>(target, "addedArray");
        CHECK(addedArray != nullptr && scripting_array_length(addedArray) == 2);
        CHECK_EQUAL("hi", scripting_cpp_string_for(Field<ScriptingStringPtr>(target, "text")));
        ScriptingArrayPtr values = Field<ScriptingArrayPtr>(target, "values");
        CHECK(values != nullptr && scripting_array_length(values) == 3);
        if (values != nullptr && scripting_array_length(values) == 3)
            CHECK_EQUAL(3, Element<int32_t>(values, 2));
        CHECK_EQUAL(8, Field<int32_t>(target, "inner"));
        CHECK_EQUAL(0.5f, (&Field<float>(target, "inner"))[1]);
        // Found under its former name.
        CHECK_EQUAL(77, Field<int32_t>(target, "newName"));
        // A string stored as an int has no conversion: it becomes empty.
        CHECK_EQUAL("", scripting_cpp_string_for(Field<ScriptingStringPtr>(target, "textFromInt")));
        // A null List stored empty becomes an empty List.
        CHECK(Field<ScriptingObjectPtr>(target, "classes") != nullptr);
    }

    TEST_FIXTURE(VersionFixture, WithoutRename_TheRenamedFieldKeepsItsValue)
    {
        ScriptingObjectPtr target = Read(nullptr);
        CHECK_EQUAL(0, Field<int32_t>(target, "newName"));
        CHECK_EQUAL(11, Field<int32_t>(target, "kept"));
    }

    TEST_FIXTURE(VersionFixture, CraftedCount_FailsCleanly)
    {
        // kept, toFloat, toInt + pad, floatToInt, removed, "hi" + pad: the
        // count of values lies at 28.
        CHECK_EQUAL(3, bytes[28]);
        bytes[28] = 0xff, bytes[29] = 0xff, bytes[30] = 0xff, bytes[31] = 0x7f;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        ScriptingObjectPtr target = Read(nullptr, true);
        CHECK_EQUAL(11, Field<int32_t>(target, "kept"));
        CHECK(Field<ScriptingArrayPtr>(target, "values") == nullptr);
        CHECK_EQUAL(0, Field<int32_t>(target, "inner"));
    }

    // Records stored by hand: a layer mask of version 1 and one of version
    // 2, a rectangle without "height", a property name, a number stored as
    // SInt16 and a 32-bit colour; read in both byte orders.
    TEST_FIXTURE(ScriptingTraitsFixture, Records_AreReadMemberByMember_InEitherByteOrder)
    {
        TypeTree tree;
        {
            GenerateTypeTreeTransfer generator(tree);
            uint32_t bits = 0;
            float value = 0;
            int32_t id = 0;
            int16_t number = 0;
            generator.BeginTransfer("Base", "RecordFields", nullptr, 0);
            generator.BeginTransfer("oldMask", "BitField", nullptr, 0);
            generator.SetVersion(1);
            generator.Transfer(bits, "m_Bits");
            generator.EndTransfer();
            generator.BeginTransfer("mask", "BitField", nullptr, 0);
            generator.SetVersion(2);
            generator.Transfer(bits, "m_Bits");
            generator.EndTransfer();
            generator.BeginTransfer("rect", "Rectf", nullptr, 0);
            generator.SetVersion(2);
            generator.Transfer(value, "x");
            generator.Transfer(value, "y");
            generator.Transfer(value, "width");
            generator.EndTransfer();
            generator.BeginTransfer("property", "string", nullptr, 0);
            generator.Transfer(id, "id");
            generator.Align();
            generator.EndTransfer();
            generator.Transfer(number, "number");
            generator.Align();
            generator.BeginTransfer("color32", "ColorRGBA", nullptr, 0);
            generator.SetVersion(2);
            generator.Transfer(bits, "rgba");
            generator.EndTransfer();
            generator.EndTransfer();
        }
        for (int swap = 0; swap < 2; ++swap)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            auto put = [&](const void* data, size_t size)
            {
                const uint8_t* first = static_cast<const uint8_t*>(data);
                std::vector<uint8_t> unit(first, first + size);
                if (swap)
                    std::reverse(unit.begin(), unit.end());
                bytes.insert(bytes.end(), unit.data(), unit.data() + unit.size());
            };
            const uint32_t mask = 0x21;
            const float rect[3] = {1, 2, 3};
            const int32_t id = 0x01020304;
            const int16_t number = -5;
            const uint8_t pad[2] = {0, 0};
            const uint8_t color[4] = {0x10, 0x20, 0x30, 0x40};
            put(&mask, 4);
            put(&mask, 4);
            for (float f : rect)
                put(&f, 4);
            put(&id, 4);
            put(&number, 2);
            bytes.insert(bytes.end(), pad, pad + 2);
            bytes.insert(bytes.end(), color, color + 4);

            ScriptingObjectPtr target = New("RecordFields");
            float* targetRect = &Field<float>(target, "rect");
            targetRect[3] = 9;
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(), swap != 0);
            reader.BeginTransfer("Base", "RecordFields", nullptr, true);
            TransferScriptingObject(reader, target, scripting_object_get_class(target), nullptr);
            reader.EndTransfer();
            CHECK(!reader.HasError());
            // Version 1 with bit 5: the upper 16 bits follow it.
            CHECK_EQUAL(0xFFFF0021u, Field<uint32_t>(target, "oldMask"));
            CHECK_EQUAL(0x21u, Field<uint32_t>(target, "mask"));
            CHECK_EQUAL(1.0f, targetRect[0]);
            CHECK_EQUAL(3.0f, targetRect[2]);
            CHECK_EQUAL(9.0f, targetRect[3]);
            CHECK_EQUAL(0x01020304, Field<int32_t>(target, "property"));
            CHECK_EQUAL(-5, Field<int32_t>(target, "number"));
            CHECK(memcmp(&Field<uint8_t>(target, "color32"), color, 4) == 0);
        }
    }
}

UNIT_TEST_SUITE(ScriptingRemapPPtr)
{
    TEST_FIXTURE(ScriptingTraitsFixture, References_InNestedObjectsAndLists_AreRemappedInOrder)
    {
        ObjectTestBase* a = Make<ObjectTestBase>();
        ObjectTestBase* b = Make<ObjectTestBase>();
        ObjectTestBase* c = Make<ObjectTestBase>();
        ScriptingObjectPtr wa = WrapperOf(a), wb = WrapperOf(b), wc = WrapperOf(c);
        ScriptingClassPtr klass = SerializationTestClass("RemapSample");
        ScriptingClassPtr holderClass = SerializationTestClass("ReferenceHolder");
        ScriptingObjectPtr sample = New("RemapSample");
        Field<int32_t>(sample, "number") = 5;
        Field<ScriptingObjectPtr>(sample, "single") = wa;
        ScriptingArrayPtr many = scripting_array_new(GetCoreScriptingClasses().object, sizeof(void*), 3);
        SetScriptingArrayObjectElement(many, 0, wa);
        SetScriptingArrayObjectElement(many, 2, wb);
        Field<ScriptingArrayPtr>(sample, "many") = many;
        // A List of two holders, the second null.
        ScriptingFieldPtr holdersField = scripting_class_get_field_from_name(klass, "holders");
        ScriptingObjectPtr list = CreateScriptingObjectLogConstructorException(scripting_field_get_class(holdersField));
        ScriptingArrayPtr items = scripting_array_new(holderClass, sizeof(void*), 4);
        ScriptingObjectPtr holder = New("ReferenceHolder");
        Field<ScriptingObjectPtr>(holder, "target") = wb;
        SetScriptingArrayObjectElement(items, 0, holder);
        scripting_list_set_items(list, items, 2);
        Field<ScriptingObjectPtr>(sample, "holders") = list;

        RecordingFunctor functor;
        functor.remap = {{a->GetInstanceID(), c->GetInstanceID()}, {b->GetInstanceID(), a->GetInstanceID()}};
        {
            RemapPPtrTransfer remap(0, true);
            remap.SetGenerateIDFunctor(&functor);
            TransferScriptingObject(remap, sample, klass, nullptr);
            CHECK_EQUAL(1u, remap.GetMetaFlagDepth());
        }
        // Queue order, depth first; the null nested object and the null
        // List element got instances and pass 0.
        const int expected[] = {
            a->GetInstanceID(), a->GetInstanceID(), 0, b->GetInstanceID(), 0, b->GetInstanceID(), 0};
        CHECK_EQUAL(7u, functor.calls.size());
        for (size_t i = 0; i < functor.calls.size() && i < 7; ++i)
        {
            CHECK_EQUAL(expected[i], functor.calls[i].first);
            CHECK_EQUAL(0u, functor.calls[i].second);
        }
        CHECK_EQUAL(5, Field<int32_t>(sample, "number"));
        CHECK(Field<ScriptingObjectPtr>(sample, "single") == wc);
        CHECK(Field<ScriptingArrayPtr>(sample, "many") == many);
        CHECK(*GetScriptingArrayObjectElement(many, 0) == wc);
        CHECK(*GetScriptingArrayObjectElement(many, 1) == nullptr);
        CHECK(*GetScriptingArrayObjectElement(many, 2) == wa);
        ScriptingObjectPtr nested = Field<ScriptingObjectPtr>(sample, "nested");
        CHECK(nested != nullptr);
        CHECK(Field<ScriptingObjectPtr>(holder, "target") == wa);
        CHECK(*GetScriptingArrayObjectElement(items, 1) != nullptr);
        CHECK(*GetScriptingArrayObjectElement(items, 2) == nullptr);

        // Collecting only: the functor sees the references, nothing is
        // stored, and null collections stay null.
        ScriptingObjectPtr empty = New("RemapSample");
        Field<ScriptingObjectPtr>(empty, "single") = wb;
        functor.calls.clear();
        {
            RemapPPtrTransfer collect(0, false);
            collect.SetGenerateIDFunctor(&functor);
            TransferScriptingObject(collect, empty, klass, nullptr);
        }
        CHECK_EQUAL(2u, functor.calls.size());
        CHECK(Field<ScriptingObjectPtr>(empty, "single") == wb);
        CHECK(Field<ScriptingArrayPtr>(empty, "many") == nullptr);
        CHECK(Field<ScriptingObjectPtr>(empty, "holders") == nullptr);
        // Rewiring gives them empty ones.
        {
            RemapPPtrTransfer rewire(0, true);
            rewire.SetGenerateIDFunctor(&functor);
            TransferScriptingObject(rewire, empty, klass, nullptr);
        }
        CHECK(Field<ScriptingArrayPtr>(empty, "many") != nullptr);
        CHECK(Field<ScriptingObjectPtr>(empty, "holders") != nullptr);
        CHECK(Field<ScriptingObjectPtr>(empty, "single") == wa);
    }
}

UNIT_TEST_SUITE(ScriptingReportObjects)
{
    void CollectReport(const GeneralMonoObject& object, void* userData)
    {
        static_cast<std::vector<GeneralMonoObject>*>(userData)->push_back(object);
    }

    TEST_FIXTURE(ScriptingTraitsFixture, NestedObjects_AreReportedParentFirst)
    {
        std::vector<GeneralMonoObject> reports;
        ReportScriptingObjectsTransfer transfer(&CollectReport, &reports);

        // Values, strings and references only: nothing.
        ScriptingObjectPtr plain = New("BinarySmall");
        TransferScriptingObject(transfer, plain, scripting_object_get_class(plain), nullptr);
        CHECK_EQUAL(0u, reports.size());

        ScriptingClassPtr klass = SerializationTestClass("ReportSample");
        ScriptingObjectPtr sample = New("ReportSample");
        ScriptingFieldPtr leavesField = scripting_class_get_field_from_name(klass, "leaves");
        ScriptingObjectPtr list = CreateScriptingObjectLogConstructorException(scripting_field_get_class(leavesField));
        ScriptingArrayPtr items = scripting_array_new(SerializationTestClass("ReportInner"), sizeof(void*), 3);
        ScriptingObjectPtr first = New("ReportInner");
        ScriptingObjectPtr last = New("ReportInner");
        SetScriptingArrayObjectElement(items, 0, first);
        SetScriptingArrayObjectElement(items, 2, last);
        scripting_list_set_items(list, items, 3);
        Field<ScriptingObjectPtr>(sample, "leaves") = list;

        ClearCallLog();
        TransferScriptingObject(transfer, sample, klass, nullptr);
        // The null outer object and the null element got new instances.
        ScriptingObjectPtr outer = Field<ScriptingObjectPtr>(sample, "outer");
        CHECK(outer != nullptr);
        ScriptingObjectPtr inner = outer != nullptr ? Field<ScriptingObjectPtr>(outer, "inner") : nullptr;
        CHECK(inner != nullptr);
        ScriptingObjectPtr middle = *GetScriptingArrayObjectElement(items, 1);
        CHECK(middle != nullptr);
        const ScriptingObjectPtr expected[] = {outer, inner, first, middle, last};
        CHECK_EQUAL(5u, reports.size());
        for (size_t i = 0; i < reports.size() && i < 5; ++i)
            CHECK(reports[i].object == expected[i]);
        CHECK_EQUAL("ReportOuter.OnBeforeSerialize", CallLogText());
        // The List keeps its array.
        CHECK(scripting_list_get_items(list) == items);
    }
}

UNIT_TEST_SUITE(ScriptingNativeValueFields)
{
    typedef AnimationCurveTpl<float> Curve;

    Curve* CurveOf(ScriptingObjectPtr wrapper)
    {
        return ScriptingTraitsDetail::WrappedNativeValue<Curve>(wrapper);
    }

    // Checks what the source below holds, read into `target`.
    void CheckCurveFields(ScriptingObjectPtr target)
    {
        ScriptingObjectPtr curve = Field<ScriptingObjectPtr>(target, "curve");
        CHECK(curve != nullptr && CurveOf(curve) != nullptr);
        if (curve != nullptr && CurveOf(curve) != nullptr)
        {
            CHECK_EQUAL(2u, CurveOf(curve)->GetKeys().size());
            if (CurveOf(curve)->GetKeys().size() == 2)
                CHECK_EQUAL(5.0f, CurveOf(curve)->GetKeys()[1].value);
        }
        ScriptingObjectPtr gradient = Field<ScriptingObjectPtr>(target, "gradient");
        CHECK(gradient != nullptr);
        if (gradient != nullptr)
            CHECK(ScriptingTraitsDetail::ValueOfWrapper<Gradient>(gradient).GetMode() == kGradientModeFixed);
        ScriptingArrayPtr curves = Field<ScriptingArrayPtr>(target, "curves");
        CHECK(curves != nullptr && scripting_array_length(curves) == 2);
        if (curves != nullptr && scripting_array_length(curves) == 2)
        {
            ScriptingObjectPtr first = *GetScriptingArrayObjectElement(curves, 0);
            ScriptingObjectPtr second = *GetScriptingArrayObjectElement(curves, 1);
            CHECK(first != nullptr && CurveOf(first)->GetKeys().size() == 1);
            // Written from null as the default curve.
            CHECK(second != nullptr && CurveOf(second)->GetKeys().size() == 0);
        }
        CHECK_EQUAL(99, Field<int32_t>(target, "after"));
    }

    TEST_FIXTURE(ScriptingTraitsFixture, CurvesAndGradients_RoundTrip_ThroughEveryReader)
    {
        ScriptingClassPtr klass = SerializationTestClass("CurveFields");
        ScriptingObjectPtr source = New("CurveFields");
        ScriptingObjectPtr curve =
            CreateScriptingObjectLogConstructorException(GetCoreScriptingClasses().animationCurve);
        CHECK(CurveOf(curve) != nullptr);
        CurveOf(curve)->m_Curve.push_back(Curve::Keyframe(0.0f, 1.0f));
        CurveOf(curve)->m_Curve.push_back(Curve::Keyframe(1.0f, 5.0f));
        Field<ScriptingObjectPtr>(source, "curve") = curve;
        ScriptingObjectPtr gradient = CreateScriptingObjectLogConstructorException(GetCoreScriptingClasses().gradient);
        ScriptingTraitsDetail::WrappedNativeValue<Gradient>(gradient)->SetMode(kGradientModeFixed);
        Field<ScriptingObjectPtr>(source, "gradient") = gradient;
        ScriptingArrayPtr curves = scripting_array_new(GetCoreScriptingClasses().animationCurve, sizeof(void*), 2);
        ScriptingObjectPtr element =
            CreateScriptingObjectLogConstructorException(GetCoreScriptingClasses().animationCurve);
        CurveOf(element)->m_Curve.push_back(Curve::Keyframe(2.0f, 3.0f));
        SetScriptingArrayObjectElement(curves, 0, element);
        Field<ScriptingArrayPtr>(source, "curves") = curves;
        Field<int32_t>(source, "after") = 99;

        const dynamic_array<uint8_t> bytes = Write(source);
        {
            // Null fields of the target get new wrappers.
            ScriptingObjectPtr target = scripting_object_new(klass);
            StreamedBinaryRead<false> reader(bytes.data(), bytes.size(), 0);
            TransferScriptingObject(reader, target, klass, nullptr);
            CHECK(!reader.HasError());
            CheckCurveFields(target);
        }

        TypeTree tree;
        GenerateTree(source, tree);
        const std::string description = DescribeTypeTreeForTests(tree);
        CHECK(description.find("  curve AnimationCurve -1 ") != std::string::npos);
        CHECK(description.find("  gradient Gradient ") != std::string::npos);
        CHECK(description.find("  curves vector -1 ") != std::string::npos);
        CHECK(description.find("      data AnimationCurve -1 ") != std::string::npos);
        {
            ScriptingObjectPtr target = scripting_object_new(klass);
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.BeginTransfer("Base", "CurveFields", nullptr, true);
            TransferScriptingObject(reader, target, klass, nullptr);
            reader.EndTransfer();
            CHECK(!reader.HasError());
            CheckCurveFields(target);
        }
    }
}
