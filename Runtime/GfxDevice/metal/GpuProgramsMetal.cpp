#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
class MetalGpuProgram : public GpuProgram
{
public:
    enum
    {
        kImplementationKindMetal = 2
    };
    MetalGpuProgram()
    {
        m_ImplementationKind = kImplementationKindMetal;
        m_NotSupported = true;
    }
};
} // namespace

GpuProgram* CreateMetalShaderTrexel(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source)
{
    (void)type;
    if (source.size() < sizeof(uint32_t))
        return nullptr;
    return KAVEX_NEW(MetalGpuProgram, kMemGfxDevice)();
}
