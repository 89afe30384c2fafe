#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our own small Metal and QuartzCore layer: the objects the shell's render
// surfaces and the Metal device use (devices, textures and their
// descriptors, command queues and buffers, the view's Metal layer and its
// drawables), held in memory. Linux has no Metal driver, so nothing here
// reaches a GPU: textures are records of what was asked, command buffers
// log what was encoded and presented, and the layer hands out drawables
// sized as it is told. The framework is "opened" at run time as on a
// system where it may be missing: OpenMetalFramework is null until a
// process (a test) installs devices, so the player never picks Metal and
// renders through its OpenGL path.
//
// Objects are shared by reference (a null reference is Metal's nil). Main
// thread only.

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatDepth32Float_Stencil8 = 260
};

enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4
};

// Resource options: the storage mode bits.
enum MTLResourceOptions : uint32_t
{
    MTLResourceStorageModeShared = 0,
    MTLResourceStorageModeManaged = 16,
    MTLResourceStorageModePrivate = 32
};

enum MTLTextureUsage : uint32_t
{
    MTLTextureUsageUnknown = 0,
    MTLTextureUsageShaderRead = 1,
    MTLTextureUsageShaderWrite = 2,
    MTLTextureUsageRenderTarget = 4
};

class MTLDevice;
class MTLTexture;
class MTLCommandQueue;
class MTLCommandBuffer;
class CAMetalDrawable;
typedef std::shared_ptr<MTLDevice> MTLDeviceRef;
typedef std::shared_ptr<MTLTexture> MTLTextureRef;
typedef std::shared_ptr<MTLCommandQueue> MTLCommandQueueRef;
typedef std::shared_ptr<MTLCommandBuffer> MTLCommandBufferRef;
typedef std::shared_ptr<CAMetalDrawable> CAMetalDrawableRef;

// A size in pixels, as the layer reports its drawable size.
struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

struct MTLTextureDescriptor
{
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
    uint32_t arrayLength = 1;
    uint32_t resourceOptions = MTLResourceStorageModeShared;
    uint32_t usage = MTLTextureUsageShaderRead;

    // A 2D descriptor; with `mipmapped` the full chain down to 1x1.
    static MTLTextureDescriptor Texture2DDescriptor(MTLPixelFormat format, uint32_t width, uint32_t height,
                                                    bool mipmapped);
};

// Whether texture descriptors have a usage property (Metal before it did
// not); true here.
bool MTLTextureDescriptorHasUsageProperty();

class MTLTexture
{
public:
    MTLTexture(const MTLTextureDescriptor& descriptor, uint64_t serial) : m_Descriptor(descriptor), m_Serial(serial) {}
    const MTLTextureDescriptor& GetDescriptor() const { return m_Descriptor; }
    uint32_t GetWidth() const { return m_Descriptor.width; }
    uint32_t GetHeight() const { return m_Descriptor.height; }
    MTLPixelFormat GetPixelFormat() const { return m_Descriptor.pixelFormat; }
    uint32_t GetSampleCount() const { return m_Descriptor.sampleCount; }
    MTLTextureType GetTextureType() const { return m_Descriptor.textureType; }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const std::string& label) { m_Label = label; }
    // The order of creation in the process, from 1.
    uint64_t GetSerial() const { return m_Serial; }

private:
    MTLTextureDescriptor m_Descriptor;
    std::string m_Label;
    uint64_t m_Serial;
};

class MTLDevice : public std::enable_shared_from_this<MTLDevice>
{
public:
    MTLDevice(const std::string& name, bool lowPower) : m_Name(name), m_LowPower(lowPower) {}

    const std::string& GetName() const { return m_Name; }
    bool IsLowPower() const { return m_LowPower; }
    // Older devices do not answer supportsTextureSampleCount: at all.
    bool RespondsToSupportsTextureSampleCount() const { return m_AnswersSampleCounts; }
    bool SupportsTextureSampleCount(uint32_t count) const;
    // A new texture as described; null when the description is invalid
    // (a zero size, a sample count above 1 on a texture that is not
    // multisampled) or the device was told to fail.
    MTLTextureRef NewTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLCommandQueueRef NewCommandQueue();

