#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/fixed_bitset.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RoundTripTestSamples.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

// The tolerant reader as the persistent manager runs it: stored fields of
// another basic type go through the standard converter table.
namespace
{
template<class T>
struct OneFieldRecord
{
    T value;
    static const char* GetTypeString() { return "OneField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Reads `bytes` stored as one field of `storedType` into a T that starts as
// `initial`.
template<class T>
T ReadStoredAs(const char* storedType, const void* bytes, size_t size, T initial)
{
    TypeTree tree;
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), "OneField");
    const TypeTreeIterator field = tree.AddChild(tree.Root());
    tree.AssignNameString(field, "value");
    tree.AssignTypeString(field, storedType);
    tree.GetNodeMutable(field).m_ByteSize = static_cast<int32_t>(size);
    OneFieldRecord<T> record{initial};
    SafeBinaryRead reader(tree, bytes, size);
    reader.Transfer(record, "Base");
    return record.value;
}

bool SevenForAnyDouble(void* destination, SafeBinaryRead&)
{
    *static_cast<int32_t*>(destination) = 7;
    return true;
}

// A Vector3f stored before its "z" existed, with "x" as an integer.
struct OldVector
{
    int32_t x = 0;
    float y = 0;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST(StoredBasicTypes_ConvertThroughTheStandardConverters)
    {
        const int32_t three = 3;
        CHECK_EQUAL(3.0f, ReadStoredAs<float>("int", &three, sizeof(three), -1.0f));
        const uint64_t wide = 4294967297ull;
        CHECK_EQUAL(1, ReadStoredAs<int32_t>("UInt64", &wide, sizeof(wide), -1));
        const int8_t minusOne = -1;
        CHECK_EQUAL(4294967295u, ReadStoredAs<uint32_t>("SInt8", &minusOne, sizeof(minusOne), 0u));
        const uint8_t two = 2;
        CHECK_EQUAL(2, ReadStoredAs<int32_t>("bool", &two, sizeof(two), -1));

        // A converted bool holds exactly 1, not the stored 2.
        const int32_t storedTwo = 2;
        const bool converted = ReadStoredAs<bool>("int", &storedTwo, sizeof(storedTwo), false);
        uint8_t byte = 0xff;
        memcpy(&byte, &converted, 1);
        CHECK_EQUAL(1, byte);
    }

    TEST(Converters_AreLookedUpForEveryPairTheReaderMeets)
    {
        // No standard converter turns a floating-point value into an
        // integer: the field keeps its value until one is registered.
        const double stored = 123.75;
        CHECK_EQUAL(-1, ReadStoredAs<int32_t>("double", &stored, sizeof(stored), -1));
        SafeBinaryRead::RegisterConverter("double", "int", SevenForAnyDouble);
        CHECK_EQUAL(7, ReadStoredAs<int32_t>("double", &stored, sizeof(stored), -1));
        CleanupStdConverters();
        InitializeStdConverters();
        CHECK(FindConverter("double", "int") == nullptr);
    }

    TEST(Vector3f_AMissingStoredFieldKeepsItsValueAndAnIntegerFieldIsConverted)
    {
        OldVector old;
        old.x = 5;
        old.y = 2.5f;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(old, "m_LocalPosition");
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        old.Transfer(writer);
        writer.CompleteWriting();

        Vector3f read(-1.0f, -1.0f, 9.0f);
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "m_LocalPosition");
        CHECK_EQUAL(5.0f, read.x);
        CHECK_EQUAL(2.5f, read.y);
        CHECK_EQUAL(9.0f, read.z);

        TypeTree current;
        GenerateTypeTreeTransfer currentGenerator(current);
        Vector3f vector(0, 0, 0);
        currentGenerator.Transfer(vector, "m_LocalPosition");
        CHECK_EQUAL("Vector3f", current.Root().Type());
        CHECK((current.Root().GetNode().m_MetaFlag & 0x200000) != 0);
        CHECK_EQUAL(3u, size_t(GetTypeChildrenCount(current.Root())));
        for (TypeTreeIterator child = current.Root().Children(); !child.IsNull(); child = child.Next())
            CHECK(core::string(child.Type()) == "float" && child.GetNode().m_ByteSize == 4 &&
                  child.GetNode().m_MetaFlag == 0);
    }

