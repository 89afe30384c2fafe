#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The render thread's side of binding shaders and of property sheets.
bool GfxDeviceWorker::RunShaderCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_SetShaderPropertiesCopied:
        {
            uint32_t size = 0;
            const void* bytes = ReadGfxInlineBlob(stream, size);
            ShaderPropertySheet properties(kMemTempAlloc);
            const bool valid = properties.SerializeFromExternal(static_cast<const uint8_t*>(bytes), size);
            AssertMsg(valid, "a copied property sheet that does not read back");
            if (valid)
                device.SetShaderPropertiesCopied(properties);
            return true;
        }
        case kGfxCmd_SetShaderPropertiesShared:
        {
            const ShaderPropertySheet* properties = ReadGfxPointer<const ShaderPropertySheet*>(stream);
            device.SetShaderPropertiesShared(*properties);
            // The reference the client added for this command.
            properties->Release();
            return true;
        }
        case kGfxCmd_SetShadersThreadable:
        {
            GpuProgram* programs[kShaderTypeCount];
            const GpuProgramParameters* parameters[kShaderTypeCount];
            const uint8_t* blocks[kShaderTypeCount] = {};
            for (GpuProgram*& program : programs)
                program = ReadGfxPointer<GpuProgram*>(stream);
            for (const GpuProgramParameters*& stageParameters : parameters)
                stageParameters = ReadGfxPointer<const GpuProgramParameters*>(stream);
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                if (programs[stage] == nullptr)
                    continue;
                uint32_t size = 0;
                blocks[stage] = static_cast<const uint8_t*>(ReadGfxInlineBlob(stream, size));
            }
            device.SetShadersThreadable(programs, parameters, blocks);
            device.ClearTransformChangedBits();
            stream.ReadReleaseData();
            return true;
        }
        default:
            return false;
    }
}
