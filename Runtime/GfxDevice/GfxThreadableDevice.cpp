#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgram.h"

void GfxThreadableDevice::SetShadersMainThread(const Trexel::SubPrograms& subPrograms,
                                               const ShaderPropertySheet* localProperties,
                                               const ShaderPropertySheet* globalProperties)
{
    static const ShaderPropertySheet empty;
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* parameters[kShaderTypeCount];
    Trexel::GetShaderStages(subPrograms, programs, parameters);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    const uint8_t* blocks[kShaderTypeCount] = {};
    GraphicsHelper::PrepareShaderParameterBuffer(programs, parameters, localProperties ? *localProperties : empty,
                                                 globalProperties ? *globalProperties : empty,
                                                 GetBuiltinParamValues(), values, blocks);
    SetShadersThreadable(programs, parameters, blocks);
}
