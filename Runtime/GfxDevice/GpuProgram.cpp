#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"

const char kGpuProgramUnrecognisedTypeMessage[] =
    "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset "
    "from an old Kavex version.";

namespace
{
ProfilerInformation kProfileCreateGpuProgram("CreateGpuProgram", kProfilerRender);

// The message is logged with the flags the shader loader's reports carry.
const LogMessageFlags kGpuProgramUnrecognisedTypeFlags = kLogFlagScriptingWarning;

bool IsGLSLType(ShaderGpuProgramType type)
{
    return type >= kShaderGpuProgramGLSLFirst && type <= kShaderGpuProgramGLSLLast;
}

bool IsOtherPlatformType(ShaderGpuProgramType type)
{
    return type >= kShaderGpuProgramOtherPlatformFirst && type <= kShaderGpuProgramOtherPlatformLast;
}

bool IsMetalType(ShaderGpuProgramType type)
{
    return type >= kShaderGpuProgramMetalFirst && type <= kShaderGpuProgramMetalLast;
}

bool IsOpenGLRenderer(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

GpuProgramTarget TargetOfDevice(const GfxDevice* device)
{
    GpuProgramTarget target;
    if (device != nullptr)
        target.renderer = device->GetRenderer();
    return target;
}
} // namespace

GpuProgram::GpuProgram()
{
    for (int32_t& binding : m_ChannelBindings)
        binding = -1;
}

GpuProgram::~GpuProgram() = default;

void GpuProgram::SetChannelBindings(const int32_t (&bindings)[kShaderChannelCount])
{
    memcpy(m_ChannelBindings, bindings, sizeof(m_ChannelBindings));
}

CreateGpuProgramOutput::CreateGpuProgramOutput()
    : m_CreatedParams(nullptr), m_ChannelMask(static_cast<ShaderChannelMask>(-1)), m_NamesSet(nullptr),
      m_ShaderName(nullptr), m_CanCompile(false)
{
    for (int32_t& binding : m_ChannelBindings)
        binding = -1;
}

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    KAVEX_DELETE(m_CreatedParams, kMemShader);
}

GpuProgramParameters* CreateGpuProgramOutput::CreateParams()
{
    KAVEX_DELETE(m_CreatedParams, kMemShader);
    m_CreatedParams = KAVEX_NEW(GpuProgramParameters, kMemShader)();
    return m_CreatedParams;
}

bool GpuProgramTarget::ListsGLSLType(ShaderGpuProgramType type) const
{
    Assert(glslTypeCount >= 0 && glslTypeCount <= kMaxSupportedGLSLProgramTypes);
    for (int i = 0; i < glslTypeCount; ++i)
        if (glslTypes[i] == type)
            return true;
    return false;
}

GpuProgramTarget GetCurrentGpuProgramTarget()
{
    return TargetOfDevice(GetUncheckedGfxDevice());
}

GpuProgramTarget GetRealGpuProgramTarget()
{
    return TargetOfDevice(GetUncheckedRealGfxDevice());
}

GpuProgramUsable CheckGpuProgramUsable(ShaderGpuProgramType type, const GpuProgramTarget& target)
{
    if (target.renderer == kGfxRendererNull)
        return kGpuProgramUsable;
    if (type == kShaderGpuProgramNeverCreated || type == kShaderGpuProgramNeverCreatedLast || IsOtherPlatformType(type))
        return kGpuProgramNotUsable;
    if (IsGLSLType(type))
        return IsOpenGLRenderer(target.renderer) && target.ListsGLSLType(type) ? kGpuProgramUsable
                                                                               : kGpuProgramNotUsable;
    if (IsMetalType(type))
        return target.renderer == kGfxRendererMetal ? kGpuProgramUsable : kGpuProgramNotUsable;
    return kGpuProgramUsable;
}

GpuProgramUsable CheckGpuProgramUsable(ShaderGpuProgramType type)
{
    return CheckGpuProgramUsable(type, GetCurrentGpuProgramTarget());
}

GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                             CreateGpuProgramOutput& output, const GpuProgramTarget& target)
{
    PROFILER_AUTO(kProfileCreateGpuProgram);
    if (type == kShaderGpuProgramNeverCreated || type == kShaderGpuProgramNeverCreatedLast || IsOtherPlatformType(type))
        return nullptr;
    if (IsGLSLType(type))
    {
        if (!IsOpenGLRenderer(target.renderer) || !target.ListsGLSLType(type))
            return nullptr;
        return KAVEX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(type, source, output);
    }
    if (IsMetalType(type))
    {
        if (target.renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = CreateMetalShaderTrexel(type, source);
        if (program != nullptr)
            program->SetChannelBindings(output.m_ChannelBindings);
        return program;
    }
    DebugStringToFile(kGpuProgramUnrecognisedTypeMessage, 0, __FILE__, __LINE__, kGpuProgramUnrecognisedTypeFlags);
    return nullptr;
}

GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                             CreateGpuProgramOutput& output)
{
    return CreateGpuProgram(type, source, output, GetRealGpuProgramTarget());
}
