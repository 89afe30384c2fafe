#include "Runtime/Shaders/SubProgram.h"

#include "Runtime/Logging/Assertions.h"

namespace Trexel
{
void SubProgram::SetGpuProgram(GpuProgram* program, int32_t kind)
{
    Assert(kind >= 0 && kind <= kGpuProgramStageVertexAndFragment);
    m_GpuProgram = program;
    m_GpuProgramStageKind = kind;
}
} // namespace Trexel