    TEST(ColorRGBA32_KeepsItsChannelBytesInAByteSwappedFile)
    {
        const ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
        ColorRGBA32 written = color;
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(written, "m_Color");
        dynamic_array<uint8_t> native(kMemTest);
        StreamedBinaryWrite<false> nativeWriter(native);
        written.Transfer(nativeWriter);
        nativeWriter.CompleteWriting();
        dynamic_array<uint8_t> swapped(kMemTest);
        StreamedBinaryWrite<true> swappedWriter(swapped);
        written.Transfer(swappedWriter);
        swappedWriter.CompleteWriting();
        CHECK(native.size() == 4 && swapped.size() == 4 && memcmp(native.data(), swapped.data(), 4) == 0);

        const bool swaps[] = {false, true};
        for (bool swap : swaps)
        {
            ColorRGBA32 read(0, 0, 0, 0);
            SafeBinaryRead reader(tree, native.data(), native.size(), swap);
            reader.Transfer(read, "m_Color");
            CHECK(read == color);
        }
    }
}

// --- The reader's protocol over generated trees, and what corrupt data do ---
namespace
{
template<bool kSwap, class T>
dynamic_array<uint8_t> WriteStreamed(T& record)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<kSwap> writer(bytes);
    record.Transfer(writer);
    return bytes;
}

template<class T>
void GenerateTree(T& record, TypeTree& tree)
{
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(record, "Base");
}

struct NestedInt
{
    int32_t a = 0;
    static const char* GetTypeString() { return "NestedInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
    }
};

// The stored class: a float and two nested records of one int each.
struct StoredProperties
{
    float m_FloatProperty = 1.5f;
    NestedInt nested1;
    NestedInt nested2;
    static const char* GetTypeString() { return "Properties"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FloatProperty, "m_FloatProperty");
        transfer.Transfer(nested1, "nested1");
        transfer.Transfer(nested2, "nested2");
    }
};

// What a later build asks of a nested record: "a", and maybe "b".
struct AskingNested
{
    int32_t a = 0;
    int32_t b = 5;
    bool askB = false;
    bool readA = false;
    bool readB = true;
    int calls = 0;
    static const char* GetTypeString() { return "NestedInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ++calls;
        transfer.Transfer(a, "a");
        readA = transfer.DidReadLastProperty();
        if (askB)
        {
            transfer.Transfer(b, "b");
            readB = transfer.DidReadLastProperty();
        }
    }
};

// A tree and data of StoredProperties with a = 10 in both nested records.
struct StoredPropertiesFixture
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemTest};
    StoredPropertiesFixture()
    {
        StoredProperties stored;
        stored.nested1.a = 10;
        stored.nested2.a = 10;
        GenerateTree(stored, tree);
        bytes = WriteStreamed<false>(stored);
    }
};

// Fields of every kind, for the altered layouts below.
struct LayoutV1
{
    int32_t count = 0;
    core::string name{kMemTest};
    float ratio = 0;
    std::vector<int32_t> list;
    Vector3f position{0, 0, 0};
    std::vector<core::string> tags;
    static const char* GetTypeString() { return "Layout"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(name, "name");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(list, "list");
        transfer.Transfer(position, "position");
        transfer.Transfer(tags, "tags");
    }
};

LayoutV1 MakeLayoutV1()
{
    LayoutV1 layout;
    layout.count = -70000;
    layout.name = "tolerant";
    layout.ratio = 0.25f;
    layout.list = {3, -4, 5};
    layout.position = Vector3f(1, 2, 3);
    layout.tags = {"a", "bb", "", "dddd"};
    return layout;
}

// The same fields read in reverse order, "ratio" renamed to "scale", a new
// field "added", "count" widened to 64 bits and "name" gone.
struct LayoutV2
{
    int64_t count = 0;
    float scale = 0;
    std::vector<int32_t> list;
    Vector3f position{0, 0, 0};
    std::vector<core::string> tags;
    int32_t added = 55;
    bool addedWasRead = true;
    static const char* GetTypeString() { return "Layout"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(added, "added");
        addedWasRead = transfer.DidReadLastProperty();
        transfer.Transfer(tags, "tags");
        transfer.Transfer(position, "position");
        transfer.Transfer(list, "list");
        transfer.Transfer(scale, "scale");
        transfer.Transfer(count, "count");
    }
};

