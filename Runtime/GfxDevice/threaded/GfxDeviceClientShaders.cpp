#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgram.h"

// The client's side of binding shaders and handing over property sheets.
// Parameter values are prepared once, straight into the queue memory, and
// their positions are kept so that a recorded display list can patch them
// at each replay.

namespace
{
const uint32_t kQueueItemAlignment = 4;

uint32_t RoundToQueueItem(uint32_t size)
{
    return (size + kQueueItemAlignment - 1) & ~(kQueueItemAlignment - 1);
}

// What a missing sheet supplies: nothing.
const ShaderPropertySheet& EmptySheet()
{
    static const ShaderPropertySheet empty;
    return empty;
}

// The program and parameters of each stage of a pass, and the stages they
// make active.
struct StageBindings
{
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    bool active[kShaderTypeCount] = {};

    explicit StageBindings(const Trexel::SubPrograms& subPrograms)
    {
        static_assert(static_cast<int>(kShaderTypeCount) == static_cast<int>(Trexel::kGpuProgramStageCount),
                      "one slot per shader stage");
        Trexel::GetShaderStages(subPrograms, programs, parameters);
        for (int slot = 0; slot < kShaderTypeCount; ++slot)
        {
            if (programs[slot] == nullptr)
                continue;
            const int32_t kind = subPrograms.programs[slot]->GetGpuProgramStageKind();
            if (kind == Trexel::kGpuProgramStageVertexAndFragment)
                active[1] = active[2] = true;
            else if (kind == slot)
                active[slot] = true;
        }
    }
};
} // namespace

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    const uint32_t size = properties.GetSerializeSize();
    WriteCommand(kGfxCmd_SetShaderPropertiesCopied);
    if (IsRecording())
        m_CurrentContext->copiedPropertyBlockOffsets.push_back(m_CommandQueue->GetCurrentSize());
    WriteItem<uint32_t>(size);
    properties.SerializeTo(static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(size, kQueueItemAlignment)));
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesShared(properties);
        return;
    }
    WriteCommand(kGfxCmd_SetShaderPropertiesShared);
    if (IsRecording())
    {
        m_CurrentContext->sharedPropertyBlockOffsets.push_back(m_CommandQueue->GetCurrentSize());
        // The render thread drops the reference at every run of the
        // command, but it is added only now.
        m_CurrentContext->notReusable = true;
    }
    properties.AddRef();
    WritePointer(const_cast<ShaderPropertySheet*>(&properties));
}

void GfxDeviceClient::SetShadersMainThread(const Trexel::SubPrograms& subPrograms,
                                           const ShaderPropertySheet* localProperties,
                                           const ShaderPropertySheet* globalProperties)
{
    const StageBindings stages(subPrograms);
    DisplayListContext& context = *m_CurrentContext;
    memcpy(context.shadersActive, stages.active, sizeof(context.shadersActive));
    context.hasShaderState = true;

    const ShaderPropertySheet& local = localProperties != nullptr ? *localProperties : EmptySheet();
    const ShaderPropertySheet& global = globalProperties != nullptr ? *globalProperties : EmptySheet();
    const BuiltinShaderParamValues& builtins = GetBuiltinParamValues();

    if (m_Serialize)
    {
        const bool recording = IsRecording();
        WriteCommand(kGfxCmd_SetShadersThreadable);
        for (GpuProgram* program : stages.programs)
            WritePointer(program);
        for (const GpuProgramParameters* parameters : stages.parameters)
            WritePointer(const_cast<GpuProgramParameters*>(parameters));
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            const GpuProgramParameters* parameters = stages.parameters[stage];
            if (stages.programs[stage] == nullptr)
                continue;
            const uint32_t size = parameters->GetPrepareValuesMaximumBufferSize();
            const uint32_t offset = recording ? m_CommandQueue->GetCurrentSize() + 4 : 0;
            context.stageParameters[stage] = parameters;
            context.stageParameterOffsets[stage] = offset;
            WriteItem<uint32_t>(size);
            if (size == 0)
                continue;
            uint8_t* block = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(size, kQueueItemAlignment));
            // The values go straight into the queue: an array over the
            // reserved space that does not own it.
            dynamic_array<uint8_t> values;
            values.assign_external(block, block, block + size);
            bool missingTexture = false;
            parameters->PrepareValues(local, global, builtins, values, offset,
                                      recording ? &context.patchInfo : nullptr, &missingTexture);
            Assert(values.data() == block && values.size() <= size);
            // What the bound leaves over reads as zeros, so equal values
            // give equal commands.
            memset(block + values.size(), 0, RoundToQueueItem(size) - values.size());
            context.notReusable |= missingTexture;
        }
        Publish();
        return;
    }

    if (m_RealDevice == nullptr)
        return;
    if (m_RealDevice->IsThreadableShaderPath())
    {
        dynamic_array<uint8_t> values(kMemTempAlloc);
        const uint8_t* blocks[kShaderTypeCount] = {};
        GraphicsHelper::PrepareShaderParameterBuffer(stages.programs, stages.parameters, local, global, builtins,
                                                     values, blocks);
        m_RealDevice->SetShadersThreadable(stages.programs, stages.parameters, blocks);
    }
    else
    {
        m_RealDevice->SetShadersMainThread(subPrograms, localProperties, globalProperties);
    }
    m_RealDevice->ClearTransformChangedBits();
}
