#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/CreateGpuProgramQueue.h"

// The render thread's side of shader programs and properties.
bool GfxDeviceWorker::RunProgramCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_SetTextures:
        {
            const ShaderType stage = static_cast<ShaderType>(ReadGfxItem<int32_t>(stream));
            const int32_t count = ReadGfxItem<int32_t>(stream);
            const GfxTextureParam* textures = ReadGfxInlineArray<GfxTextureParam>(stream, static_cast<uint32_t>(count));
            device.SetTextures(stage, count, textures);
            return true;
        }
        case kGfxCmd_SetSamplers:
        {
            const ShaderType stage = static_cast<ShaderType>(ReadGfxItem<int32_t>(stream));
            const int32_t count = ReadGfxItem<int32_t>(stream);
            const GfxSamplerParam* samplers = ReadGfxInlineArray<GfxSamplerParam>(stream, static_cast<uint32_t>(count));
            device.SetSamplers(stage, count, samplers);
            return true;
        }
        case kGfxCmd_SetTextureSamplingParams:
        {
            const TextureID texture = ReadGfxItem<TextureID>(stream);
            const GfxTextureSamplingParams params = ReadGfxItem<GfxTextureSamplingParams>(stream);
            device.SetTextureSamplingParams(texture, params);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DestroySubProgram:
            device.DestroySubProgram(ReadGfxPointer<Trexel::SubProgram*>(stream));
            return true;
        case kGfxCmd_UpdateConstantBuffer:
        {
            const int32_t name = ReadGfxItem<int32_t>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            const bool hasData = ReadGfxBool(stream);
            const void* data = hasData && size != 0 ? stream.GetReadDataPointer(size, 4) : nullptr;
            device.UpdateConstantBuffer(name, size, data);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DestroyGpuProgram:
            device.DestroyGpuProgram(ReadGfxPointer<GpuProgram*>(stream));
            return true;
        case kGfxCmd_CreateGpuProgram:
            m_CreateGpuProgramQueue.DequeueAll(&device);
            return true;
        default:
            return false;
    }
}
