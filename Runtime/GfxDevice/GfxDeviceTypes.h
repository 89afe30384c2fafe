#pragma once

#include <cstdint>

// The records through which the player and the platform layers name render
// targets: texture identifiers, render-surface records and their
// descriptions, and the render-target set-up handed to a device. A device
// keeps its own data in a record derived from RenderSurfaceBase.

// The engine's identifier of a texture on the device; 0 is no texture.
// Ordered by value.
struct TextureID
{
    uint32_t m_ID = 0;

    TextureID() {}
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
    bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
    bool operator<(const TextureID& other) const { return m_ID < other.m_ID; }
};

// The engine's identifier of a compute buffer on the device; 0 is none.
struct ComputeBufferID
{
    uint32_t m_ID = 0;

    ComputeBufferID() {}
    explicit ComputeBufferID(uint32_t id) : m_ID(id) {}
    bool IsValid() const { return m_ID != 0; }
    bool operator==(const ComputeBufferID& other) const { return m_ID == other.m_ID; }
    bool operator!=(const ComputeBufferID& other) const { return m_ID != other.m_ID; }
};

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4
};

// The depth and stencil a surface or a context's pixel format asks for.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,                // no depth, no stencil
    kDepthFormatMin16bits_NoStencil = 1, // 16-bit depth
    kDepthFormatMin24bits_Stencil = 2    // 24-bit depth with 8-bit stencil
};

// How a surface was made; bits.
enum SurfaceCreateFlags : uint32_t
{
    kSurfaceCreateFlagNone = 0,
    // The surface stands for a target the device does not own (a drawable,
    // a window's buffer), or the device could not make it: nothing to
    // allocate or free on the GPU.
    kSurfaceCreateNeverUsed = 0x40,
    // Rendered to without memory behind it where the device can
    // (GraphicsCaps::hasMemorylessRenderTargets): nothing loaded or stored.
    kSurfaceCreateMemoryless = 0x2000
};

// What to do with a target's contents when rendering to it starts.
enum RenderBufferLoadAction : int32_t
{
    kRenderBufferLoad = 0,
    kRenderBufferClear = 1,
    kRenderBufferDontCare = 2
};

// What to do with a target's contents when rendering to it ends.
enum RenderBufferStoreAction : int32_t
{
    kRenderBufferStore = 0,
    kRenderBufferDontCareStore = 1
};

// One render surface as every device sees it. A device with data of its
// own (textures, framebuffers) derives its record from this one.
struct RenderSurfaceBase
{
    TextureID textureID;
    int width = 0;
    int height = 0;
    int samples = 1;
    int depth = 0;                           // volume depth or slice count
    uint32_t flags = kSurfaceCreateFlagNone; // SurfaceCreateFlags
    TextureDimension dim = kTexDim2D;
    // RenderBufferLoadAction and RenderBufferStoreAction, as scripts read
    // and write them.
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
    bool colorSurface = false;
    bool backBuffer = false;

    virtual ~RenderSurfaceBase() {}
};

// The size and kind of a surface a platform layer asks for.
struct RenderSurfaceDesc
{
    int width = 0;
    int height = 0;
    int depth = 1;
    int samples = 1;
    int backBuffer = 0; // non-zero: the surface stands for the back buffer
};

const int kMaxSupportedRenderTargets = 8;

// The targets of the next draws: colour surfaces 0..colorCount-1 and one
// depth surface, a mip level, a cube face (-1 for none) and the load
// actions.
struct GfxRenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int cubemapFace = -1;
    int depthSlice = 0;
    RenderBufferLoadAction colorLoadAction[kMaxSupportedRenderTargets] = {};
    RenderBufferLoadAction depthLoadAction = kRenderBufferLoad;
};

// Single-pass stereo rendering; the client keeps the mode.
enum SinglePassStereo : int32_t
{
    kSinglePassStereoNone = 0,
    kSinglePassStereoSideBySide = 1,
    kSinglePassStereoInstancing = 2
};

// How a texture upload's data is handed over; bits.
enum TextureUploadFlags : uint32_t
{
    kUploadTextureDefault = 0,
    kUploadTextureDataByPointer = 1, // the data outlives the upload
    kUploadTextureDontUseSubImage = 2,
    kUploadTextureOSDrawingCompatible = 4,
    kUploadTextureLinearData = 8
};

// What a texture's pixels mean to the sampler.
enum TextureUsageMode : int32_t
{
    kTexUsageNone = 0,
    kTexUsageLightmapDoubleLDR = 1,
    kTexUsageLightmapRGBM = 2,
    kTexUsageNormalmapDXT5nm = 3,
    kTexUsageNormalmapPlain = 4,
    // The names the image code decodes by: a plain normal map is unpacked
    // from [0, 1] to [-1, 1]; 3 and 6 have no decoding of their own.
    kTexUsageSignedUnpack = kTexUsageNormalmapPlain,
    kTexUsageRGBMEncoded = 5,
    kTexUsageDoubleLDR = 7
};

// How a render surface is used when it moves into or out of fast memory.
enum SurfaceUsage : int32_t
{
    kSurfaceUsageDefault = 0,
    kSurfaceUsageRenderTarget = 1
};

// Which parts of a surface move into fast memory; bits.
enum FastMemoryFlags : uint32_t
{
    kFastMemoryNone = 0,
    kFastMemorySpillTop = 1,
    kFastMemoryFinalTarget = 2
};

// What the next draw call is for (frame capture and statistics).
enum GfxDrawCallType : int32_t
{
    kGfxDrawCallTypeUnknown = 0,
    kGfxDrawCallTypeMesh = 1,
    kGfxDrawCallTypeDynamic = 2,
    kGfxDrawCallTypeImmediate = 3,
    kGfxDrawCallTypeCompute = 4
};

// The batch counters AddBatchStats adds to.
enum GfxBatchStatsType : int32_t
{
    kGfxBatchStatsDynamic = 0,
    kGfxBatchStatsStatic = 1,
    kGfxBatchStatsInstanced = 2
};

// Pointer-sized opaque handles of a device's compute programs and compute
// constant buffers; null is none.
struct ComputeProgramHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};
struct ConstantBufferHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};

// The hidden counter of an append or counter compute buffer as a kernel
// binds it.
struct ComputeBufferCounter
{
    int32_t bindIndex = -1;
    int32_t offset = 0;
};

// The tile size a sparse texture is made of.
struct SparseTextureTileSize
{
    int32_t width = 1;
    int32_t height = 1;
};

class GfxBuffer;

// One vertex stream of a draw: the buffer holding it and its vertex size.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0; // bytes
};

// One range of a DrawBuffers call. With an index buffer, indexCount
// indices from byte firstIndexByte, each added to baseVertex; without,
// vertexCount vertices from firstVertex. vertexCount bounds the vertices
// the indices reach either way (statistics).
struct DrawBuffersRange
{
    int32_t topology = 0; // GfxPrimitiveType
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0; // 0 draws once without instancing
};
