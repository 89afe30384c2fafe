#include <map>
#include <set>
#include <vector>

#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct JSONInnerSample
{
    int x = 0;
    int y = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct JSONOuterSample
{
    JSONInnerSample inner;
    int z = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inner, "inner");
        transfer.Transfer(z, "z");
    }
};

core::string JSONCompact(JSONWrite& writer)
{
    core::string text;
    writer.OutputToString(text);
    return text;
}
} // namespace

UNIT_TEST_SUITE(JSONTransfer)
{
    TEST(NestedClass_WritesObjectsInTransferOrder_AndReadsBack)
    {
        JSONOuterSample sample;
        sample.inner.x = 1;
        sample.inner.y = 2;
        sample.z = 3;
        JSONWrite writer;
        writer.Transfer(sample, "test");
        CHECK_EQUAL("{\"test\":{\"inner\":{\"x\":1,\"y\":2},\"z\":3}}", JSONCompact(writer));
        writer.Unwrap("test");
        CHECK_EQUAL("{\"inner\":{\"x\":1,\"y\":2},\"z\":3}", JSONCompact(writer));

        JSONRead reader("{\"inner\":{\"x\":1,\"y\":2},\"z\":3}");
        JSONOuterSample read;
        read.Transfer(reader);
        CHECK_EQUAL(1, read.inner.x);
        CHECK_EQUAL(2, read.inner.y);
        CHECK_EQUAL(3, read.z);
    }

    TEST(Containers_Compile)
    {
        std::map<int, core::string> map{{1, "one"}, {2, "two"}};
        std::set<int> set{1, 2, 3};
        dynamic_array<int> array(kMemTempAlloc);
        array.push_back(4);
        std::vector<bool> bools{true, false};
        JSONWrite writer;
        writer.Transfer(map, "map");
        writer.Transfer(set, "set");
        writer.Transfer(array, "array");
        writer.Transfer(bools, "bools");
        const core::string text = JSONCompact(writer);
        CHECK_EQUAL("{\"map\":[{\"first\":1,\"second\":\"one\"},{\"first\":2,\"second\":\"two\"}],\"set\":[1,2,3],"
                    "\"array\":[4],\"bools\":[true,false]}",
                    text);
        JSONRead reader(text.c_str());
        std::map<int, core::string> map2;
        std::set<int> set2;
        dynamic_array<int> array2(kMemTempAlloc);
        std::vector<bool> bools2;
        reader.Transfer(map2, "map");
        reader.Transfer(set2, "set");
        reader.Transfer(array2, "array");
        reader.Transfer(bools2, "bools");
        CHECK(map == map2);
        CHECK(set == set2);
        CHECK(bools == bools2);
        CHECK_EQUAL(1u, array2.size());
    }

    TEST(MathValues_Compile)
    {
        Vector2f v2(1, 2);
        Vector3f v3(1, 2, 3);
        Vector4f v4(1, 2, 3, 4);
        Quaternionf q(0, 0, 0, 1);
        Matrix4x4f m = Matrix4x4f::identity;
        ColorRGBAf c(1, 0, 0, 1);
        ColorRGBA32 c32(1, 2, 3, 4);
        Rectf r(1, 2, 3, 4);
        AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        Gradient g;
        AnimationCurveTpl<float> curve;
        JSONWrite writer;
        writer.Transfer(v2, "v2");
        writer.Transfer(v3, "v3");
        writer.Transfer(v4, "v4");
        writer.Transfer(q, "q");
        writer.Transfer(m, "m");
        writer.Transfer(c, "c");
        writer.Transfer(c32, "c32");
        writer.Transfer(r, "r");
        writer.Transfer(box, "box");
        writer.Transfer(g, "g");
        writer.Transfer(curve, "curve");
        const core::string text = JSONCompact(writer);
        JSONRead reader(text.c_str());
        reader.Transfer(v2, "v2");
        reader.Transfer(v3, "v3");
        reader.Transfer(v4, "v4");
        reader.Transfer(q, "q");
        reader.Transfer(m, "m");
        reader.Transfer(c, "c");
        reader.Transfer(c32, "c32");
        reader.Transfer(r, "r");
        reader.Transfer(box, "box");
        reader.Transfer(g, "g");
        reader.Transfer(curve, "curve");
    }
}
