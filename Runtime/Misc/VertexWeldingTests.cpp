#include "Runtime/Misc/VertexWelding.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
const BoneWeights4 kWeldSkinA = {{0.4f, 0.3f, 0.2f, 0.1f}, {3, 1, 2, 0}};
const BoneWeights4 kWeldSkinB = {{0.4f, 0.3f, 0.2f, 0.1f}, {3, 2, 1, 4}};
const BoneWeights4 kWeldSkinC = {{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}};
const BoneWeights4 kWeldSkinD = {{0.4f, 0.2f, 0.3f, 0.1f}, {0, 1, 2, 3}};
const BoneWeights4 kWeldSkinCNear = {{0.4f + 4e-7f, 0.3f - 4e-7f, 0.2f, 0.1f + 4e-7f}, {0, 1, 2, 3}};
const BoneWeights4 kWeldSkinCFar = {{0.4f, 0.3f, 0.2f + 3e-6f, 0.1f}, {0, 1, 2, 3}};
const float kWeldNaN = std::numeric_limits<float>::quiet_NaN();

struct WeldCase
{
    const char* name;
    std::vector<Vector3f> vertices;
    std::vector<BoneWeights4> skins;
    std::vector<uint16_t> indices;
    bool merged;
    std::vector<Vector3f> weldedVertices;
    std::vector<BoneWeights4> weldedSkins;
    std::vector<uint16_t> weldedIndices;
    std::vector<uint16_t> remap;
};

template<class T>
dynamic_array<T> WeldArray(const std::vector<T>& values)
{
    dynamic_array<T> array(kMemTest);
    for (const T& value : values)
        array.push_back(value);
    return array;
}

template<class T>
bool SameWeldBytes(const dynamic_array<T>& array, const std::vector<T>& values)
{
    return array.size() == values.size() &&
           (values.empty() || memcmp(array.data(), values.data(), values.size() * sizeof(T)) == 0);
}

// The welding rule written plainly: each vertex against every unique one
// found before it, newest first.
bool ShadowWeldMatches(const Vector3f& a, const BoneWeights4* skinA, const Vector3f& b, const BoneWeights4* skinB)
{
    if (!(a.x == b.x && a.y == b.y && a.z == b.z))
        return false;
    if (skinA == nullptr)
        return true;
    for (int k = 0; k < 4; ++k)
        if (std::fabs(skinA->weight[k] - skinB->weight[k]) > 1e-6f || skinA->boneIndex[k] != skinB->boneIndex[k])
            return false;
    return true;
}
} // namespace

