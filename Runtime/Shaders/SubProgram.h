#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

class BuiltinShaderParamValues;
class GpuProgram;
class ShaderPropertySheet;

namespace Trexel
{
// The stage a compiled program serves, as the device binds it: one of the
// six shader stages (indexed like SubPrograms' slots), or a program that
// serves the vertex and the fragment stage at once.
enum GpuProgramStageKind : int32_t
{
    kGpuProgramStageCount = 6,
    kGpuProgramStageVertexAndFragment = 6
};

// One stage of a shader pass: its compiled program (with the stage that
// program serves), the parameter list the program reads and the keyword
// set it was compiled for.
//
// This is the least form the device needs to bind passes; the shader
// subsystem completes it (building from the serialized sub-program,
// compiling through the device). The program is the sub-program's: whoever
// destroys the sub-program hands it to the device's DestroyGpuProgram,
// after DestroySubProgram. Filled on one thread, then read from any.
class SubProgram
{
public:
    SubProgram() = default;
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Null until the program is compiled (or when it could not be).
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    int32_t GetGpuProgramStageKind() const { return m_GpuProgramStageKind; }
    // Adopts `program` serving stage `kind` (0 to 5, or
    // kGpuProgramStageVertexAndFragment).
    void SetGpuProgram(GpuProgram* program, int32_t kind);

    // Filled by the loader, which ends with UpdatePrepareValuesMaximumBufferSize.
    GpuProgramParameters& GetParameters() { return m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    ShaderKeywordSet& GetKeywords() { return m_Keywords; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }

private:
    GpuProgram* m_GpuProgram = nullptr;
    int32_t m_GpuProgramStageKind = 0;
    GpuProgramParameters m_Parameters;
    ShaderKeywordSet m_Keywords;
};

// The six stages of a pass; slot 1 is the fragment stage. A slot may be
// null.
struct SubPrograms
{
    SubProgram* programs[kGpuProgramStageCount] = {};
};
} // namespace Trexel

namespace Trexel
{
// The program and parameter list of each stage of `subPrograms` (both null
// for an empty slot or a sub-program without a program).
void GetShaderStages(const SubPrograms& subPrograms, GpuProgram* (&programs)[kGpuProgramStageCount],
                     const GpuProgramParameters* (&parameters)[kGpuProgramStageCount]);
} // namespace Trexel

namespace GraphicsHelper
{
// Prepares the values of each stage with a program into `buffer` (appended,
// one block after another, each as long as its parameters' maximum prepared
// size, zeros past the values) and points `blocks` at them (null for a stage
// without a program). The blocks stay valid while `buffer` is not changed.
void PrepareShaderParameterBuffer(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const ShaderPropertySheet& localProperties,
                                  const ShaderPropertySheet& globalProperties,
                                  const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer,
                                  const uint8_t* (&blocks)[Trexel::kGpuProgramStageCount]);
} // namespace GraphicsHelper
