#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class BuiltinShaderParamValues;
class ShaderPropertySheet;
class ThreadedStreamBuffer;

// The recorded command bytes of a display list with the points inside them
// whose shader values change from one replay to the next, and the three
// ways of bringing those points up to date.
//
// Each replay takes the values afresh from the sheet it is called with and
// from the device's current built-in values:
//   - threaded: the caller writes them after the call command
//     (WriteParameters) and the render thread copies them in (Patch) just
//     before it runs the bytes, so the bytes are only ever written by the
//     thread that runs them;
//   - on the calling thread: PatchImmediate writes them straight in.
//
// The patch values travel as up to five items, one per kind that has patch
// points, in kind order (floats, vectors, matrices, textures, buffers); each
// item holds the patch points' values back to back in the order of their
// list, with no header:
//   floats 4, vectors 16, matrices 64 bytes per element (patchCounts gives
//   the elements of a kind), textures 12 bytes per patch point (binding,
//   sampler, texture identifier), buffers a 4-byte ComputeBufferID each.
// A value missing from the sheet is written as zeros (floats, vectors,
// textures, buffers) or the identity matrix, never an error.
//
// Thread contract: filled once at the end of a recording, then the patch
// lists are only read. WriteParameters and PatchImmediate run on the thread
// that drives the client; Patch on the thread that runs the list.
class DisplayListPatchableData
{
public:
    enum
    {
        kFloatValueSize = 4,
        kVectorValueSize = 16,
        kMatrixValueSize = 64,
        kTextureValueSize = 12,
        kBufferValueSize = 4
    };

    DisplayListPatchableData();

    // Copies the recorded bytes and the patch points of one recording; the
    // patch offsets are byte offsets into `data`.
    void Assign(const void* data, size_t size, const GfxPatchInfo& patchInfo);

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    const GfxPatchInfo& GetPatchInfo() const { return m_PatchInfo; }
    bool HasPatches() const { return !m_PatchInfo.IsEmpty(); }

    // The bytes the patch values of one replay take in the stream, as the
    // items WriteParameters writes (each item rounded up to 4).
    size_t GetParametersSize() const;

    // Writes the patch values for `props` and `builtins` as the items
    // described above. Nothing for a list without patch points.
    void WriteParameters(ThreadedStreamBuffer& stream, const ShaderPropertySheet& props,
                         const BuiltinShaderParamValues& builtins) const;
    // Reads the items WriteParameters wrote and copies each patch point's
    // value to its offset in the recorded bytes.
    void Patch(ThreadedStreamBuffer& stream);
    // Writes the same values as WriteParameters straight into the recorded
    // bytes.
    void PatchImmediate(const ShaderPropertySheet& props, const BuiltinShaderParamValues& builtins);
    // Accepts every sheet: a property the sheet lacks is patched with its
    // default value.
    void CheckParametersValid(const ShaderPropertySheet& props) const { (void)props; }

    // The bytes one patch point of `kind` takes.
    static size_t GetPatchValueSize(GfxPatchInfo::PatchKind kind, const GfxPatch& patch);
    // The value of one patch point for `props` and `builtins`, written to
    // `dest` (GetPatchValueSize bytes).
    static void ComputePatchValue(GfxPatchInfo::PatchKind kind, const GfxPatch& patch, void* dest,
                                  const ShaderPropertySheet& props, const BuiltinShaderParamValues& builtins);

private:
    // Validates a recorded patch point against the recorded bytes.
    bool IsInside(GfxPatchInfo::PatchKind kind, const GfxPatch& patch) const;

    dynamic_array<uint8_t> m_Data;
    GfxPatchInfo m_PatchInfo;
};
