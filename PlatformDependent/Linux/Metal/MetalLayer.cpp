#include "PlatformDependent/Linux/Metal/MetalLayer.h"

#include <algorithm>

namespace
{
uint64_t s_TextureSerial = 0;
bool s_FrameworkInstalled = false;

std::vector<MTLDeviceRef>& InstalledDevices()
{
    static std::vector<MTLDeviceRef> devices;
    return devices;
}

std::vector<MTLDeviceRef> CopyInstalledDevices()
{
    return InstalledDevices();
}

const MetalFramework s_Framework = {CopyInstalledDevices};

MTLTextureRef MakeTexture(const MTLTextureDescriptor& descriptor)
{
    return std::make_shared<MTLTexture>(descriptor, ++s_TextureSerial);
}
} // namespace

MTLTextureDescriptor MTLTextureDescriptor::Texture2DDescriptor(MTLPixelFormat format, uint32_t width, uint32_t height,
                                                               bool mipmapped)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    if (mipmapped)
    {
        uint32_t levels = 1;
        for (uint32_t size = std::max(width, height); size > 1; size >>= 1)
            ++levels;
        descriptor.mipmapLevelCount = levels;
    }
    return descriptor;
}

bool MTLTextureDescriptorHasUsageProperty()
{
    return true;
}

bool MTLDevice::SupportsTextureSampleCount(uint32_t count) const
{
    return std::find(m_SampleCounts.begin(), m_SampleCounts.end(), count) != m_SampleCounts.end();
}

MTLTextureRef MTLDevice::NewTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    if (m_TextureCreationFails || descriptor.width == 0 || descriptor.height == 0 || descriptor.sampleCount == 0)
        return nullptr;
    const bool multisampled = descriptor.textureType == MTLTextureType2DMultisample;
    if (!multisampled && descriptor.sampleCount != 1)
        return nullptr;
    if (multisampled && !SupportsTextureSampleCount(descriptor.sampleCount))
        return nullptr;
    ++m_TexturesCreated;
    return MakeTexture(descriptor);
}

MTLCommandQueueRef MTLDevice::NewCommandQueue()
{
    ++m_QueuesCreated;
    return std::make_shared<MTLCommandQueue>(shared_from_this());
}

MTLCommandBufferRef MTLCommandQueue::CommandBuffer()
{
    return std::make_shared<MTLCommandBuffer>();
}

void MTLCommandBuffer::PresentDrawable(const CAMetalDrawableRef& drawable)
{
    m_Records.push_back({MTLCommandRecord::kPresent, nullptr, nullptr, drawable});
}

void MTLCommandBuffer::EncodeBlit(const MTLTextureRef& source, const MTLTextureRef& destination)
{
    m_Records.push_back({MTLCommandRecord::kBlit, source, destination, nullptr});
}

void MTLCommandBuffer::Commit()
{
    m_Records.push_back({MTLCommandRecord::kCommit, nullptr, nullptr, nullptr});
    m_Committed = true;
}

void CAMetalLayer::SetBackgroundColor(float r, float g, float b, float a)
{
    m_BackgroundColor[0] = r;
    m_BackgroundColor[1] = g;
    m_BackgroundColor[2] = b;
    m_BackgroundColor[3] = a;
}

CAMetalDrawableRef CAMetalLayer::NextDrawable()
{
    const uint32_t width = static_cast<uint32_t>(m_DrawableSize.width);
    const uint32_t height = static_cast<uint32_t>(m_DrawableSize.height);
    if (m_Device == nullptr || !m_DrawablesAvailable || width == 0 || height == 0)
        return nullptr;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2DDescriptor(m_PixelFormat, width, height, false);
    descriptor.usage =
        m_FramebufferOnly ? MTLTextureUsageRenderTarget : (MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
    ++m_DrawablesVended;
    return std::make_shared<CAMetalDrawable>(MakeTexture(descriptor));
}

const MetalFramework* OpenMetalFramework()
{
    return s_FrameworkInstalled ? &s_Framework : nullptr;
}

void InstallMetalFramework(const std::vector<MTLDeviceRef>& devices)
{
    InstalledDevices() = devices;
    s_FrameworkInstalled = true;
}

void UninstallMetalFramework()
{
    InstalledDevices().clear();
    s_FrameworkInstalled = false;
}