UNIT_TEST_SUITE(VertexWelding)
{
    TEST(Weld_MergesEqualVerticesAndRemapsTheIndices)
    {
        const Vector3f o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
        const std::vector<WeldCase> cases = {
            {"positions", {o, x, x, o}, {}, {0, 1, 2, 3}, true, {o, x}, {}, {0, 1, 1, 0}, {0, 1, 1, 0}},
            {"bone indices differ",
             {y, x, x, y},
             {kWeldSkinA, kWeldSkinA, kWeldSkinB, kWeldSkinA},
             {0, 1, 2, 3},
             true,
             {y, x, x},
             {kWeldSkinA, kWeldSkinA, kWeldSkinB},
             {0, 1, 2, 0},
             {0, 1, 2, 0}},
            {"weights differ",
             {x, x, x, y},
             {kWeldSkinC, kWeldSkinC, kWeldSkinD, kWeldSkinC},
             {0, 1, 2, 3},
             true,
             {x, x, y},
             {kWeldSkinC, kWeldSkinD, kWeldSkinC},
             {0, 0, 1, 2},
             {0, 0, 1, 2}},
            {"weights within the tolerance",
             {x, x},
             {kWeldSkinC, kWeldSkinCNear},
             {1, 0},
             true,
             {x},
             {kWeldSkinC},
             {0, 0},
             {0, 0}},
            {"weights beyond the tolerance",
             {x, x},
             {kWeldSkinC, kWeldSkinCFar},
             {1, 0},
             false,
             {x, x},
             {kWeldSkinC, kWeldSkinCFar},
             {1, 0},
             {0, 1}},
            {"signed zeros", {o, Vector3f(-0.0f, 0, -0.0f)}, {}, {1}, true, {o}, {}, {0}, {0, 0}},
            {"NaN", {Vector3f(kWeldNaN, 0, 0), Vector3f(kWeldNaN, 0, 0)}, {}, {0, 1}, false, {}, {}, {0, 1}, {0, 1}},
            {"no duplicates", {o, x, y}, {}, {2, 1, 0, 2}, false, {o, x, y}, {}, {2, 1, 0, 2}, {0, 1, 2}},
            {"no indices", {x, o, x, x}, {}, {}, true, {x, o}, {}, {}, {0, 1, 0, 0}},
            {"nothing", {}, {}, {}, false, {}, {}, {}, {}},
        };
        for (const WeldCase& c : cases)
        {
            dynamic_array<Vector3f> vertices = WeldArray(c.vertices);
            dynamic_array<BoneWeights4> skins = WeldArray(c.skins);
            dynamic_array<uint16_t> indices = WeldArray(c.indices);
            dynamic_array<uint16_t> remap = WeldArray(std::vector<uint16_t>{9, 9, 9, 9, 9, 9});
            const bool merged = c.skins.empty() ? WeldVertexArray(vertices, indices, remap)
                                                : WeldVertexArray(vertices, skins, indices, remap);
            // Lists are compared by bytes: a NaN is not equal to itself.
            CHECK_MSG(c.merged == merged, c.name);
            CHECK_MSG(SameWeldBytes(vertices, c.weldedVertices.empty() ? c.vertices : c.weldedVertices), c.name);
            CHECK_MSG(SameWeldBytes(skins, c.weldedSkins), c.name);
            CHECK_MSG(SameWeldBytes(indices, c.weldedIndices), c.name);
            CHECK_MSG(SameWeldBytes(remap, c.remap), c.name);
        }
    }

    // Input the 16-bit lists cannot hold or that would be read out of
    // bounds: refused, every list as it was.
    TEST(Weld_RefusesWhatTheListsCannotAddress)
    {
        struct
        {
            const char* name;
            size_t vertexCount;
            size_t skinCount;
            uint16_t lastIndex;
        } cases[] = {
            {"65537 vertices", 65537, 0, 0}, {"index at the vertex count", 8, 0, 8}, {"index far out", 8, 0, 65535},
            {"one skin too few", 8, 7, 0},   {"one skin too many", 8, 9, 0},
        };
        for (const auto& c : cases)
        {
            dynamic_array<Vector3f> vertices = WeldArray(std::vector<Vector3f>(c.vertexCount, Vector3f(1, 2, 3)));
            dynamic_array<BoneWeights4> skins = WeldArray(std::vector<BoneWeights4>(c.skinCount, kWeldSkinA));
            dynamic_array<uint16_t> indices(kMemTest);
            indices.push_back(0);
            indices.push_back(c.lastIndex);
            dynamic_array<uint16_t> remap = WeldArray(std::vector<uint16_t>(3, 7));
            CHECK_MSG(!WeldVertexArray(vertices, skins, indices, remap), c.name);
            CHECK_MSG(vertices.size() == c.vertexCount && skins.size() == c.skinCount, c.name);
            CHECK_MSG(indices.size() == 2 && indices[1] == c.lastIndex, c.name);
            CHECK_MSG(remap.size() == 3 && remap[0] == 7, c.name);
        }
    }

    // 65536 vertices are the most: the last one's remap entry is 65535 or
    // what it welds to.
    TEST(Weld_TakesTheFullSixteenBitRange)
    {
        dynamic_array<Vector3f> vertices(kMemTest);
        for (int i = 0; i < 65536; ++i)
            vertices.push_back(Vector3f(float(i % 256), float(i / 256), 0.5f));
        dynamic_array<uint16_t> indices(kMemTest);
        indices.push_back(65535);
        dynamic_array<uint16_t> remap(kMemTest);
        CHECK(!WeldVertexArray(vertices, indices, remap));
        CHECK_EQUAL(65536u, remap.size());
        CHECK_EQUAL(65535, remap[65535]);

        vertices[65535] = vertices[3];
        CHECK(WeldVertexArray(vertices, indices, remap));
        CHECK_EQUAL(65535u, vertices.size());
        CHECK_EQUAL(3, remap[65535]);
        CHECK_EQUAL(3, indices[0]);
    }

    // Random meshes from a few positions (signed zeros included) and skins
    // against the plain rule.
    TEST(Weld_AgreesWithThePlainRuleOnRandomMeshes)
    {
        std::mt19937 random(17);
        const float coordinates[] = {0.0f, -0.0f, 1.0f, 0.5f, -2.0f};
        for (int round = 0; round < 40; ++round)
        {
            const bool skinned = round % 2 == 1;
            const size_t count = 1 + random() % 1500;
            std::vector<Vector3f> input;
            std::vector<BoneWeights4> inputSkins;
            for (size_t i = 0; i < count; ++i)
            {
                input.push_back(
                    Vector3f(coordinates[random() % 5], coordinates[random() % 5], coordinates[random() % 3]));
                BoneWeights4 skin = random() % 2 ? kWeldSkinC : kWeldSkinD;
                skin.boneIndex[random() % 4] += int(random() % 2);
                skin.weight[0] += (random() % 3) * 6e-7f;
                inputSkins.push_back(skin);
            }
            std::vector<uint16_t> inputIndices;
            for (size_t i = 0, n = random() % 3000; i < n; ++i)
                inputIndices.push_back(uint16_t(random() % count));

            std::vector<Vector3f> uniqueVertices;
            std::vector<BoneWeights4> uniqueSkins;
            std::vector<uint16_t> expectedRemap;
            // The weight tolerance is not transitive: a vertex may match
            // several unique ones, and the newest of them wins.
            for (size_t i = 0; i < count; ++i)
            {
                size_t u = uniqueVertices.size();
                while (u > 0 && !ShadowWeldMatches(uniqueVertices[u - 1], skinned ? &uniqueSkins[u - 1] : nullptr,
                                                   input[i], skinned ? &inputSkins[i] : nullptr))
                    --u;
                if (u-- == 0)
                {
                    u = uniqueVertices.size();
                    uniqueVertices.push_back(input[i]);
                    uniqueSkins.push_back(inputSkins[i]);
                }
                expectedRemap.push_back(uint16_t(u));
            }

            dynamic_array<Vector3f> vertices = WeldArray(input);
            dynamic_array<BoneWeights4> skins = WeldArray(skinned ? inputSkins : std::vector<BoneWeights4>());
            dynamic_array<uint16_t> indices = WeldArray(inputIndices);
            dynamic_array<uint16_t> remap(kMemTest);
            const bool merged = WeldVertexArray(vertices, skins, indices, remap);
            CHECK_EQUAL(uniqueVertices.size() < count, merged);
            CHECK(SameWeldBytes(vertices, merged ? uniqueVertices : input));
            if (skinned)
                CHECK(SameWeldBytes(skins, merged ? uniqueSkins : inputSkins));
            CHECK(SameWeldBytes(remap, expectedRemap));
            bool indicesRemapped = indices.size() == inputIndices.size();
            for (size_t i = 0; indicesRemapped && i < inputIndices.size(); ++i)
                indicesRemapped = indices[i] == expectedRemap[inputIndices[i]];
            CHECK(indicesRemapped);
        }
    }
}