// Stores the stored int plus one as an SInt16.
bool IntPlusOneAsSInt16(void* data, SafeBinaryRead& reader)
{
    int32_t stored = 0;
    reader.ReadCurrentValue(&stored, sizeof(stored));
    *static_cast<int16_t*>(data) = static_cast<int16_t>(stored + 1);
    return true;
}
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST_FIXTURE(StoredPropertiesFixture, DidReadLastProperty_FollowsEachFieldAsItIsFoundOrMissing)
    {
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        CHECK_EQUAL(1, reader.BeginTransfer("Base", "Properties", nullptr));

        float value = 0;
        reader.Transfer(value, "m_FloatProperty");
        CHECK(reader.DidReadLastProperty());
        CHECK_EQUAL(1.5f, value);

        int32_t missing = 5;
        reader.Transfer(missing, "m_FloatPropertyMissing");
        CHECK(!reader.DidReadLastProperty());
        CHECK_EQUAL(5, missing);

        AskingNested nested1;
        reader.Transfer(nested1, "nested1");
        CHECK(nested1.readA);
        CHECK_EQUAL(10, nested1.a);
        CHECK(reader.DidReadLastProperty());

        AskingNested nested2;
        nested2.askB = true;
        reader.Transfer(nested2, "nested2");
        CHECK_EQUAL(10, nested2.a);
        CHECK(!nested2.readB);
        CHECK_EQUAL(5, nested2.b);
        // The record's own end comes last: it was found.
        CHECK(reader.DidReadLastProperty());

        const char* const absent[] = {"nested3", "nested4"};
        for (const char* name : absent)
        {
            AskingNested record;
            reader.Transfer(record, name);
            CHECK_EQUAL(0, record.calls);
            CHECK(!reader.DidReadLastProperty());
            CHECK_EQUAL(0, reader.BeginTransfer(name, "NestedInt", nullptr));
        }
        reader.EndTransfer();
        CHECK(!reader.HasError());
    }

    TEST(BeginTransfer_AnswersByStoredShapeAndType)
    {
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        struct Case
        {
            const char* name;
            const char* type;
            int result;
            bool converter;
        };
        const Case cases[] = {
            {"count", "int", 2, false},         {"count", "float", -1, true}, {"count", "Vector3f", -1, false},
            {"position", "Vector3f", 2, false}, {"name", "string", 1, false}, {"missing", "int", 0, false},
            {"ratio", "double", -1, true},      {"ratio", "int", -1, false},  {"tags", "vector", 1, false},
        };
        for (const Case& c : cases)
        {
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.BeginTransfer("Base", "Layout", nullptr);
            SafeBinaryReadConverter converter = nullptr;
            const int result = reader.BeginTransfer(c.name, c.type, &converter);
            CHECK_MSG(c.result == result, c.name);
            CHECK_MSG((converter != nullptr) == c.converter, c.type);
            if (result != 0)
                reader.EndTransfer();
            reader.EndTransfer();
        }

        // Elements: fixed-size ones are read under one level, strings one by
        // one.
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.BeginTransfer("Base", "Layout", nullptr);
        const char* const arrays[][2] = {{"list", "int"}, {"tags", "string"}};
        const int expectedElementResult[] = {2, 1};
        const int32_t expectedCount[] = {3, 4};
        for (int i = 0; i < 2; ++i)
        {
            CHECK_EQUAL(1, reader.BeginTransfer(arrays[i][0], "vector", nullptr, true));
            int32_t count = -1;
            CHECK(reader.BeginArrayTransfer("Array", "Array", count));
            CHECK_EQUAL(expectedCount[i], count);
            CHECK_EQUAL(expectedElementResult[i], reader.BeginTransfer("data", arrays[i][1], nullptr));
            reader.EndTransfer();
            reader.EndArrayTransfer();
            reader.EndTransfer();
        }
        reader.EndTransfer();
    }

    TEST(AlteredLayout_ReordersRenamesWidensAndKeepsNewFields)
    {
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        RegisterAllowNameConversion("Layout", "ratio", "scale");
        const bool swaps[] = {false, true};
        for (bool swap : swaps)
        {
            const dynamic_array<uint8_t> bytes = swap ? WriteStreamed<true>(stored) : WriteStreamed<false>(stored);
            LayoutV2 read;
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(), swap);
            reader.Transfer(read, "Base");
            CHECK(!reader.HasError());
            CHECK_EQUAL(-70000, read.count);
            CHECK_EQUAL(0.25f, read.scale);
            CHECK(read.list == stored.list);
            CHECK(read.position == stored.position);
            CHECK(read.tags == stored.tags);
            CHECK_EQUAL(55, read.added);
            CHECK(!read.addedWasRead);
        }
        UnregisterAllowNameConversion("Layout", "ratio", "scale");

        // Without the rename the field keeps its value.
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        LayoutV2 read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        CHECK_EQUAL(0.0f, read.scale);
        CHECK(read.tags == stored.tags);
    }

    TEST(OwnRenameTable_IsConsultedAndInheritedByANestedReader)
    {
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        AllowNameConversions* own = CreateAllowNameConversions();
        char oldName[] = "ratio";
        RegisterAllowNameConversion(*own, "Layout", oldName, "scale");
        RegisterAllowNameConversion(*own, "Layout", "ratio", "scale");
        // The table copied the name: changing the caller's text changes nothing.
        oldName[0] = 'x';
        CHECK_EQUAL(1u, GetAllowNameConversions(own, "Layout", "scale")->size());

        SafeBinaryRead outer(tree, bytes.data(), bytes.size());
        outer.SetAllowNameConversions(own);
        LayoutV2 read;
        outer.Transfer(read, "Base");
        CHECK_EQUAL(0.25f, read.scale);

        // A nested reader over the root reads the same object.
        SafeBinaryRead again(tree, bytes.data(), bytes.size());
        again.SetAllowNameConversions(own);
        CHECK_EQUAL(1, again.BeginTransfer("Base", "Layout", nullptr));
        SafeBinaryRead nested;
        nested.Init(again);
        LayoutV2 nestedRead;
        nested.Transfer(nestedRead, "Base");
        CHECK_EQUAL(0.25f, nestedRead.scale);
        CHECK(nestedRead.tags == stored.tags);
        again.EndTransfer();
        DestroyAllowNameConversions(own);

        CHECK(GetAllowNameConversions(nullptr, "Layout", "scale") == nullptr);
        CHECK(GetAllowNameConversions(GetGlobalAllowNameConversions(), "Layout", "never") == nullptr);
    }

    TEST(RootWithAnotherName_IsLoggedAndReadAllTheSame)
    {
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "name != m_OldBaseType.Name()");
        LayoutV1 read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Other");
        CHECK_EQUAL(-70000, read.count);
        CHECK(read.tags == stored.tags);
    }

    TEST(ByteSwapFlag_ReadsBigEndianValues)
    {
        NestedInt record;
        TypeTree tree;
        GenerateTree(record, tree);
        const uint8_t bigEndianTen[] = {0x00, 0x00, 0x00, 0x0A};
        const struct
        {
            bool swap;
            int32_t expected;
        } cases[] = {{true, 10}, {false, 0x0A000000}};
        for (const auto& c : cases)
        {
            NestedInt read;
            SafeBinaryRead reader(tree, bigEndianTen, sizeof(bigEndianTen), c.swap);
            reader.Transfer(read, "Base");
            CHECK_EQUAL(c.expected, read.a);
        }
    }

    TEST(Converters_ReceiveTheReaderAtTheStoredField)
    {
        // A converter registered for a pair is handed the stored field: a
        // stored "int" asked for as "SInt16" with a converter of ours.
        const int32_t stored = 1234;
        SafeBinaryRead::RegisterConverter("int", "SInt16", IntPlusOneAsSInt16);
        CHECK_EQUAL(1235, ReadStoredAs<int16_t>("int", &stored, sizeof(stored), -1));
        InitializeStdConverters();
        CHECK_EQUAL(1234, ReadStoredAs<int16_t>("int", &stored, sizeof(stored), -1));
    }
}

