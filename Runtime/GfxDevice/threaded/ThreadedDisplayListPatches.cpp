#include "Runtime/GfxDevice/threaded/ThreadedDisplayListPatches.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const ShaderPropertySheet::PropertyType kPatchPropertyTypes[GfxPatchInfo::kPatchKindCount] = {
    ShaderPropertySheet::kFloat, ShaderPropertySheet::kVector, ShaderPropertySheet::kMatrix,
    ShaderPropertySheet::kTexEnv, ShaderPropertySheet::kComputeBuffer};

const unsigned kPatchElementSizes[GfxPatchInfo::kPatchKindCount] = {
    DisplayListPatchableData::kFloatValueSize, DisplayListPatchableData::kVectorValueSize,
    DisplayListPatchableData::kMatrixValueSize, DisplayListPatchableData::kTextureValueSize,
    DisplayListPatchableData::kBufferValueSize};

// The three words a program binds a texture with, as the prepared parameter
// buffer holds them.
struct PatchedTextureValue
{
    int32_t binding;
    int32_t sampler;
    uint32_t texture;
};
static_assert(sizeof(PatchedTextureValue) == DisplayListPatchableData::kTextureValueSize, "texture patch value");

size_t KindItemSize(const dynamic_array<GfxPatch>& patches, GfxPatchInfo::PatchKind kind)
{
    size_t size = 0;
    for (const GfxPatch& patch : patches)
        size += DisplayListPatchableData::GetPatchValueSize(kind, patch);
    return size;
}
} // namespace

DisplayListPatchableData::DisplayListPatchableData() : m_Data(kMemGfxDevice)
{
}

void DisplayListPatchableData::Assign(const void* data, size_t size, const GfxPatchInfo& patchInfo)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.assign(bytes, bytes + size);
    m_PatchInfo = patchInfo;
    for (int kind = 0; kind < GfxPatchInfo::kPatchKindCount; ++kind)
        for (const GfxPatch& patch : m_PatchInfo.patches[kind])
            AssertMsg(IsInside(static_cast<GfxPatchInfo::PatchKind>(kind), patch),
                      "a display-list patch point lies outside its recorded commands");
}

bool DisplayListPatchableData::IsInside(GfxPatchInfo::PatchKind kind, const GfxPatch& patch) const
{
    const size_t size = GetPatchValueSize(kind, patch);
    return patch.targetOffset <= m_Data.size() && size <= m_Data.size() - patch.targetOffset;
}

size_t DisplayListPatchableData::GetPatchValueSize(GfxPatchInfo::PatchKind kind, const GfxPatch& patch)
{
    if (kind == GfxPatchInfo::kPatchTexture || kind == GfxPatchInfo::kPatchBuffer)
        return kPatchElementSizes[kind];
    return static_cast<size_t>(patch.elementCount) * kPatchElementSizes[kind];
}

void DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::PatchKind kind, const GfxPatch& patch, void* dest,
                                                 const ShaderPropertySheet& props,
                                                 const BuiltinShaderParamValues& builtins)
{
    switch (kind)
    {
        case GfxPatchInfo::kPatchFloat:
        case GfxPatchInfo::kPatchVector:
        case GfxPatchInfo::kPatchMatrix:
        {
            const unsigned elementSize = kPatchElementSizes[kind];
            const std::pair<int, int> done =
                PatchPropertyImpl(patch, dest, kPatchPropertyTypes[kind], elementSize, builtins, props);
            uint8_t* rest = static_cast<uint8_t*>(dest) + static_cast<size_t>(done.first) * elementSize;
            const int missing = patch.elementCount - done.first;
            if (missing <= 0)
                return;
            if (kind == GfxPatchInfo::kPatchMatrix)
                for (int i = 0; i < missing; ++i)
                    memcpy(rest + static_cast<size_t>(i) * elementSize, &Matrix4x4f::identity, elementSize);
            else
                memset(rest, 0, static_cast<size_t>(missing) * elementSize);
            return;
        }
        case GfxPatchInfo::kPatchTexture:
        {
            PatchedTextureValue value = {0, 0, 0};
            // A sheet texture whose place in the sheet was never found has
            // nothing to bind; built-ins always carry their index.
            if (patch.name.IsBuiltin() || patch.sourceIndex >= 0)
            {
                Trexel::TexEnv env;
                GfxPatch single = patch;
                single.elementCount = 1;
                if (PatchPropertyImpl(single, &env, ShaderPropertySheet::kTexEnv, sizeof(env), builtins, props).first ==
                    1)
                {
                    value.binding = patch.textureBinding;
                    value.sampler = patch.samplerIndex;
                    value.texture = env.GetPreparedTextureID().m_ID;
                }
            }
            memcpy(dest, &value, sizeof(value));
            return;
        }
        case GfxPatchInfo::kPatchBuffer:
        {
            ComputeBufferID buffer = ComputeBufferID();
            GfxPatch single = patch;
            single.elementCount = 1;
            if (PatchPropertyImpl(single, &buffer, ShaderPropertySheet::kComputeBuffer, sizeof(buffer), builtins,
                                  props)
                    .first != 1)
                buffer = ComputeBufferID();
            memcpy(dest, &buffer, sizeof(buffer));
            return;
        }
        default:
            AssertMsg(false, "unknown display-list patch kind");
    }
}

size_t DisplayListPatchableData::GetParametersSize() const
{
    size_t size = 0;
    for (int kind = 0; kind < GfxPatchInfo::kPatchKindCount; ++kind)
        size += ThreadedStreamBuffer::AlignUp(
            static_cast<unsigned>(KindItemSize(m_PatchInfo.patches[kind], static_cast<GfxPatchInfo::PatchKind>(kind))),
            4);
    return size;
}

void DisplayListPatchableData::WriteParameters(ThreadedStreamBuffer& stream, const ShaderPropertySheet& props,
                                               const BuiltinShaderParamValues& builtins) const
{
    for (int k = 0; k < GfxPatchInfo::kPatchKindCount; ++k)
    {
        const GfxPatchInfo::PatchKind kind = static_cast<GfxPatchInfo::PatchKind>(k);
        const dynamic_array<GfxPatch>& patches = m_PatchInfo.patches[kind];
        const size_t itemSize = KindItemSize(patches, kind);
        if (itemSize == 0)
            continue;
        uint8_t* out = static_cast<uint8_t*>(stream.GetWriteDataPointer(static_cast<unsigned>(itemSize), 4));
        for (const GfxPatch& patch : patches)
        {
            ComputePatchValue(kind, patch, out, props, builtins);
            out += GetPatchValueSize(kind, patch);
        }
    }
}

void DisplayListPatchableData::Patch(ThreadedStreamBuffer& stream)
{
    for (int k = 0; k < GfxPatchInfo::kPatchKindCount; ++k)
    {
        const GfxPatchInfo::PatchKind kind = static_cast<GfxPatchInfo::PatchKind>(k);
        const dynamic_array<GfxPatch>& patches = m_PatchInfo.patches[kind];
        const size_t itemSize = KindItemSize(patches, kind);
        if (itemSize == 0)
            continue;
        const uint8_t* in = static_cast<const uint8_t*>(stream.GetReadDataPointer(static_cast<unsigned>(itemSize), 4));
        for (const GfxPatch& patch : patches)
        {
            const size_t size = GetPatchValueSize(kind, patch);
            if (IsInside(kind, patch))
                memcpy(m_Data.data() + patch.targetOffset, in, size);
            in += size;
        }
    }
}

void DisplayListPatchableData::PatchImmediate(const ShaderPropertySheet& props, const BuiltinShaderParamValues& builtins)
{
    for (int k = 0; k < GfxPatchInfo::kPatchKindCount; ++k)
    {
        const GfxPatchInfo::PatchKind kind = static_cast<GfxPatchInfo::PatchKind>(k);
        for (const GfxPatch& patch : m_PatchInfo.patches[kind])
        {
            if (!IsInside(kind, patch))
                continue;
            ComputePatchValue(kind, patch, m_Data.data() + patch.targetOffset, props, builtins);
        }
    }
}
