#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

// The OpenGL program of a GLSL-family type. Until the GL device compiles
// and links programs this is its least form: the program is made, reports
// no channels and no parameters, and stays not supported, so a shader
// falls back exactly as it does for a program that fails to compile.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    enum
    {
        kImplementationTypeGLES = 6
    };
    GlslGpuProgramGLES(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source, CreateGpuProgramOutput& output);
    ShaderGpuProgramType GetType() const { return m_Type; }

private:
    ShaderGpuProgramType m_Type;
};