// --- Corrupt stored data ---
namespace
{
// Data of LayoutV1 with one 32-bit word replaced, read back as LayoutV1
// whose fields start at recognisable values.
struct CorruptLayoutCase
{
    const char* name;
    size_t offset; // of the replaced word
    int32_t word;
};

// Where LayoutV1's counts lie in its streamed form: count (4), name
// length (4) + 8 characters, ratio (4), list count...
const size_t kNameLengthOffset = 4;
const size_t kListCountOffset = 4 + 4 + 8 + 4;
const size_t kTagsCountOffset = kListCountOffset + 4 + 3 * 4 + 3 * 4;
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST(CorruptCounts_AreBoundedByTheBytesLeftAndStopTheRead)
    {
        const CorruptLayoutCase cases[] = {
            {"HugeStringLength", kNameLengthOffset, 0x7FFFFFF0},
            {"NegativeStringLength", kNameLengthOffset, -2},
            {"HugeFixedElementCount", kListCountOffset, 0x40000000},
            {"HugeStringElementCount", kTagsCountOffset, 0x10000000},
        };
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        for (const CorruptLayoutCase& c : cases)
        {
            dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
            memcpy(bytes.data() + c.offset, &c.word, sizeof(c.word));
            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                "Serialized data is corrupt: a count is larger than the bytes left in the stream");
            // Reading in another order makes the reader step over the
            // corrupt field as well as read it.
            LayoutV2 skipping;
            SafeBinaryRead skipper(tree, bytes.data(), bytes.size());
            skipper.Transfer(skipping, "Base");
            CHECK_MSG(skipper.HasError(), c.name);
            CHECK_MSG(skipping.tags.size() <= stored.tags.size(), c.name);

            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                "Serialized data is corrupt: a count is larger than the bytes left in the stream");
            LayoutV1 read;
            read.list = {7};
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.Transfer(read, "Base");
            CHECK_MSG(reader.HasError(), c.name);
            // Nothing was allocated for the corrupt count.
            CHECK_MSG(read.name.length() <= stored.name.length(), c.name);
            CHECK_MSG(read.list.size() <= stored.list.size(), c.name);
            CHECK_MSG(read.tags.size() <= stored.tags.size(), c.name);
        }
    }

    TEST(StoredTreeThatDoesNotFitTheData_FailsCleanly)
    {
        struct Case
        {
            const char* name;
            const char* field;
            int32_t byteSize;
            const char* message;
        };
        const Case cases[] = {
            {"NegativeSize", "count", -7, "Serialized data is corrupt: a stored field has a negative size"},
            {"SizeBeyondTheData", "count", 0x7FFFFF00, "Serialized data is corrupt: read past the end of the stream"},
            {"FixedRecordBeyondTheData", "position", 0x40000000,
             "Serialized data is corrupt: read past the end of the stream"},
        };
        LayoutV1 stored = MakeLayoutV1();
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        for (const Case& c : cases)
        {
            TypeTree tree;
            GenerateTree(stored, tree);
            const TypeTreeIterator field = tree.Root().FindChild(c.field);
            CHECK(!field.IsNull());
            tree.GetNodeMutable(field).m_ByteSize = c.byteSize;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, c.message);
            // "tags" lies after the broken node: stepping over it fails.
            LayoutV1 read;
            read.tags = {"kept"};
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.Transfer(read, "Base");
            CHECK_MSG(reader.HasError(), c.name);
            CHECK_MSG(read.tags.size() == 1 && read.tags[0] == "kept", c.name);
        }
    }

    TEST(ReadsOutsideTheObjectsRange_YieldZerosAndAreLoggedOnce)
    {
        // An object in the middle of a larger buffer: its range ends before
        // the next object's bytes, which the reader never touches.
        LayoutV1 stored = MakeLayoutV1();
        TypeTree tree;
        GenerateTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        dynamic_array<uint8_t> source(kMemTest);
        source.resize_initialized(16, 0xAB);
        source.insert(source.end(), bytes.begin(), bytes.begin() + kListCountOffset);
        source.resize_initialized(source.size() + 64, 0x01);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Serialized data is corrupt: read past the end of the stream");
        MemoryCacheReader memory(source, 32);
        SafeBinaryRead reader;
        reader.Init(tree.Root(), 16, kListCountOffset, kTransferNone).InitRead(memory, 16, kListCountOffset);
        LayoutV1 read;
        read.list = {7};
        reader.Transfer(read, "Base");
        CHECK(reader.HasError());
        CHECK_EQUAL(-70000, read.count);
        CHECK_EQUAL("tolerant", read.name);
        CHECK_EQUAL(0.25f, read.ratio);
        CHECK(read.list.size() == 1 && read.list[0] == 7);
    }
}

