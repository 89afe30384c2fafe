#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

GlslGpuProgramGLES::GlslGpuProgramGLES(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                       CreateGpuProgramOutput& output)
    : m_Type(type)
{
    (void)source;
    (void)output;
    m_ImplementationType = kImplementationTypeGLES;
    // Marked while the program is built; nothing builds it yet.
    m_NotSupported = true;
}
