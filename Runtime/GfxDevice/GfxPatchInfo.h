#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class BuiltinShaderParamValues;

// A point of a prepared parameter buffer (GpuProgramParameters) whose value
// may change between recording and replay: a display list or the render
// thread rewrites it from the current global sheet or built-in values.
struct GfxPatch
{
    uint32_t targetOffset;         // base offset plus the position of the first element or record
    Trexel::FastPropertyName name; // the property (built-in names flagged)
    // The value's byte offset in the global sheet's value buffer, the
    // built-in index, or -1 when the property was not found.
    int32_t sourceIndex;
    int32_t textureBinding;  // texture unit; 0 for values and buffers
    int16_t samplerIndex;    // 0 for values and buffers
    uint16_t availableCount; // elements the source held when recorded
    uint16_t elementCount;   // elements the parameter takes
};

// The patch points of one preparation: five lists and the elements (or
// records) each list patches.
struct GfxPatchInfo
{
    enum PatchKind
    {
        kPatchFloat = 0,
        kPatchVector,
        kPatchMatrix,
        kPatchTexture,
        kPatchBuffer,
        kPatchKindCount
    };

    dynamic_array<GfxPatch> patches[kPatchKindCount];
    uint32_t patchCounts[kPatchKindCount] = {0, 0, 0, 0, 0};

    // Empties the lists, keeping their room for the next preparation.
    void Reset()
    {
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            patches[kind].resize_uninitialized(0);
            patchCounts[kind] = 0;
        }
    }
    bool IsEmpty() const
    {
        for (const dynamic_array<GfxPatch>& list : patches)
            if (!list.empty())
                return false;
        return true;
    }
};

// Copies one patch point's value into `dest` and returns (elements copied,
// elements of the patch point); the caller fills the rest.
//
// A sheet name (not flagged as built-in, -1 included) copies from `sheet`:
// at the recorded source index when it is known (at most the recorded
// available count), else after looking the name up among the sheet's
// properties of `type` (at most its array size); a name not there gives
// (0, n). A built-in name copies n elements of `elementSize` bytes from the
// vector, matrix or texture-environment table its top bits select, at its
// index, not clamped to the built-in's array size; only the end of the
// table bounds it. A recorded source past the sheet's values copies nothing.
std::pair<int, int> PatchPropertyImpl(const GfxPatch& patch, void* dest, ShaderPropertySheet::PropertyType type,
                                      unsigned elementSize, const BuiltinShaderParamValues& builtins,
                                      const ShaderPropertySheet& sheet);
