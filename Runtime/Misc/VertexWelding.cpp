#include "Runtime/Misc/VertexWelding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const float kWeldWeightTolerance = 1e-6f;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A sign change of a zero moves the sum by a multiple of 2^31, which the
// mask removes: +0 and -0 share a bucket, as they must to weld.
uint32_t WeldPositionHash(const Vector3f& position)
{
    uint32_t h = FloatBits(position.x) + 11u * FloatBits(position.y) - 17u * FloatBits(position.z);
    h &= 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}

bool SameWeldPosition(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameWeldSkin(const BoneWeights4& a, const BoneWeights4& b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a.weight[k] - b.weight[k]) <= kWeldWeightTolerance) || a.boneIndex[k] != b.boneIndex[k])
            return false;
    return true;
}

// The unique vertex count after welding; remap filled, the unique
// vertices (and their skins) compacted to the front.
template<bool kSkinned>
uint32_t WeldInPlace(Vector3f* vertices, BoneWeights4* skins, uint32_t count, uint16_t* remap, int32_t* heads,
                     int32_t* links, uint32_t bucketMask)
{
    uint32_t unique = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3f position = vertices[i];
        const uint32_t bucket = WeldPositionHash(position) & bucketMask;
        int32_t candidate = heads[bucket];
        while (candidate >= 0)
        {
            if (SameWeldPosition(vertices[candidate], position) &&
                (!kSkinned || SameWeldSkin(skins[candidate], skins[i])))
                break;
            candidate = links[candidate];
        }
        if (candidate >= 0)
        {
            remap[i] = static_cast<uint16_t>(candidate);
            continue;
        }
        // Unique vertices land at or before the one examined, so nothing
        // still to be read is overwritten.
        remap[i] = static_cast<uint16_t>(unique);
        vertices[unique] = position;
        if (kSkinned)
            skins[unique] = skins[i];
        links[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    return unique;
}
} // namespace

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneWeights4>& boneWeights,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t count = vertices.size();
    if (count > kMaxWeldVertexCount)
        return false;
    const bool skinned = !boneWeights.empty();
    if (skinned && boneWeights.size() != count)
        return false;
    for (size_t i = 0, n = indices.size(); i < n; ++i)
        if (indices[i] >= count)
            return false;

    remap.resize_uninitialized(count);
    if (count == 0)
        return false;

    uint32_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    int32_t* table =
        static_cast<int32_t*>(KAVEX_MALLOC(kMemDefault, (static_cast<size_t>(buckets) + count) * sizeof(int32_t)));
    memset(table, 0xFF, buckets * sizeof(int32_t));
    const uint32_t n = static_cast<uint32_t>(count);
    const uint32_t unique =
        skinned ? WeldInPlace<true>(vertices.data(), boneWeights.data(), n, remap.data(), table, table + buckets,
                                    buckets - 1)
                : WeldInPlace<false>(vertices.data(), nullptr, n, remap.data(), table, table + buckets, buckets - 1);
    KAVEX_FREE(kMemDefault, table);

    if (unique == n)
        return false;
    vertices.resize_uninitialized(unique);
    if (skinned)
        boneWeights.resize_uninitialized(unique);
    uint16_t* index = indices.data();
    const uint16_t* map = remap.data();
    for (size_t i = 0, total = indices.size(); i < total; ++i)
        index[i] = map[index[i]];
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    dynamic_array<BoneWeights4> noSkin(kMemDynamicArray);
    return WeldVertexArray(vertices, noSkin, indices, remap);
}