    // What a test sets up: the sample counts the device supports (1, 2 and
    // 4 by default), whether it answers the query, failing allocations.
    void SetSupportedSampleCounts(const std::vector<uint32_t>& counts) { m_SampleCounts = counts; }
    void SetAnswersSampleCountQuery(bool answers) { m_AnswersSampleCounts = answers; }
    void SetTextureCreationFails(bool fails) { m_TextureCreationFails = fails; }
    // Textures and queues made so far.
    uint64_t GetTexturesCreated() const { return m_TexturesCreated; }
    uint64_t GetCommandQueuesCreated() const { return m_QueuesCreated; }

private:
    std::string m_Name;
    bool m_LowPower;
    bool m_AnswersSampleCounts = true;
    bool m_TextureCreationFails = false;
    std::vector<uint32_t> m_SampleCounts = {1, 2, 4};
    uint64_t m_TexturesCreated = 0;
    uint64_t m_QueuesCreated = 0;
};

class MTLCommandQueue
{
public:
    explicit MTLCommandQueue(const MTLDeviceRef& device) : m_Device(device) {}
    const MTLDeviceRef& GetDevice() const { return m_Device; }
    MTLCommandBufferRef CommandBuffer();

private:
    MTLDeviceRef m_Device;
};

// What a command buffer was asked to do, in order.
struct MTLCommandRecord
{
    enum Kind
    {
        kBlit,    // a full-screen copy of `source` over `destination`
        kPresent, // presentation of `drawable`
        kCommit
    };
    Kind kind;
    MTLTextureRef source;
    MTLTextureRef destination;
    CAMetalDrawableRef drawable;
};

class MTLCommandBuffer
{
public:
    void PresentDrawable(const CAMetalDrawableRef& drawable);
    // Draws `source` over the whole of `destination`.
    void EncodeBlit(const MTLTextureRef& source, const MTLTextureRef& destination);
    void Commit();
    bool IsCommitted() const { return m_Committed; }
    const std::vector<MTLCommandRecord>& GetRecords() const { return m_Records; }

private:
    std::vector<MTLCommandRecord> m_Records;
    bool m_Committed = false;
};

class CAMetalDrawable
{
public:
    explicit CAMetalDrawable(const MTLTextureRef& texture) : m_Texture(texture) {}
    const MTLTextureRef& GetTexture() const { return m_Texture; }

private:
    MTLTextureRef m_Texture;
};

// The Metal layer of a view: its drawables have the layer's drawable size
// and pixel format.
class CAMetalLayer
{
public:
    void SetPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool GetPresentsWithTransaction() const { return m_PresentsWithTransaction; }
    void SetDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool GetDrawsAsynchronously() const { return m_DrawsAsynchronously; }
    void SetBackgroundColor(float r, float g, float b, float a);
    const float* GetBackgroundColor() const { return m_BackgroundColor; }
    void SetDevice(const MTLDeviceRef& device) { m_Device = device; }
    const MTLDeviceRef& GetDevice() const { return m_Device; }
    void SetPixelFormat(MTLPixelFormat format) { m_PixelFormat = format; }
    MTLPixelFormat GetPixelFormat() const { return m_PixelFormat; }
    void SetFramebufferOnly(bool value) { m_FramebufferOnly = value; }
    bool GetFramebufferOnly() const { return m_FramebufferOnly; }
    void SetDrawableSize(const CGSize& size) { m_DrawableSize = size; }
    const CGSize& GetDrawableSize() const { return m_DrawableSize; }

    // The next drawable; null without a device, with a zero drawable size,
    // or while the test holds drawables back (none free, as when the
    // compositor has not given one back).
    CAMetalDrawableRef NextDrawable();
    void SetDrawablesAvailable(bool available) { m_DrawablesAvailable = available; }
    uint64_t GetDrawablesVended() const { return m_DrawablesVended; }

private:
    bool m_PresentsWithTransaction = true;
    bool m_DrawsAsynchronously = false;
    float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    MTLDeviceRef m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    CGSize m_DrawableSize;
    bool m_DrawablesAvailable = true;
    uint64_t m_DrawablesVended = 0;
};

// The framework as opened at run time: its one entry point that lists the
// devices.
struct MetalFramework
{
    std::vector<MTLDeviceRef> (*copyAllDevices)();
};

// The framework of this process; null when it has none (the default).
const MetalFramework* OpenMetalFramework();
// Installs an in-memory framework listing these devices (empty: a framework
// without devices); UninstallMetalFramework takes it away again.
void InstallMetalFramework(const std::vector<MTLDeviceRef>& devices);
void UninstallMetalFramework();
