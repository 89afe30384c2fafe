#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
Trexel::FastPropertyName SheetPropertyName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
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
}
