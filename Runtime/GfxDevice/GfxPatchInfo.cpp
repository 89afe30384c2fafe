#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
// Copies up to `wanted` elements from `source`, of which `availableBytes`
// may be read; returns the elements copied.
int CopyPatchElements(void* dest, const uint8_t* source, size_t availableBytes, int wanted, unsigned elementSize)
{
    if (elementSize == 0)
        return 0;
    const size_t fit = availableBytes / elementSize;
    const int count = static_cast<int>(std::min<size_t>(fit, static_cast<size_t>(wanted)));
    if (count > 0)
        std::memcpy(dest, source, static_cast<size_t>(count) * elementSize);
    return count;
}
} // namespace

std::pair<int, int> PatchPropertyImpl(const GfxPatch& patch, void* dest, ShaderPropertySheet::PropertyType type,
                                      unsigned elementSize, const BuiltinShaderParamValues& builtins,
                                      const ShaderPropertySheet& sheet)
{
    const int wanted = patch.elementCount;
    if (!patch.name.IsBuiltin())
    {
        uint32_t offset;
        int available;
        if (patch.sourceIndex >= 0)
        {
            offset = static_cast<uint32_t>(patch.sourceIndex);
            available = patch.availableCount;
        }
        else
        {
            const int property = sheet.FindProperty(patch.name, type);
            if (property < 0)
                return std::make_pair(0, wanted);
            const uint32_t descriptor = sheet.GetDescriptor(property);
            offset = ShaderPropertySheet::GetValueOffset(descriptor);
            available = ShaderPropertySheet::GetArraySize(descriptor);
        }
        if (offset >= sheet.GetValueBufferSize())
            return std::make_pair(0, wanted);
        const size_t bytes =
            std::min<size_t>(sheet.GetValueBufferSize() - offset, static_cast<size_t>(available) * elementSize);
        return std::make_pair(
            CopyPatchElements(dest, sheet.GetValueBuffer() + offset, bytes, std::min(available, wanted), elementSize),
            wanted);
    }

    const uint8_t* table;
    size_t tableBytes;
    size_t stride;
    if (patch.name.IsBuiltinVector())
    {
        table = reinterpret_cast<const uint8_t*>(builtins.GetVectorParamValues());
        stride = sizeof(Vector4f);
        tableBytes = stride * kShaderVecCount;
    }
    else if (patch.name.IsBuiltinMatrix())
    {
        table = reinterpret_cast<const uint8_t*>(builtins.GetMatrixParamValues());
        stride = sizeof(Matrix4x4f);
        tableBytes = stride * kShaderMatCount;
    }
    else
    {
        table = reinterpret_cast<const uint8_t*>(builtins.GetTexEnvParamValues());
        stride = sizeof(Trexel::TexEnv);
        tableBytes = stride * kShaderTexEnvCount;
    }
    const size_t start = static_cast<size_t>(patch.name.BuiltinIndex()) * stride;
    if (start >= tableBytes)
        return std::make_pair(0, wanted);
    return std::make_pair(CopyPatchElements(dest, table + start, tableBytes - start, wanted, elementSize), wanted);
}
