#include <cstring>
#include <string>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RoundTripTestSamples.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
// Every stored form a file can carry, in both byte orders.
const int kTypeTreeRoundTripVersions[] = {2, 3, 6, 9, 10, 11, 12, 17};

bool SameTypeTreeRoundTripNode(const TypeTree& a, const TypeTree& b, size_t i, bool withIndexAndMetaFlags)
{
    const TypeTreeIterator x(&a, i), y(&b, i);
    const TypeTreeNode& n = x.GetNode();
    const TypeTreeNode& m = y.GetNode();
    const char* xn = x.Name() != nullptr ? x.Name() : "";
    const char* yn = y.Name() != nullptr ? y.Name() : "";
    const char* xt = x.Type() != nullptr ? x.Type() : "";
    const char* yt = y.Type() != nullptr ? y.Type() : "";
    return strcmp(xn, yn) == 0 && strcmp(xt, yt) == 0 && n.m_Level == m.m_Level && n.m_ByteSize == m.m_ByteSize &&
           n.m_TypeFlags == m.m_TypeFlags && n.m_Version == m.m_Version &&
           (!withIndexAndMetaFlags || (n.m_Index == m.m_Index && n.m_MetaFlag == m.m_MetaFlag));
}

// Writes the tree in the form of each version and byte order and reads it
// back: the same nodes (version 3 stores no index or meta flags).
void CheckTypeTreeStoredForms(const TypeTree& tree, const char* what)
{
    for (int version : kTypeTreeRoundTripVersions)
        for (bool swap : {false, true})
        {
            dynamic_array<unsigned char> bytes(kMemTest);
            if (version == 10 || version >= 12)
                WriteTypeTree(tree, bytes, swap);
            else
                WriteTypeTreeNodeByNode(tree, bytes, version, swap);
            TypeTree read(kMemTypeTree);
            const unsigned char* cursor = bytes.data();
            const bool ok = ReadTypeTree(read, cursor, bytes.data() + bytes.size(), version, swap);
            bool same = ok && cursor == bytes.data() + bytes.size() && read.GetNodeCount() == tree.GetNodeCount();
            for (size_t i = 0; same && i < tree.GetNodeCount(); ++i)
                same = SameTypeTreeRoundTripNode(tree, read, i, version != 3);
            CHECK_MSG(same,
                      (std::string(what) + " version " + std::to_string(version) + (swap ? " swapped" : "")).c_str());
        }
}

template<bool kSwap, class T>
dynamic_array<uint8_t> WriteTypeTreeRoundTripValue(T& value)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<kSwap> writer(bytes);
    writer.Transfer(value, "Base");
    return bytes;
}

// The generated tree describes the streamed bytes exactly: a fixed-size
// tree with no alignment inside (padding is not counted in sizes) has the
// byte count as its size, and reading the bytes field by field
// through the tree and writing again gives the same bytes, in both orders.
template<class T>
void CheckTypeTreeValueRoundTrip(T value, const char* what)
{
    TypeTree tree;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(value, "Base");
    CheckTypeTreeStoredForms(tree, what);

    const dynamic_array<uint8_t> native = WriteTypeTreeRoundTripValue<false>(value);
    const dynamic_array<uint8_t> swapped = WriteTypeTreeRoundTripValue<true>(value);
    const int32_t byteSize = tree.Root().GetNode().m_ByteSize;
    if (byteSize != -1 && (tree.Root().GetNode().m_MetaFlag & kMetaChildAligns) == 0)
        CHECK_MSG(static_cast<size_t>(byteSize) == native.size(), what);

    T fromNative{}, fromSwapped{};
    SafeBinaryRead nativeReader(tree, native.data(), native.size(), false);
    nativeReader.Transfer(fromNative, "Base");
    SafeBinaryRead swappedReader(tree, swapped.data(), swapped.size(), true);
    swappedReader.Transfer(fromSwapped, "Base");
    CHECK_MSG(!nativeReader.HasError() && !swappedReader.HasError(), what);
    const dynamic_array<uint8_t> again = WriteTypeTreeRoundTripValue<false>(fromNative);
    const dynamic_array<uint8_t> againSwapped = WriteTypeTreeRoundTripValue<true>(fromSwapped);
    CHECK_MSG(again.size() == native.size() && memcmp(again.data(), native.data(), native.size()) == 0, what);
    CHECK_MSG(againSwapped.size() == swapped.size() && memcmp(againSwapped.data(), swapped.data(), swapped.size()) == 0,
              what);
}

} // namespace

UNIT_TEST_SUITE(TypeTrees)
{
    TEST(RoundTrip_ValueTypesGenerateTreesThatDescribeTheirStreamedBytes)
    {
        using namespace RoundTripSamples;
        CheckTypeTreeValueRoundTrip(MakeVector2(), "Vector2f");
        CheckTypeTreeValueRoundTrip(MakeVector3(), "Vector3f");
        CheckTypeTreeValueRoundTrip(MakeVector4(), "Vector4f");
        CheckTypeTreeValueRoundTrip(MakeQuaternion(), "Quaternionf");
        CheckTypeTreeValueRoundTrip(MakeMatrix(), "Matrix4x4f");
        CheckTypeTreeValueRoundTrip(MakeColor(), "ColorRGBAf");
        CheckTypeTreeValueRoundTrip(MakeColor32(), "ColorRGBA32");
        CheckTypeTreeValueRoundTrip(MakeRect(), "Rectf");
        CheckTypeTreeValueRoundTrip(MakeGradient(), "Gradient");
        CheckTypeTreeValueRoundTrip(MakeCurve(), "AnimationCurve");
        CheckTypeTreeValueRoundTrip(MakeSphericalHarmonics(), "SphericalHarmonicsL2");
        CheckTypeTreeValueRoundTrip(MakeAABB(), "AABB");
        CheckTypeTreeValueRoundTrip(MakePolygon(), "Polygon2D");
        CheckTypeTreeValueRoundTrip(MakeConstantString(), "ConstantString");
        CheckTypeTreeValueRoundTrip(MakeBitset(), "fixed_bitset");
        CheckTypeTreeValueRoundTrip(MakeHash(), "Hash128");
    }

    TEST_FIXTURE(TransformTreeFixture, RoundTrip_ObjectTreesSurviveEveryStoredForm)
    {
        Transform& parent = NewTransform("parent");
        Transform& t = NewTransform("t");
        CHECK(t.SetParent(&parent));
        struct Generated
        {
            Object* object;
            const char* what;
        };
        const Generated objects[] = {{&t.GetGameObject(), "GameObject"}, {&t, "Transform"}};
        for (const Generated& g : objects)
        {
            TypeTree tree;
            GenerateTypeTreeTransfer generator(tree);
            g.object->VirtualRedirectTransfer(generator);
            CHECK_MSG(tree.GetNodeCount() > 1, g.what);
            CheckTypeTreeStoredForms(tree, g.what);
        }
    }
}