// --- Round trips of the engine's value types ---
namespace
{
// Puts a value's fields at the root, so that types without a type name of
// their own (curves, sorted containers) are stored the same way.
template<class T>
struct RootHolder
{
    T value;
    static const char* GetTypeString() { return "RootHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// The value's streamed form, read back through the tolerant reader under
// its own generated tree and through the streamed reader, in both byte
// orders: both reads write the same bytes again.
template<class T>
void CheckRoundTrip(const char* name, const T& value)
{
    RootHolder<T> original{value};
    TypeTree tree;
    GenerateTree(original, tree);
    const dynamic_array<uint8_t> expected = WriteStreamed<false>(original);
    const bool swaps[] = {false, true};
    for (bool swap : swaps)
    {
        const dynamic_array<uint8_t> bytes = swap ? WriteStreamed<true>(original) : WriteStreamed<false>(original);
        RootHolder<T> tolerant{T()};
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), swap);
        reader.Transfer(tolerant, "Base");
        CHECK_MSG(!reader.HasError(), name);
        const dynamic_array<uint8_t> again = WriteStreamed<false>(tolerant);
        CHECK_MSG(again.size() == expected.size() && memcmp(again.data(), expected.data(), expected.size()) == 0, name);

        RootHolder<T> streamed{T()};
        if (swap)
        {
            StreamedBinaryRead<true> streamedReader(bytes.data(), bytes.size());
            streamed.Transfer(streamedReader);
        }
        else
        {
            StreamedBinaryRead<false> streamedReader(bytes.data(), bytes.size());
            streamed.Transfer(streamedReader);
        }
        const dynamic_array<uint8_t> streamedAgain = WriteStreamed<false>(streamed);
        CHECK_MSG(streamedAgain.size() == again.size() && memcmp(streamedAgain.data(), again.data(), again.size()) == 0,
                  name);
    }
}
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST(ValueTypes_ReadUnderTheirOwnTreeAsTheStreamedReaderReadsThem)
    {
        using namespace RoundTripSamples;
        CheckRoundTrip("Vector2f", MakeVector2());
        CheckRoundTrip("Vector3f", MakeVector3());
        CheckRoundTrip("Vector4f", MakeVector4());
        CheckRoundTrip("Quaternionf", MakeQuaternion());
        CheckRoundTrip("Matrix4x4f", MakeMatrix());
        CheckRoundTrip("ColorRGBAf", MakeColor());
        CheckRoundTrip("ColorRGBA32", MakeColor32());
        CheckRoundTrip("Rectf", MakeRect());
        CheckRoundTrip("Gradient", MakeGradient());
        CheckRoundTrip("AnimationCurve", MakeCurve());
        CheckRoundTrip("SphericalHarmonicsL2", MakeSphericalHarmonics());
        CheckRoundTrip("AABB", MakeAABB());
        CheckRoundTrip("Polygon2D", MakePolygon());
        CheckRoundTrip("ConstantString", MakeConstantString());
        CheckRoundTrip("fixed_bitset", MakeBitset());
        CheckRoundTrip("vector_map", MakeVectorMap());
        CheckRoundTrip("vector_set", MakeVectorSet());
        CheckRoundTrip("Hash128", MakeHash());
        CheckRoundTrip("Layout", MakeLayoutV1());
    }

