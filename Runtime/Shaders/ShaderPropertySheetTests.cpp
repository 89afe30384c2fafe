#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
Trexel::FastPropertyName SheetPropertyName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

// A sheet with a property of every type, an array among them.
void FillEveryType(ShaderPropertySheet& sheet)
{
    sheet.SetFloat(SheetPropertyName("_SerialFloat"), 1.5f, ShaderPropertySheet::kSetGamma);
    const Vector4f vectors[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
    sheet.SetArrayProperty(SheetPropertyName("_SerialVectors"), ShaderPropertySheet::kVector, vectors, 3);
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    sheet.SetMatrix(SheetPropertyName("_SerialMatrix"), matrix);
    sheet.SetTexture(SheetPropertyName("_SerialTexture"), TextureID(77), kTexDim2D);
    sheet.SetComputeBuffer(SheetPropertyName("_SerialBuffer"), 88u);
    sheet.SetFloat(SheetPropertyName("_SerialAnother"), 2.5f);
}

std::vector<uint8_t> Serialize(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> bytes(sheet.GetSerializeSize(), 0xCD);
    sheet.SerializeTo(bytes.data());
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(ShaderPropertySheet)
{
    // Properties added in any order of types and names are found by type
    // and name, each with its own value, and the ranges follow the types.
    TEST(PropertiesAddedInAnyOrder_AreFoundByTypeAndName)
    {
        ShaderPropertySheet sheet;
        const char* const names[] = {"_SheetC", "_SheetA", "_SheetB", "_SheetD"};
        for (int i = 3; i >= 0; --i)
        {
            sheet.SetVector(SheetPropertyName(names[i]), Vector4f(float(i), 0, 0, 1));
            sheet.SetFloat(SheetPropertyName(names[i]), float(10 + i));
            sheet.SetComputeBuffer(SheetPropertyName(names[i]), 20u + i);
        }
        sheet.SetFloat(SheetPropertyName("_SheetA"), 42.0f); // rewrites, adds nothing
        CHECK_EQUAL(12, sheet.GetPropertyCount());
        CHECK_EQUAL(0, sheet.GetTypeBegin(ShaderPropertySheet::kFloat));
        CHECK_EQUAL(4, sheet.GetTypeBegin(ShaderPropertySheet::kVector));
        CHECK_EQUAL(8, sheet.GetTypeEnd(ShaderPropertySheet::kMatrix));
        CHECK_EQUAL(12, sheet.GetTypeEnd(ShaderPropertySheet::kComputeBuffer));
        for (int i = 0; i < 4; ++i)
        {
            const Trexel::FastPropertyName name = SheetPropertyName(names[i]);
            const int f = sheet.FindProperty(name, ShaderPropertySheet::kFloat);
            const int v = sheet.FindProperty(name, ShaderPropertySheet::kVector);
            const int b = sheet.FindProperty(name, ShaderPropertySheet::kComputeBuffer);
            CHECK(f >= 0 && v >= 0 && b >= 0);
            CHECK_EQUAL(i == 1 ? 42.0f : float(10 + i), *static_cast<const float*>(sheet.GetValuePtr(f)));
            CHECK_EQUAL(float(i), static_cast<const Vector4f*>(sheet.GetValuePtr(v))->x);
            CHECK_EQUAL(20u + i, *static_cast<const uint32_t*>(sheet.GetValuePtr(b)));
            CHECK_EQUAL(-1, sheet.FindProperty(name, ShaderPropertySheet::kMatrix));
        }
    }

    // count, existing size, what is copied and the warning (if any).
    PARAMETRIC_TEST_SOURCE(SetArrayProperty_CapsTheCount, (int, int, int, const char*))
    {
        testCase.WithName("new").WithValues(3, 0, 3, "");
        testCase.WithName("zero").WithValues(0, 0, 0, "");
        testCase.WithName("over the limit")
            .WithValues(1500, 0, 1023, "exceeds maximum allowed array size (1500). Cap to (1023).");
        testCase.WithName("within an existing one").WithValues(2, 4, 2, "");
        testCase.WithName("over an existing one")
            .WithValues(6, 4, 4, "exceeds previous array size (6 vs 4). Cap to previous size.");
    }
    PARAMETRIC_TEST(SetArrayProperty_CapsTheCount, (int count, int existing, int stored, const char* warning))
    {
        if (warning[0] != '\0')
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, warning);
        ShaderPropertySheet sheet;
        const Trexel::FastPropertyName name = SheetPropertyName("_SheetArray");
        std::vector<float> values(1500, 5.0f);
        if (existing > 0)
            sheet.SetArrayProperty(name, ShaderPropertySheet::kFloat, nullptr, existing);
        const int property = sheet.SetArrayProperty(name, ShaderPropertySheet::kFloat, values.data(), count);
        if (count == 0)
        {
            CHECK_EQUAL(-1, property);
            CHECK_EQUAL(0, sheet.GetPropertyCount());
            return;
        }
        CHECK_EQUAL(sheet.FindProperty(name, ShaderPropertySheet::kFloat), property);
        const int size = ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(property));
        CHECK_EQUAL(existing > 0 ? existing : stored, size);
        const float* stored0 = static_cast<const float*>(sheet.GetValuePtr(property));
        for (int i = 0; i < size; ++i)
            CHECK_EQUAL(i < stored ? 5.0f : 0.0f, stored0[i]);
    }

    // What SerializeTo writes reads back as the same sheet: every property
    // is found with its value, gamma mark and array size, and serializes to
    // the same bytes again.
    TEST(SerializedSheet_ReadsBackAsTheSameSheet)
    {
        ShaderPropertySheet sheet;
        FillEveryType(sheet);
        const std::vector<uint8_t> bytes = Serialize(sheet);
        CHECK_EQUAL(0u, bytes.size() % 4);

        ShaderPropertySheet copy(kMemTempAlloc);
        copy.SetFloat(SheetPropertyName("_SerialStale"), 3.0f); // replaced, not kept
        CHECK(copy.SerializeFromExternal(bytes.data(), bytes.size()));
        CHECK_EQUAL(sheet.GetPropertyCount(), copy.GetPropertyCount());
        CHECK_EQUAL(-1, copy.FindProperty(SheetPropertyName("_SerialStale"), ShaderPropertySheet::kFloat));
        for (int property = 0; property < sheet.GetPropertyCount(); ++property)
        {
            CHECK_EQUAL(sheet.GetName(property).index, copy.GetName(property).index);
            CHECK_EQUAL(sheet.GetDescriptor(property), copy.GetDescriptor(property));
        }
        const int vectors = copy.FindProperty(SheetPropertyName("_SerialVectors"), ShaderPropertySheet::kVector);
        CHECK(vectors >= 0);
        if (vectors >= 0)
        {
            CHECK_EQUAL(3, ShaderPropertySheet::GetArraySize(copy.GetDescriptor(vectors)));
            CHECK_EQUAL(0, memcmp(copy.GetValuePtr(vectors),
                                  sheet.GetValuePtr(sheet.FindProperty(SheetPropertyName("_SerialVectors"),
                                                                       ShaderPropertySheet::kVector)),
                                  3 * sizeof(Vector4f)));
        }
        CHECK(Serialize(copy) == bytes);
    }

    TEST(EmptySheet_SerializesToAHeaderThatReadsBackEmpty)
    {
        ShaderPropertySheet sheet;
        const std::vector<uint8_t> bytes = Serialize(sheet);
        ShaderPropertySheet copy;
        CHECK(copy.SerializeFromExternal(bytes.data(), bytes.size()));
        CHECK_EQUAL(0, copy.GetPropertyCount());
    }

    // Bytes that are no sheet's serialized form are refused, leaving the
    // sheet empty, never reading past them.
    TEST(DamagedSerializedForms_AreRefusedAndLeaveTheSheetEmpty)
    {
        ShaderPropertySheet sheet;
        FillEveryType(sheet);
        const std::vector<uint8_t> good = Serialize(sheet);
        const size_t kRangeStartWord = 1, kValueSizeWord = 7, kFirstDescriptorWord = 8 + 6;
        struct Damage
        {
            const char* what;
            size_t word; // the word to overwrite, or SIZE_MAX for none
            uint32_t value;
            size_t truncateBy;
        };
        const Damage damages[] = {
            {"truncated header", SIZE_MAX, 0, good.size() - 8},
            {"truncated values", SIZE_MAX, 0, 4},
            {"first range not at 0", kRangeStartWord, 1, 0},
            {"ranges out of order", kRangeStartWord + 2, 6, 0},
            {"count beyond the ranges", 0, 7, 0},
            {"value buffer larger than the bytes", kValueSizeWord, 0x10000, 0},
            {"descriptor past the values", kFirstDescriptorWord, 0xFFFFFu | (1u << 20), 0},
            {"descriptor with no elements", kFirstDescriptorWord, 0, 0},
        };
        for (const Damage& damage : damages)
        {
            std::vector<uint8_t> bytes = good;
            if (damage.word != SIZE_MAX)
                memcpy(bytes.data() + 4 * damage.word, &damage.value, 4);
            bytes.resize(bytes.size() - damage.truncateBy);
            ShaderPropertySheet copy;
            copy.SetFloat(SheetPropertyName("_SerialStale"), 3.0f);
            CHECK_MSG(!copy.SerializeFromExternal(bytes.data(), bytes.size()), damage.what);
            CHECK_EQUAL(0, copy.GetPropertyCount());
        }
    }

    // A copy counts its own references; the last release of a sheet made
    // with KAVEX_NEW frees it (the leak checker and the address sanitizer
    // see a miss).
    TEST(References_AreTheSheetsOwnAndTheLastReleaseFreesIt)
    {
        ShaderPropertySheet* sheet = KAVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        FillEveryType(*sheet);
        sheet->AddRef();
        CHECK_EQUAL(2, sheet->GetRefCount());
        ShaderPropertySheet copy(*sheet);
        CHECK_EQUAL(1, copy.GetRefCount());
        CHECK_EQUAL(sheet->GetPropertyCount(), copy.GetPropertyCount());
        sheet->Release();
        CHECK_EQUAL(1, sheet->GetRefCount());
        sheet->Release();
    }
}

