#include "Runtime/Shaders/SubProgram.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Trexel
{
void SubProgram::SetGpuProgram(GpuProgram* program, int32_t kind)
{
    Assert(kind >= 0 && kind <= kGpuProgramStageVertexAndFragment);
    m_GpuProgram = program;
    m_GpuProgramStageKind = kind;
}
} // namespace Trexel

namespace Trexel
{
void GetShaderStages(const SubPrograms& subPrograms, GpuProgram* (&programs)[kGpuProgramStageCount],
                     const GpuProgramParameters* (&parameters)[kGpuProgramStageCount])
{
    for (int slot = 0; slot < kGpuProgramStageCount; ++slot)
    {
        const SubProgram* subProgram = subPrograms.programs[slot];
        const bool bound = subProgram != nullptr && subProgram->GetGpuProgram() != nullptr;
        programs[slot] = bound ? subProgram->GetGpuProgram() : nullptr;
        parameters[slot] = bound ? &subProgram->GetParameters() : nullptr;
    }
}
} // namespace Trexel

namespace GraphicsHelper
{
void PrepareShaderParameterBuffer(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                  const ShaderPropertySheet& localProperties,
                                  const ShaderPropertySheet& globalProperties,
                                  const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer,
                                  const uint8_t* (&blocks)[Trexel::kGpuProgramStageCount])
{
    // The starts are taken once all blocks are written, since the array
    // may move while it grows.
    size_t starts[Trexel::kGpuProgramStageCount] = {};
    for (int stage = 0; stage < Trexel::kGpuProgramStageCount; ++stage)
    {
        starts[stage] = buffer.size();
        if (programs[stage] == nullptr)
            continue;
        Assert(parameters[stage] != nullptr);
        const GpuProgramParameters& stageParameters = *parameters[stage];
        stageParameters.PrepareValues(localProperties, globalProperties, builtins, buffer, 0, nullptr, nullptr);
        buffer.resize_initialized(starts[stage] + stageParameters.GetPrepareValuesMaximumBufferSize(), 0);
    }
    for (int stage = 0; stage < Trexel::kGpuProgramStageCount; ++stage)
        blocks[stage] = programs[stage] != nullptr ? buffer.data() + starts[stage] : nullptr;
}
} // namespace GraphicsHelper