    // Stored fields of one basic type read as another through the
    // converters, in both byte orders; the reader's own typed paths, not
    // only the converter functions.
    TEST(TypedFields_ConvertFromTheStoredTypeInBothByteOrders)
    {
        const int32_t storedInt = -2;
        const uint16_t storedUInt16 = 0xFFFF;
        const uint8_t storedUInt8 = 200;
        const float storedFloat = 0.1f;
        CHECK_EQUAL(-56, ReadStoredAs<int8_t>("UInt8", &storedUInt8, 1, 0));
        CHECK_EQUAL(-2, ReadStoredAs<int64_t>("int", &storedInt, 4, 0));
        CHECK_EQUAL(0xFFFFFFFEu, ReadStoredAs<uint32_t>("int", &storedInt, 4, 0));
        CHECK(ReadStoredAs<bool>("int", &storedInt, 4, false));
        CHECK_EQUAL(static_cast<double>(0.1f), ReadStoredAs<double>("float", &storedFloat, 4, 0));
        CHECK_EQUAL(-2.0f, ReadStoredAs<float>("int", &storedInt, 4, 0));
        CHECK_EQUAL(65535, ReadStoredAs<int32_t>("UInt16", &storedUInt16, 2, 0));
        // No converter: the value stays.
        CHECK_EQUAL(7, ReadStoredAs<int32_t>("float", &storedFloat, 4, 7));
        CHECK_EQUAL(7, ReadStoredAs<int32_t>("SInt64", &storedInt, 4, 7));

        // A stored "UInt16" type ID of all bits is no type; the reader's
        // own "Type*" field reads 32-bit IDs.
        const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(150);
        CHECK(ReadStoredAs<const Kavex::Type*>("UInt16", &storedUInt16, 2, type) == nullptr);
        const int32_t minusOne = -1;
        CHECK(ReadStoredAs<const Kavex::Type*>("Type*", &minusOne, 4, type) == nullptr);
        const int32_t preloadData = 150;
        CHECK(ReadStoredAs<const Kavex::Type*>("Type*", &preloadData, 4, nullptr) == type);
    }
}

namespace
{
// A texture-like record whose pixels lie in a side file.
struct StreamedPixels
{
    int32_t width = 0;
    StreamingInfo info;
    static const char* GetTypeString() { return "StreamedPixels"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.TransferResourceImage(kStreamingResourceImage, "m_StreamData", info, nullptr, 0, 0, nullptr);
    }
};
} // namespace

UNIT_TEST_SUITE(TolerantReading)
{
    TEST(ResourceImage_ReadsTheDescriptionOnlyAndKeepsWhatIsAbsent)
    {
        StreamedPixels stored;
        stored.width = 64;
        stored.info.offset = 4096;
        stored.info.size = 1024;
        stored.info.path = "archive:/cab/cab.resS";
        TypeTree tree;
        GenerateTree(stored, tree);
        const dynamic_array<uint8_t> bytes = WriteStreamed<false>(stored);
        StreamedPixels read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        CHECK(read.info == stored.info);
        CHECK_EQUAL(64, read.width);

        // A tree without the side-file reference leaves it as it was.
        NestedInt other;
        TypeTree otherTree;
        GenerateTree(other, otherTree);
        const dynamic_array<uint8_t> otherBytes = WriteStreamed<false>(other);
        StreamedPixels kept;
        kept.info.offset = 9;
        SafeBinaryRead otherReader(otherTree, otherBytes.data(), otherBytes.size());
        otherReader.Transfer(kept, "Base");
        CHECK_EQUAL(9u, kept.info.offset);
    }
}

UNIT_TEST_SUITE(TolerantReading)
{
    TEST(GlobalRenames_AreStoredOnceAndReachDerivedClasses)
    {
        RegisterAllowNameConversion("RenameOnce", "m_Old", "m_New");
        const std::string sameText("m_Old");
        RegisterAllowNameConversion("RenameOnce", sameText.c_str(), "m_New");
        const AllowNameConversions::OldNames* names =
            GetAllowNameConversions(GetGlobalAllowNameConversions(), std::string("RenameOnce").c_str(), "m_New");
        CHECK(names != nullptr && names->size() == 1);
        UnregisterAllowNameConversion("RenameOnce", "m_Old", "m_New");

        RegisterAllowNameConversionInDerivedTypes("ObjectTestBase", "m_OldValue", "m_Value");
        CHECK(AllowNameConversion("ObjectTestBase", "m_OldValue", "m_Value"));
        CHECK(AllowNameConversion("ObjectTestDerived", "m_OldValue", "m_Value"));
        CHECK(!AllowNameConversion("ObjectTestSibling", "m_OldValue", "m_Value"));
        UnregisterAllowNameConversion("ObjectTestBase", "m_OldValue", "m_Value");
        UnregisterAllowNameConversion("ObjectTestDerived", "m_OldValue", "m_Value");
        // A class name nobody registered adds nothing.
        RegisterAllowNameConversionInDerivedTypes("NoSuchClass", "m_OldValue", "m_Value");
        CHECK(!AllowNameConversion("NoSuchClass", "m_OldValue", "m_Value"));
    }
}
