#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/Graphics/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/PluginInterface/IKavexRenderingExtensions.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgram.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"
#include "Runtime/Utilities/Format.h"

namespace GfxClientOpsTest
{
// FNV-1a over bytes: what an upload delivered, in a few characters.
uint32_t Digest(const void* data, size_t size)
{
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

core::string DataText(const void* data, size_t size)
{
    if (data == nullptr)
        return "null";
    return Format("%zu:%08x", size, Digest(data, size));
}

// A real device that writes down each call of the client's operations with
// its arguments as text, naming the objects it made itself (buffers "b1",
// surfaces "s1", pose buffers "p1"), so the ways of reaching it can be
// compared call for call and a client object leaking through shows as an
// unnamed one. Run by one thread at a time; the test reads it after a wait
// on the worker.
class GfxDeviceRecorder : public GfxDeviceNull
{
public:
    // Under the mutex: the render thread writes it while the test thread
    // may look.
    std::vector<core::string> calls;
    Mutex callsMutex;
    void Log(const core::string& text)
    {
        Mutex::AutoLock lock(callsMutex);
        calls.push_back(text);
    }
    std::vector<core::string> CopyCalls()
    {
        Mutex::AutoLock lock(callsMutex);
        return calls;
    }
    std::map<const void*, core::string> names;
    // Where BeginBufferWrite lets a write land: memory of each buffer's
    // own, so that two mapped at once do not overlap. At most
    // kMaxMappedBytes.
    static const size_t kMaxMappedBytes = 256;
    std::map<const GfxBuffer*, std::vector<uint8_t>> mapped;
    // The first address of each upload's data, to tell a kept pointer from
    // a copy.
    const void* lastUploadData = nullptr;
    SparseTextureTileSize sparseTile{32, 16};
    GpuProgram* programToCreate = nullptr;
    RenderSurfaceBase backColor;
    RenderSurfaceBase backDepth;

    GfxDeviceRecorder()
    {
        backColor.colorSurface = true;
        backColor.backBuffer = true;
        backColor.width = 640;
        backColor.height = 480;
        backDepth.backBuffer = true;
        backDepth.width = 640;
        backDepth.height = 480;
        GfxDeviceNull::SetBackBufferColorDepthSurface(&backColor, &backDepth);
        names[&backColor] = "backColor";
        names[&backDepth] = "backDepth";
        names[nullptr] = "-";
        // Binds as a render thread can: programs with prepared values.
        m_ThreadableShaderPath = true;
    }

    core::string Name(const void* object)
    {
        auto found = names.find(object);
        return found != names.end() ? found->second : core::string("?");
    }
    core::string Add(const void* object, const char* prefix)
    {
        int count = 0;
        for (const auto& entry : names)
            count += entry.second.c_str()[0] == prefix[0] && entry.second.size() > 1 &&
                             entry.second.c_str()[1] >= '0' && entry.second.c_str()[1] <= '9'
                         ? 1
                         : 0;
        const core::string name = Format("%s%d", prefix, count + 1);
        names[object] = name;
        return name;
    }

    // Programs and properties.
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override
    {
        core::string text = Format("SetTextures %d %d", stage, count);
        for (int i = 0; i < count; ++i)
            text += Format(" %u/%d/%d", textures[i].texture.m_ID, textures[i].textureUnit, textures[i].samplerUnit);
        Log(text);
    }
    void SetSamplers(ShaderType stage, int count, const GfxSamplerParam* samplers) override
    {
        core::string text = Format("SetSamplers %d %d", stage, count);
        for (int i = 0; i < count; ++i)
            text += Format(" %u/%d", samplers[i].sampler, samplers[i].bindPoint);
        Log(text);
    }
    void SetTextureSamplingParams(TextureID texture, const GfxTextureSamplingParams& p) override
    {
        Log(Format("SetTextureSamplingParams %u %d %d %d %d %d %g %d %d", texture.m_ID, p.filterMode,
                               p.wrapU, p.wrapV, p.wrapW, p.anisoLevel, p.mipBias, p.hasMips, p.shadowSamplingMode));
    }
    void UpdateConstantBuffer(int name, size_t size, const void* data) override
    {
        Log(Format("UpdateConstantBuffer %d %zu ", name, size) + DataText(data, size));
    }
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override
    {
        (void)output;
        Log(Format("CreateGpuProgram %d ", type) + DataText(source.data(), source.size()) +
                        (Thread::CurrentThreadIsMainThread() ? " main" : " render"));
        return programToCreate;
    }
    void DestroyGpuProgram(const GpuProgram* program) override
    {
        Log(Format("DestroyGpuProgram %s", program == programToCreate ? "created" : "other"));
    }
    void DestroySubProgram(Trexel::SubProgram* subProgram) override
    {
        Log(Format("DestroySubProgram %p", static_cast<void*>(subProgram)));
    }

    // Buffers and draws.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override
    {
        GfxBuffer* buffer = KAVEX_NEW(GfxBuffer, kMemGfxDevice)(desc);
        OnCreateBuffer(buffer);
        Log(Format("CreateBuffer %s %zu ", Add(buffer, "b").c_str(), desc.size) +
                        DataText(initialData, desc.size));
        return buffer;
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) override
    {
        Log("UpdateBuffer " + Name(buffer) + " " + DataText(data, size));
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Log(Format("BeginBufferWrite %s %zu %zu", Name(buffer).c_str(), offset, size));
        if (size > kMaxMappedBytes)
            return nullptr;
        std::vector<uint8_t>& memory = mapped[buffer];
        memory.assign(kMaxMappedBytes, 0);
        return memory.data();
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        std::vector<uint8_t>& memory = mapped[buffer];
        memory.resize(kMaxMappedBytes);
        Log(Format("EndBufferWrite %s %zu ", Name(buffer).c_str(), bytesWritten) +
            DataText(memory.data(), std::min(bytesWritten, kMaxMappedBytes)));
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        Log("DeleteBuffer " + Name(buffer));
        GfxDeviceNull::DeleteBuffer(buffer);
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        (void)channels;
        return &declaration;
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     ShaderChannelMask channels) override
    {
        core::string text = "DrawBuffers " + Name(indexBuffer);
        for (int i = 0; i < streamCount; ++i)
            text += Format(" %s/%u", Name(streams[i].buffer).c_str(), streams[i].stride);
        for (int i = 0; i < rangeCount; ++i)
            text += Format(" [%d %u %u %u %u %u %u]", ranges[i].topology, ranges[i].firstIndexByte,
                           ranges[i].indexCount, ranges[i].baseVertex, ranges[i].firstVertex, ranges[i].vertexCount,
                           ranges[i].instanceCount);
        text += Format(" %s %x", decl == &declaration ? "decl" : "?", channels);
        Log(text);
    }
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             VertexDeclaration* decl, ShaderChannelMask channels, GfxPrimitiveType topology,
                             ComputeBufferID argsBuffer, uint32_t argsOffset) override
    {
        core::string text = "DrawBuffersIndirect " + Name(indexBuffer);
        for (int i = 0; i < streamCount; ++i)
            text += Format(" %s/%u", Name(streams[i].buffer).c_str(), streams[i].stride);
        text += Format(" %s %x %d %u %u", decl == &declaration ? "decl" : "?", channels, topology, argsBuffer.m_ID,
                       argsOffset);
        Log(text);
    }
    void AddBatchStats(GfxBatchStatsType type, int primitives, int vertices, int objects, uint64_t time) override
    {
        Log(Format("AddBatchStats %d %d %d %d %llu", type, primitives, vertices, objects,
                               static_cast<unsigned long long>(time)));
    }
    void AddSetPassStat() override { Log("AddSetPassStat"); }
    // The last reference is dropped here, whichever thread runs it.
    void ReleaseSharedMeshData(SharedMeshData* data) override
    {
        Log(Format("ReleaseSharedMeshData %d", static_cast<int>(data->GetRefCount())));
        GfxDeviceNull::ReleaseSharedMeshData(data);
    }
    void ReleaseSharedTextureData(SharedTextureData* data) override
    {
        Log(Format("ReleaseSharedTextureData %d %zu", static_cast<int>(data->GetRefCount()), data->GetDataSize()));
        GfxDeviceNull::ReleaseSharedTextureData(data);
    }
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        GPUSkinPoseBuffer* pose = new GPUSkinPoseBuffer();
        Log("CreateGPUSkinPoseBuffer " + Add(pose, "p"));
        return pose;
    }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose) override
    {
        Log("DeleteGPUSkinPoseBuffer " + Name(pose));
        delete pose;
    }
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* pose, SkinMeshInfo* skin) override
    {
        Log(Format("UpdateSkinPoseBuffer %s %p", Name(pose).c_str(), static_cast<void*>(skin)));
    }
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skinBuffer, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, ShaderChannelMask channels,
                   bool last) override
    {
        Log(Format("SkinOnGPU %s/%u %s %s %s %d %d %x %d", Name(source.buffer).c_str(), source.stride,
                               Name(skinBuffer).c_str(), Name(pose).c_str(), Name(destination).c_str(), vertexCount,
                               bonesPerVertex, channels, last));
    }

    // Surfaces and targets.
    RenderSurfaceBase* AllocRenderSurface(bool color) override
    {
        RenderSurfaceBase* surface = GfxDeviceNull::AllocRenderSurface(color);
        Log(Format("AllocRenderSurface %s %d", Add(surface, "s").c_str(), color));
        return surface;
    }
    void DeallocRenderSurface(RenderSurfaceBase* surface) override
    {
        Log("DeallocRenderSurface " + Name(surface));
        GfxDeviceNull::DeallocRenderSurface(surface);
    }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* s, int32_t format) override
    {
        Log(Format("CreateColorRenderSurfacePlatform %s %u %dx%d %d %d", Name(s).c_str(),
                               s->textureID.m_ID, s->width, s->height, s->samples, format));
        return format != kFailingFormat;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* s, DepthBufferFormat format) override
    {
        Log(Format("CreateDepthRenderSurfacePlatform %s %u %dx%d %d", Name(s).c_str(),
                               s->textureID.m_ID, s->width, s->height, format));
        return true;
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* s) override
    {
        Log("DestroyRenderSurfacePlatform " + Name(s));
    }
    void AliasRenderSurfacePlatform(RenderSurfaceBase* s, TextureID previous) override
    {
        Log(Format("AliasRenderSurfacePlatform %s %u %u", Name(s).c_str(), s->textureID.m_ID,
                               previous.m_ID));
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        core::string text = Format("SetRenderTargets %d", setup.colorCount);
        for (int i = 0; i < setup.colorCount; ++i)
            text += " " + Name(setup.color[i]);
        text += " " + Name(setup.depth) + Format(" %d %d", setup.mipLevel, setup.cubemapFace);
        Log(text);
    }
    void Clear(uint32_t flags, const ColorRGBAf& c, float depth, uint32_t stencil) override
    {
        Log(Format("Clear %u %g %g %g %g %g %u", flags, c.r, c.g, c.b, c.a, depth, stencil));
    }
    void RenderTargetBarrier() override { Log("RenderTargetBarrier"); }
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override
    {
        Log("ResolveColorSurface " + Name(src) + " " + Name(dst));
    }
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Log("ResolveDepthIntoTexture " + Name(color) + " " + Name(depth));
    }
    void DiscardContents(RenderSurfaceBase*& s) override { Log("DiscardContents " + Name(s)); }
    void SetSurfaceFlags(RenderSurfaceBase* s, uint32_t flags) override
    {
        Log(Format("SetSurfaceFlags %s %u", Name(s).c_str(), flags));
    }
    void SwitchColorRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* s, SurfaceUsage usage, uint32_t flags,
                                                        bool copy, float residency) override
    {
        Log(Format("SwitchColorIntoFastMemory %s %d %u %d %g", Name(s).c_str(), usage, flags, copy,
                               residency));
    }
    void SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* s, bool copy) override
    {
        Log(Format("SwitchDepthOutOfFastMemory %s %d", Name(s).c_str(), copy));
    }
    void SwitchColorRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* s, bool copy) override
    {
        Log(Format("SwitchColorOutOfFastMemory %s %d", Name(s).c_str(), copy));
    }
    void SwitchDepthRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* s, bool sampleable, SurfaceUsage usage,
                                                        uint32_t flags, bool copy, float residency) override
    {
        Log(Format("SwitchDepthIntoFastMemory %s %d %d %u %d %g", Name(s).c_str(), sampleable, usage, flags, copy,
                   residency));
    }
    void GenerateRenderSurfaceMips(RenderSurfaceBase* s) override { Log("GenerateMips " + Name(s)); }

    // Textures.
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, int32_t format, int mipCount, uint32_t flags, TextureUsageMode usage) override
    {
        lastUploadData = data;
        Log(Format("UploadTexture2D %u %d %dx%d %d %d %u %d ", texture.m_ID, dimension, width, height,
                               format, mipCount, flags, usage) +
                        DataText(data, static_cast<size_t>(dataSize)));
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip, int x, int y, int width,
                                int height, int32_t format) override
    {
        lastUploadData = data;
        Log(Format("UploadTextureSubData2D %u %d %d,%d %dx%d %d ", texture.m_ID, mip, x, y, width, height,
                               format) +
                        DataText(data, static_cast<size_t>(dataSize)));
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int32_t format, int mipCount, uint32_t flags) override
    {
        lastUploadData = data;
        Log(Format("UploadTextureCube %u %d %d %d %d %u ", texture.m_ID, faceDataSize, size, format,
                               mipCount, flags) +
                        DataText(data, static_cast<size_t>(dataSize)));
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int32_t format, int mipCount, uint32_t flags) override
    {
        lastUploadData = data;
        Log(Format("UploadTexture3D %u %dx%dx%d %d %d %u ", texture.m_ID, width, height, depth, format,
                               mipCount, flags) +
                        DataText(data, static_cast<size_t>(dataSize)));
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int slices, int32_t format, int mipCount, uint32_t flags) override
    {
        lastUploadData = data;
        Log(Format("UploadTexture2DArray %u %zu %dx%d %d %d %d %u ", texture.m_ID, elementSize, width,
                               height, slices, format, mipCount, flags) +
                        DataText(data, elementSize * static_cast<size_t>(slices)));
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int cubes,
                                int32_t format, int mipCount, uint32_t flags) override
    {
        lastUploadData = data;
        Log(Format("UploadTextureCubeArray %u %zu %d %d %d %d %u ", texture.m_ID, faceDataSize, size,
                               cubes, format, mipCount, flags) +
                        DataText(data, faceDataSize * static_cast<size_t>(cubes) * 6));
    }
    void DeleteTexture(TextureID texture) override { Log(Format("DeleteTexture %u", texture.m_ID)); }
    void CopyTexture(TextureID src, TextureID dst) override
    {
        Log(Format("CopyTexture %u %u", src.m_ID, dst.m_ID));
    }
    void CopyTexture(TextureID src, int se, int sm, int smc, TextureID dst, int de, int dm, int dmc) override
    {
        Log(Format("CopyTexture %u %d %d %d %u %d %d %d", src.m_ID, se, sm, smc, dst.m_ID, de, dm, dmc));
    }
    void CopyTexture(TextureID src, int se, int sm, int smc, int sx, int sy, int sw, int sh, TextureID dst, int de,
                     int dm, int dmc, int dx, int dy) override
    {
        Log(Format("CopyTexture %u %d %d %d %d %d %d %d %u %d %d %d %d %d", src.m_ID, se, sm, smc, sx, sy,
                               sw, sh, dst.m_ID, de, dm, dmc, dx, dy));
    }
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int32_t format,
                                              int mipCount) override
    {
        Log(
            Format("CreateSparseTexture %u %dx%d %d %d", texture.m_ID, width, height, format, mipCount));
        return sparseTile;
    }
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int pitch) override
    {
        Log(Format("UploadSparseTextureTile %u %d,%d %d %d ", texture.m_ID, tileX, tileY, mip, pitch) +
                        DataText(data, static_cast<size_t>(dataSize)));
    }

    // Render state and transforms.
    void InvalidateState() override { Log("InvalidateState"); }
    void SetMaxBufferedFrames(int frames) override { Log(Format("SetMaxBufferedFrames %d", frames)); }
    void SetUserBackfaceMode(bool enable) override { Log(Format("SetUserBackfaceMode %d", enable)); }
    void SetForceCullMode(int cullMode) override { Log(Format("SetForceCullMode %d", cullMode)); }
    void SetInvertProjectionMatrix(bool invert) override { Log(Format("SetInvertProjectionMatrix %d", invert)); }
    void SetSRGBWrite(bool enable) override { Log(Format("SetSRGBWrite %d", enable)); }
    void SetWorldMatrix(const Matrix4x4f& m) override { Log("SetWorldMatrix " + DataText(&m, sizeof(m))); }
    void SetViewMatrix(const Matrix4x4f& m) override { Log("SetViewMatrix " + DataText(&m, sizeof(m))); }
    void SetProjectionMatrix(const Matrix4x4f& m) override { Log("SetProjectionMatrix " + DataText(&m, sizeof(m))); }
    void UpdateViewProjectionMatrix() override { Log("UpdateViewProjectionMatrix"); }
    void SetBackfaceMode(bool backface) override { Log(Format("SetBackfaceMode %d", backface)); }
    void SetViewport(const RectInt& r) override { Log(Format("SetViewport %d %d %d %d", r.x, r.y, r.width, r.height)); }
    void SetScissorRect(const RectInt& r) override
    {
        Log(Format("SetScissorRect %d %d %d %d", r.x, r.y, r.width, r.height));
    }
    void DisableScissor() override { Log("DisableScissor"); }
    void SetWireframe(bool wireframe) override { Log(Format("SetWireframe %d", wireframe)); }
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        Log(Format("SetGlobalDepthBias %g %g", bias, slopeBias));
    }
    // State objects of its own, one per description as real devices keep
    // them, named "B1", "D1", "S1", "R1".
    template <class Device, class Desc>
    const Device* MakeState(std::deque<Device>& states, const Desc& desc, const char* kind, const char* prefix)
    {
        for (const Device& own : states)
            if (memcmp(&own.sourceState, &desc, sizeof(desc)) == 0)
                return &own;
        states.push_back(Device{desc});
        Log(Format("Create%sState %s ", kind, Add(&states.back(), prefix).c_str()) + DataText(&desc, sizeof(desc)));
        return &states.back();
    }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& s) override
    {
        return MakeState(blendStates, s, "Blend", "B");
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& s) override
    {
        return MakeState(depthStates, s, "Depth", "D");
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& s) override
    {
        return MakeState(stencilStates, s, "Stencil", "S");
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& s) override
    {
        return MakeState(rasterStates, s, "Raster", "R");
    }
    void SetBlendState(const DeviceBlendState* s) override { Log("SetBlendState " + Name(s)); }
    void SetDepthState(const DeviceDepthState* s) override { Log("SetDepthState " + Name(s)); }
    void SetStencilState(const DeviceStencilState* s, int stencilRef) override
    {
        Log(Format("SetStencilState %s %d", Name(s).c_str(), stencilRef));
    }
    void SetRasterState(const DeviceRasterState* s) override { Log("SetRasterState " + Name(s)); }

    // As a device that binds programs: prepares the values and binds
    // through the threadable path.
    void SetShadersMainThread(const Trexel::SubPrograms& programs, const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override
    {
        GfxThreadableDevice::SetShadersMainThread(programs, local, global);
    }
    // Each bound stage with its prepared values, up to the parameters'
    // bound.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* preparedValues) override
    {
        core::string text = "SetShadersThreadable";
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (programs[stage] != nullptr)
                text += Format(" %d:", stage) +
                        DataText(preparedValues[stage], parameters[stage]->GetPrepareValuesMaximumBufferSize());
        Log(text);
    }

    // Shader properties, by their serialized bytes.
    static core::string SheetText(const ShaderPropertySheet& sheet)
    {
        std::vector<uint8_t> bytes(sheet.GetSerializeSize());
        sheet.SerializeTo(bytes.data());
        return DataText(bytes.data(), bytes.size());
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& p) override
    {
        Log("SetShaderPropertiesCopied " + SheetText(p));
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& p) override
    {
        Log("SetShaderPropertiesShared " + SheetText(p));
    }

    // Frames, readback, contexts and statistics.
    void BeginFrame() override { Log("BeginFrame"); }
    void EndFrame() override { Log("EndFrame"); }
    void PresentFrame(int pass) override { Log(Format("PresentFrame %d", pass)); }
    void Flush() override { Log("Flush"); }
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        Log(Format("CaptureScreenshot %d %d %dx%d", x, y, width, height));
        memset(rgba, 0x5A, static_cast<size_t>(width) * height * 4);
        return true;
    }
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override
    {
        Log(Format("ReadbackImage %dx%d %d %d %dx%d %d %d", image.GetWidth(), image.GetHeight(), left, bottom, width,
                   height, destX, destY));
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override
    {
        Log(Format("GrabIntoRenderTexture %s %s %d %d %dx%d", Name(color).c_str(), Name(depth).c_str(), x, y, width,
                   height));
    }
    void SetActiveContext(void* context) override { Log(Format("SetActiveContext %p", context)); }
    void ResetFrameStats() override { Log("ResetFrameStats"); }
    void BeginFrameStats() override { Log("BeginFrameStats"); }
    void EndFrameStats() override { Log("EndFrameStats"); }
    void SaveDrawStats() override { Log("SaveDrawStats"); }
    void RestoreDrawStats() override { Log("RestoreDrawStats"); }
    void RegisterNativeTexture(TextureID texture, intptr_t native, TextureDimension dimension) override
    {
        Log(Format("RegisterNativeTexture %u %lx %d", texture.m_ID, static_cast<long>(native), dimension));
    }
    void UnregisterNativeTexture(TextureID texture) override { Log(Format("UnregisterNativeTexture %u", texture.m_ID)); }
    void PerformTestWithData(const void* data, size_t size) override { Log("PerformTestWithData " + DataText(data, size)); }
    void SwapDynamicVBOBuffers(uint32_t frame) override { Log(Format("SwapDynamicVBOBuffers %u", frame)); }
    void BeginTimerQueries() override { Log("BeginTimerQueries"); }
    void EndTimerQueries() override { Log("EndTimerQueries"); }
    // Logged only once the recorder is set up: the constructor sets its own.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Log("SetBackBufferColorDepthSurface " + Name(color) + " " + Name(depth));
        GfxDeviceNull::SetBackBufferColorDepthSurface(color, depth);
    }

    // Timer queries named "t1", ...; every query answers kQueryElapsed.
    static constexpr uint64_t kQueryElapsed = 123456789;
    struct RecorderTimerQuery : GfxTimerQuery
    {
        GfxDeviceRecorder* recorder = nullptr;
        void Measure() override { recorder->Log("Measure " + recorder->Name(this)); }
        // Not logged: how often the answer is asked differs by mode.
        uint64_t GetElapsed(uint32_t flags) override
        {
            (void)flags;
            return kQueryElapsed;
        }
    };
    GfxTimerQuery* CreateTimerQuery() override
    {
        RecorderTimerQuery* query = KAVEX_NEW(RecorderTimerQuery, kMemGfxDevice)();
        query->recorder = this;
        Log("CreateTimerQuery " + Add(query, "t"));
        return query;
    }
    void DeleteTimerQuery(GfxTimerQuery* query) override
    {
        Log("DeleteTimerQuery " + Name(query));
        KAVEX_DELETE(query, kMemGfxDevice);
    }

    // The frame's end of the geometry jobs; their buffers' writes show as
    // the buffer calls the tasks make.
    void EndGeometryJobFrame() override
    {
        Log("EndGeometryJobFrame");
        GfxDeviceNull::EndGeometryJobFrame();
    }

    // Immediate mode.
    void ImmediateVertex(float x, float y, float z) override { Log(Format("ImmediateVertex %g %g %g", x, y, z)); }
    void ImmediateNormal(float x, float y, float z) override { Log(Format("ImmediateNormal %g %g %g", x, y, z)); }
    void ImmediateColor(float r, float g, float b, float a) override
    {
        Log(Format("ImmediateColor %g %g %g %g", r, g, b, a));
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        Log(Format("ImmediateTexCoordAll %g %g %g", x, y, z));
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        Log(Format("ImmediateTexCoord %d %g %g %g", unit, x, y, z));
    }
    void ImmediateBegin(GfxPrimitiveType primitive, ShaderChannelMask channels) override
    {
        Log(Format("ImmediateBegin %d %x", primitive, channels));
    }
    void ImmediateEnd() override { Log("ImmediateEnd"); }
    // The last reference is dropped here, whichever thread runs it.
    void ReleaseAsyncCommandHeader(GfxDeviceAsyncCommand::Arg* arg) override
    {
        Log(Format("ReleaseAsyncCommandHeader %d", arg->GetRefCount()));
        GfxDeviceNull::ReleaseAsyncCommandHeader(arg);
    }

    // Compute, markers, stereo and names.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override
    {
        Log(Format("SetComputeBufferData %u %zu ", buffer.m_ID, offset) + DataText(data, size));
    }
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override
    {
        memset(dest, 0x3C, size);
        Log(Format("GetComputeBufferData %u %zu %zu", buffer.m_ID, size, offset));
    }
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override
    {
        Log(Format("SetComputeBufferCounterValue %u %u", buffer.m_ID, value));
    }
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override
    {
        Log(Format("CopyComputeBufferCount %u %u %u", src.m_ID, dst.m_ID, dstOffset));
    }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        Log(Format("SetRandomWriteTargetTexture %d %u", index, texture.m_ID));
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        Log(Format("SetRandomWriteTargetBuffer %d %u", index, buffer.m_ID));
    }
    void ClearRandomWriteTargets() override { Log("ClearRandomWriteTargets"); }
    // Programs are the numbers 100, 101, ...
    int nextComputeProgram = 100;
    static int ProgramNumber(ComputeProgramHandle program)
    {
        return static_cast<int>(reinterpret_cast<intptr_t>(program.object));
    }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        ComputeProgramHandle handle;
        handle.object = reinterpret_cast<void*>(intptr_t(nextComputeProgram++));
        Log(Format("CreateComputeProgram %d ", ProgramNumber(handle)) + DataText(code, codeSize));
        return handle;
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Log(Format("DestroyComputeProgram %d", ProgramNumber(program)));
        program.object = nullptr;
    }
    void SetComputeProgram(ComputeProgramHandle program) override
    {
        Log(Format("SetComputeProgram %d", ProgramNumber(program)));
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override
    {
        Log(Format("DispatchComputeProgram %d %u %u %u", ProgramNumber(program), x, y, z));
    }
    void DispatchComputeProgram(ComputeProgramHandle program, ComputeBufferID args, uint32_t offset) override
    {
        Log(Format("DispatchComputeProgramIndirect %d %u %u", ProgramNumber(program), args.m_ID, offset));
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        Log(Format("DrawNullGeometry %d %d %d", topology, vertexCount, instanceCount));
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset) override
    {
        Log(Format("DrawNullGeometryIndirect %d %u %u", topology, args.m_ID, offset));
    }
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                                 int baseVertex) override
    {
        Log(Format("DrawIndexedNullGeometry %d %s %d %d %d", topology, Name(indexBuffer).c_str(), indexCount,
                   instanceCount, baseVertex));
    }
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID args,
                                         uint32_t offset) override
    {
        Log(Format("DrawIndexedNullGeometryIndirect %d %s %u %u", topology, Name(indexBuffer).c_str(), args.m_ID,
                   offset));
    }
    // The kernel as its bytes: the caller's object reaches the device.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        std::vector<ComputeShaderCB>& constantBuffers,
                                        std::vector<ComputeShaderParam>& uniforms, bool preResolved) override
    {
        (void)constantBuffers;
        (void)uniforms;
        Log(Format("ResolveComputeProgramResources %d %d ", ProgramNumber(program), preResolved) +
            DataText(&kernel, 8));
        // The answer the caller reads back.
        memset(&kernel, 0x6B, 8);
    }
    // Constant buffers are the numbers 200, 201, ...
    int nextConstantBuffer = 200;
    static core::string Handles(unsigned count, const ConstantBufferHandle* buffers)
    {
        core::string text;
        for (unsigned i = 0; i < count; ++i)
            text += Format(" %d", static_cast<int>(reinterpret_cast<intptr_t>(buffers[i].object)));
        return text;
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        core::string text = "CreateComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
        {
            out[i].object = reinterpret_cast<void*>(intptr_t(nextConstantBuffer++));
            text += Format(" %u", sizes[i]);
        }
        Log(text + " ->" + Handles(count, out));
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) override
    {
        Log("DestroyComputeConstantBuffers" + Handles(count, buffers));
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override
    {
        core::string text = Format("UpdateComputeConstantBuffers %u", dirtyMask) + Handles(count, buffers);
        for (unsigned i = 0; i < count; ++i)
            text += Format(" (%u %u %d)", sizes[i], offsets[i], bindPoints[i]);
        Log(text + " " + DataText(data, dataSize));
    }
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const TextureDimension* textureDims,
                                const int* textureBindPoints, unsigned samplerCount, const uint32_t* samplers,
                                unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, const ComputeBufferCounter* inBufferCounters,
                                unsigned outputCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const TextureDimension* outTextureDims,
                                const uint32_t* outBindPoints, const ComputeBufferCounter* outBufferCounters) override
    {
        core::string text = "UpdateComputeResources";
        for (unsigned i = 0; i < textureCount; ++i)
            text += Format(" t(%u %d %d)", textures[i].m_ID, textureDims[i], textureBindPoints[i]);
        for (unsigned i = 0; i < samplerCount; ++i)
            text += Format(" s(%u)", samplers[i]);
        for (unsigned i = 0; i < inBufferCount; ++i)
            text += Format(" b(%u %d %d %d)", inBuffers[i].m_ID, inBufferBindPoints[i], inBufferCounters[i].bindIndex,
                           inBufferCounters[i].offset);
        for (unsigned i = 0; i < outputCount; ++i)
            text += Format(" o(%u %u %d %u %d %d)", outBuffers[i].m_ID, outTextures[i].m_ID, outTextureDims[i],
                           outBindPoints[i], outBufferCounters[i].bindIndex, outBufferCounters[i].offset);
        Log(text);
    }
    void InsertCustomMarker(int eventId) override { Log(Format("InsertCustomMarker %d", eventId)); }
    void InsertCustomMarkerCallbackAndData(void (*callback)(int, void*), int eventId, void* data, int size) override
    {
        Log(Format("InsertCustomMarkerCallbackAndData %d %d ", eventId, size) + DataText(data, 12));
        callback(eventId, data);
    }
    void InsertCustomBlitCallbackAndData(void (*callback)(int, void*),
                                         KavexRenderingExtCustomBlitParams& params) override
    {
        Log("InsertCustomBlitCallbackAndData " + DataText(&params, sizeof(params)));
        callback(6, &params);
    }
    void InsertCustomMarkerCallback(void (*callback)(int), int eventId) override
    {
        Log(Format("InsertCustomMarkerCallback %d", eventId));
        callback(eventId);
    }
    void BeginProfileEvent(ProfilerInformation* marker) override
    {
        Log(core::string("BeginProfileEvent ") + marker->GetName());
    }
    void EndProfileEvent(ProfilerInformation* marker) override
    {
        Log(core::string("EndProfileEvent ") + marker->GetName());
    }
    void ProfileControl(GfxProfileControl control, uint32_t param) override
    {
        Log(Format("ProfileControl %d %u", control, param));
    }
    void SetStereoTarget(int eye) override { Log(Format("SetStereoTarget %d", eye)); }
    void SetSinglePassStereo(SinglePassStereo mode) override { Log(Format("SetSinglePassStereo %d", mode)); }
    bool SendVRDeviceEvent(uint32_t event, uint32_t value) override
    {
        Log(Format("SendVRDeviceEvent %u %u", event, value));
        return true;
    }
    void SetDisplayTarget(int displayIndex) override { Log(Format("SetDisplayTarget %d", displayIndex)); }
    void SetTextureName(TextureID texture, const char* name) override
    {
        Log(Format("SetTextureName %u %s", texture.m_ID, name));
    }
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override
    {
        Log(Format("SetRenderSurfaceName %s %s", Name(surface).c_str(), name));
    }
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        Log(Format("SetBufferName %s %s", Name(buffer).c_str(), name));
    }
    void SetGpuProgramName(GpuProgram* program, const char* name) override
    {
        Log(Format("SetGpuProgramName %p %s", static_cast<void*>(program), name));
    }
    void AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture) override
    {
        Log(Format("AsyncResourceUpload %d %d %u", timeSliceMs, bufferSize, texture.m_ID));
    }
    void SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize) override
    {
        Log(Format("SyncAsyncResourceUpload %u %d ", texture.m_ID, bufferSize) + DataText(&fence, sizeof(fence)));
    }

    static const int32_t kFailingFormat = 99;

private:
    struct RecorderDeclaration : VertexDeclaration
    {
    };
    RecorderDeclaration declaration;
    std::deque<DeviceBlendState> blendStates;
    std::deque<DeviceDepthState> depthStates;
    std::deque<DeviceStencilState> stencilStates;
    std::deque<DeviceRasterState> rasterStates;
};

enum Mode
{
    kModeDirect,
    kModeThreaded,
    kModeSingleThreaded,
    kModeCount
};
const char* const kModeNames[kModeCount] = {"direct", "threaded client", "single-threaded client"};

// Runs `call`, which may wait for the render thread, on a helper thread
// and gives it kWaitUntilTimeoutSeconds; a call that never returns fails
// the run instead of hanging it. The helper drives the client meanwhile:
// the test thread does nothing until it is joined.
void RunOpsBounded(const char* what, const std::function<void()>& call)
{
    struct Context
    {
        const std::function<void()>* call;
        volatile Kavex::atomic_word done;
    } context = {&call, 0};
    Thread thread;
    thread.SetName("GfxOpsCaller");
    thread.Run(
        [](void* data) -> void*
        {
            Context* c = static_cast<Context*>(data);
            (*c->call)();
            atomic_store_explicit(&c->done, 1, Kavex::memory_order_release);
            return nullptr;
        },
        &context);
    if (!WaitUntil([&] { return atomic_load_explicit(&context.done, Kavex::memory_order_acquire) != 0; }))
        FatalErrorString(Format("%s did not return in time", what));
    thread.WaitForExit(false);
}

// The recorder reached directly, through a threaded client (its worker's
// render thread runs it) or through a single-threaded client. Saves and
// restores the process's devices and threading mode.
struct OpsFixture
{
    GfxDevice* savedDevice = SetGfxDevice(nullptr);
    GfxDevice* savedRealDevice = GetUncheckedRealGfxDevice();
    GfxThreadingMode savedMode = GetGfxThreadingMode();
    GfxDeviceRecorder* recorder = nullptr;
    GfxDeviceClient* client = nullptr;
    GfxDevice* device = nullptr;

    OpsFixture() { SetRealGfxDeviceNoAssert(nullptr); }
    ~OpsFixture()
    {
        Destroy();
        SetRealGfxDeviceNoAssert(savedRealDevice);
        SetGfxDevice(savedDevice);
        SetGfxThreadingMode(savedMode);
    }

    void Create(Mode mode, size_t ringSize = 32768)
    {
        recorder = KAVEX_NEW(GfxDeviceRecorder, kMemGfxDevice)();
        if (mode == kModeDirect)
        {
            device = recorder;
            return;
        }
        const bool threaded = mode == kModeThreaded;
        SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
        client = KAVEX_NEW_ALIGNED(GfxDeviceClient, kMemGfxDevice, 32)(
            kMemGfxDevice, threaded, threaded ? kGfxCreateDeviceThreaded : kGfxCreateDeviceNone, ringSize);
        client->GetGfxDeviceWorker()->StartupTests(recorder, threaded, false);
        client->SetRealGfxDevice(recorder);
        device = client;
    }

    // The worker deletes the recorder with the client.
    void Destroy()
    {
        if (client != nullptr)
        {
            GfxDeviceClient* dying = client;
            RunOpsBounded("Destroying the client", [dying] { KAVEX_DELETE(dying, kMemGfxDevice); });
        }
        else if (recorder != nullptr)
            KAVEX_DELETE(recorder, kMemGfxDevice);
        client = nullptr;
        recorder = nullptr;
        device = nullptr;
    }

    // Returns once the render thread ran everything recorded before.
    void Sync()
    {
        if (client != nullptr && client->IsThreaded())
            RunOpsBounded("FinishRendering", [this] { client->FinishRendering(); });
    }
    std::vector<core::string> Calls()
    {
        Sync();
        return recorder->CopyCalls();
    }
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

Matrix4x4f OpsMatrix(int seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = static_cast<float>(seed * 16 + i) + 0.25f;
    return m;
}
core::string MatrixText(const Matrix4x4f& m)
{
    return DataText(&m, sizeof(m));
}

// One description of each state kind, none of them the defaults.
struct OpsStates
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxStencilState stencil;
    GfxRasterState raster;
    OpsStates()
    {
        blend.renderTargets[0].writeMask = 3;
        blend.alphaToMask = true;
        depth.depthWrite = false;
        stencil.stencilEnable = true;
        stencil.readMask = 0x0F;
        raster.cullMode = 1;
        raster.depthBias = 4;
    }
    core::string Text(int kind) const
    {
        switch (kind)
        {
            case 0: return DataText(&blend, sizeof(blend));
            case 1: return DataText(&depth, sizeof(depth));
            case 2: return DataText(&stencil, sizeof(stencil));
            default: return DataText(&raster, sizeof(raster));
        }
    }
};

// A pass of a vertex and a fragment stage (slots 0 and 1) whose values come
// from the two sheets only.
struct OpsPass
{
    GpuProgram vertexProgram, fragmentProgram;
    Trexel::SubProgram vertex, fragment;
    Trexel::SubPrograms programs;

    static Trexel::FastPropertyName Name(const char* text)
    {
        Trexel::FastPropertyName name;
        name.Init(text);
        return name;
    }
    OpsPass()
    {
        InitializeBuiltinShaderParamNames();
        GpuProgramParameters& v = vertex.GetParameters();
        v.AddVectorParam("_OpsTint", 0, 0, kShaderParamFloat, 4, -1, nullptr);
        v.AddMatrixParam("_OpsMatrix", 1, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        v.UpdatePrepareValuesMaximumBufferSize();
        GpuProgramParameters& f = fragment.GetParameters();
        f.AddVectorParam("_OpsScale", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        f.UpdatePrepareValuesMaximumBufferSize();
        vertex.SetGpuProgram(&vertexProgram, 0);
        fragment.SetGpuProgram(&fragmentProgram, 1);
        programs.programs[0] = &vertex;
        programs.programs[1] = &fragment;
    }
    void Fill(ShaderPropertySheet& local, ShaderPropertySheet& global) const
    {
        local.SetVector(Name("_OpsTint"), Vector4f(1, 2, 3, 4));
        local.SetFloat(Name("_OpsScale"), 0.5f);
        global.SetMatrix(Name("_OpsMatrix"), OpsMatrix(4));
    }
    // The line of a device that prepares the values itself.
    static core::string Expected()
    {
        OpsPass pass;
        ShaderPropertySheet local, global;
        pass.Fill(local, global);
        BuiltinShaderParamValues builtins;
        core::string text = "SetShadersThreadable";
        const Trexel::SubProgram* stages[2] = {&pass.vertex, &pass.fragment};
        for (int stage = 0; stage < 2; ++stage)
        {
            dynamic_array<uint8_t> buffer;
            const GpuProgramParameters& parameters = stages[stage]->GetParameters();
            parameters.PrepareValues(local, global, builtins, buffer, 0, nullptr, nullptr);
            buffer.resize_initialized(parameters.GetPrepareValuesMaximumBufferSize(), 0);
            text += Format(" %d:", stage) + DataText(buffer.data(), buffer.size());
        }
        return text;
    }
};

// A sheet of two values, held by one reference of its caller.
ShaderPropertySheet* MakeOpsSheet()
{
    ShaderPropertySheet* sheet = KAVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Trexel::FastPropertyName scale, tint;
    scale.Init("_OpsScale");
    tint.Init("_OpsTint");
    sheet->SetFloat(scale, 2.5f);
    sheet->SetVector(tint, Vector4f(1, 2, 3, 4));
    return sheet;
}
core::string OpsSheetText()
{
    ShaderPropertySheet* sheet = MakeOpsSheet();
    const core::string text = GfxDeviceRecorder::SheetText(*sheet);
    sheet->Release();
    return text;
}

core::string OpsFilledText(size_t size, uint8_t value)
{
    std::vector<uint8_t> bytes(size, value);
    return DataText(bytes.data(), size);
}
core::string OpsBytesText(std::initializer_list<uint8_t> bytes)
{
    const std::vector<uint8_t> copy(bytes);
    return DataText(copy.data(), copy.size());
}
void OpsDataCallback(int eventId, void* data)
{
    (void)eventId;
    (void)data;
}
core::string OpsElapsedText()
{
    const uint64_t elapsed = GfxDeviceRecorder::kQueryElapsed;
    return DataText(&elapsed, sizeof(elapsed));
}
core::string OpsFenceText()
{
    const uint32_t words[2] = {7, 8};
    return DataText(words, sizeof(words));
}

void OpsMarkerCallback(int eventId)
{
    (void)eventId;
}
ProfilerInformation gOpsMarker("GfxOps.Marker", kProfilerRender);

// Fills what its job was given with 1, 2, 3, ...
void OpsGeometryJob(GeometryJobData* data)
{
    uint8_t* bytes = static_cast<uint8_t*>(data->vertexData);
    for (uint32_t i = 0; bytes != nullptr && i < data->vertexBytes; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
}
core::string OpsJobText(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return DataText(bytes.data(), size);
}

// What a device receives when a surface it made is destroyed: the frame's
// asynchronous jobs are waited for first.
std::vector<core::string> SurfaceDestroyed(const char* name)
{
    return {"BeginProfileEvent WaitForRenderJobs", "EndProfileEvent WaitForRenderJobs",
            core::string("DestroyRenderSurfacePlatform ") + name, core::string("DeallocRenderSurface ") + name};
}
std::vector<core::string> Lines(std::initializer_list<std::vector<core::string>> parts)
{
    std::vector<core::string> lines;
    for (const std::vector<core::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// One device call of the table and what the real device must receive.
struct OpsCall
{
    const char* what;
    std::function<void(GfxDevice&)> call;
    std::vector<core::string> received;
};

std::vector<OpsCall> MakeOpsCallTable()
{
    // Larger than the 32 KiB ring of the fixture: streamed in chunks.
    static const std::vector<uint8_t> big = Pattern(100000, 3);
    static const std::vector<uint8_t> small = Pattern(96, 11);
    const core::string bigText = DataText(big.data(), big.size());
    const core::string smallText = DataText(small.data(), small.size());
    const core::string small48 = DataText(small.data(), 48);
    const core::string small8 = DataText(small.data(), 8);
    const core::string small12 = DataText(small.data(), 12);
    return {
        {"SetTextures",
         [](GfxDevice& d)
         {
             const GfxTextureParam textures[2] = {{TextureID(11), 0, -1}, {TextureID(12), 3, 1}};
             d.SetTextures(kShaderFragment, 2, textures);
         },
         {"SetTextures 2 2 11/0/-1 12/3/1"}},
        {"SetSamplers",
         [](GfxDevice& d)
         {
             const GfxSamplerParam samplers[3] = {{7, 0}, {8, 1}, {9, 5}};
             d.SetSamplers(kShaderVertex, 3, samplers);
         },
         {"SetSamplers 1 3 7/0 8/1 9/5"}},
        {"SetTextureSamplingParams",
         [](GfxDevice& d)
         {
             GfxTextureSamplingParams params;
             params.filterMode = 2;
             params.wrapU = 1;
             params.anisoLevel = 8;
             params.mipBias = -0.5f;
             params.hasMips = true;
             d.SetTextureSamplingParams(TextureID(40), params);
         },
         {"SetTextureSamplingParams 40 2 1 0 0 8 -0.5 1 0"}},
        {"UpdateConstantBuffer with and without data",
         [](GfxDevice& d)
         {
             d.UpdateConstantBuffer(5, 12, small.data());
             d.UpdateConstantBuffer(6, 64, nullptr);
         },
         {"UpdateConstantBuffer 5 12 " + small12, "UpdateConstantBuffer 6 64 null"}},
        {"UploadTexture2D larger than the ring",
         [](GfxDevice& d)
         {
             d.UploadTexture2D(TextureID(21), kTexDim2D, big.data(), static_cast<int>(big.size()), 100, 250, 4, 1, 0,
                               kTexUsageNormalmapPlain);
         },
         {"UploadTexture2D 21 2 100x250 4 1 0 4 " + bigText}},
        {"UploadTextureSubData2D",
         [](GfxDevice& d)
         { d.UploadTextureSubData2D(TextureID(22), small.data(), 96, 1, 4, 8, 4, 6, 4); },
         {"UploadTextureSubData2D 22 1 4,8 4x6 4 " + smallText}},
        {"UploadTextureCube",
         [](GfxDevice& d) { d.UploadTextureCube(TextureID(23), small.data(), 96, 16, 2, 4, 1, 0); },
         {"UploadTextureCube 23 16 2 4 1 0 " + smallText}},
        {"UploadTexture3D",
         [](GfxDevice& d) { d.UploadTexture3D(TextureID(24), small.data(), 96, 2, 3, 4, 4, 1, 0); },
         {"UploadTexture3D 24 2x3x4 4 1 0 " + smallText}},
        {"UploadTexture2DArray sends element size times slices",
         [](GfxDevice& d) { d.UploadTexture2DArray(TextureID(25), small.data(), 16, 2, 2, 3, 4, 1, 0); },
         {"UploadTexture2DArray 25 16 2x2 3 4 1 0 " + small48}},
        {"UploadTextureCubeArray sends face size times cubes times 6",
         [](GfxDevice& d) { d.UploadTextureCubeArray(TextureID(26), small.data(), 8, 1, 2, 4, 1, 0); },
         {"UploadTextureCubeArray 26 8 1 2 4 1 0 " + smallText}},
        {"Sparse textures: created, a tile uploaded without and with data",
         [](GfxDevice& d)
         {
             d.CreateSparseTexture(TextureID(27), 256, 128, 4, 2);
             d.UploadSparseTextureTile(TextureID(27), 1, 2, 0, nullptr, 64, 16);
             d.UploadSparseTextureTile(TextureID(27), 3, 4, 1, small.data(), 8, 16);
         },
         {"CreateSparseTexture 27 256x128 4 2", "UploadSparseTextureTile 27 1,2 0 16 null", "UploadSparseTextureTile 27 3,4 1 16 " + small8}},
        {"CopyTexture in its three forms, DeleteTexture",
         [](GfxDevice& d)
         {
             d.CopyTexture(TextureID(30), TextureID(31));
             d.CopyTexture(TextureID(30), 1, 2, 3, TextureID(31), 4, 5, 6);
             d.CopyTexture(TextureID(30), 1, 2, 3, 4, 5, 6, 7, TextureID(31), 8, 9, 10, 11, 12);
             d.DeleteTexture(TextureID(30));
         },
         {"CopyTexture 30 31", "CopyTexture 30 1 2 3 31 4 5 6", "CopyTexture 30 1 2 3 4 5 6 7 31 8 9 10 11 12",
          "DeleteTexture 30"}},
        {"Buffers: create with data, update, write a range, delete",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 96;
             desc.target = kGfxBufferTargetVertex;
             GfxBuffer* buffer = d.CreateBuffer(desc, small.data());
             d.UpdateBuffer(buffer, small.data(), 48);
             void* range = d.BeginBufferWrite(buffer, 16, 12);
             if (range != nullptr)
                 memcpy(range, small.data(), 12);
             d.EndBufferWrite(buffer, 12);
             d.DeleteBuffer(buffer);
         },
         {"CreateBuffer b1 96 " + smallText, "UpdateBuffer b1 " + small48, "BeginBufferWrite b1 16 12",
          "EndBufferWrite b1 12 " + small12, "DeleteBuffer b1"}},
        {"DrawBuffers and DrawBuffersIndirect see real buffers and declarations",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 64;
             GfxBuffer* index = d.CreateBuffer(desc, nullptr);
             GfxBuffer* positions = d.CreateBuffer(desc, nullptr);
             GfxBuffer* colors = d.CreateBuffer(desc, nullptr);
             VertexChannelsInfo layout;
             VertexDeclaration* declaration = d.GetVertexDeclaration(layout);
             const VertexStreamSource streams[2] = {{positions, 12}, {colors, 4}};
             DrawBuffersRange ranges[2];
             ranges[0].indexCount = 6;
             ranges[0].vertexCount = 4;
             ranges[1].topology = 1;
             ranges[1].firstIndexByte = 12;
             ranges[1].indexCount = 3;
             ranges[1].instanceCount = 2;
             d.DrawBuffers(index, streams, 2, ranges, 2, declaration, 0x5);
             d.DrawBuffersIndirect(nullptr, streams, 1, declaration, 0x1, kPrimitiveLines, ComputeBufferID(9), 16);
             d.DeleteBuffer(index);
             d.DeleteBuffer(positions);
             d.DeleteBuffer(colors);
         },
         {"CreateBuffer b1 64 null", "CreateBuffer b2 64 null", "CreateBuffer b3 64 null",
          "DrawBuffers b1 b2/12 b3/4 [0 0 6 0 0 4 0] [1 12 3 0 0 0 2] decl 5",
          "DrawBuffersIndirect - b2/12 decl 1 3 9 16", "DeleteBuffer b1", "DeleteBuffer b2", "DeleteBuffer b3"}},
        {"Batch statistics and set-pass counts",
         [](GfxDevice& d)
         {
             d.AddBatchStats(kGfxBatchStatsStatic, 10, 20, 3, 12345678901ull);
             d.AddSetPassStat();
         },
         {"AddBatchStats 1 10 20 3 12345678901", "AddSetPassStat"}},
        {"Shared data is released on the device, the last reference freeing it",
         [](GfxDevice& d)
         {
             d.ReleaseSharedMeshData(KAVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault));
             SharedTextureData* texture = KAVEX_NEW(SharedTextureData, kMemDefault)(kMemDefault);
             texture->SetData(static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(kMemDefault, 24, 16)), 24, kMemDefault);
             d.ReleaseSharedTextureData(texture);
         },
         {"ReleaseSharedMeshData 1", "ReleaseSharedTextureData 1 24"}},
        {"An async command's argument is released on the device, the last reference freeing it",
         [](GfxDevice& d)
         {
             GfxDeviceAsyncCommand::Arg* arg =
                 KAVEX_NEW(GfxDeviceAsyncCommand::Arg, kMemDefault)(kMemDefault);
             arg->AddRef();
             d.ReleaseAsyncCommandHeader(arg);
             d.ReleaseAsyncCommandHeader(arg);
         },
         {"ReleaseAsyncCommandHeader 2", "ReleaseAsyncCommandHeader 1"}},
        {"Geometry jobs write into the real buffers, mapped and ended by the real device",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 64;
             GfxBuffer* vertices = d.CreateBuffer(desc, nullptr);
             GeometryJobData first, second;
             GeometryJobInstruction instructions[2];
             instructions[0].fence = d.CreateGeometryJobFence();
             instructions[0].data = &first;
             instructions[0].vertexBuffer = vertices;
             instructions[0].vertexOffset = 8;
             instructions[0].vertexSize = 16;
             instructions[1].fence = d.CreateGeometryJobFence();
             instructions[1].data = &second;
             instructions[1].vertexBuffer = vertices;
             instructions[1].vertexSize = 12;
             d.ScheduleGeometryJobsInternal(&OpsGeometryJob, instructions, 1);
             d.PutGeometryJobFence(instructions[0].fence);
             // Put once: a second put of the identifier does nothing.
             d.PutGeometryJobFence(instructions[0].fence);
             d.ScheduleGeometryJobsInternal(&OpsGeometryJob, instructions + 1, 1);
             // The second job's slot is put with the frame.
             d.EndGeometryJobFrame();
             // The jobs' records are read by the render thread until here.
             d.FinishRendering();
             d.DeleteBuffer(vertices);
         },
         {"CreateBuffer b1 64 null", "BeginBufferWrite b1 8 16", "EndBufferWrite b1 16 " + OpsJobText(16),
          "BeginBufferWrite b1 0 12", "EndGeometryJobFrame", "EndBufferWrite b1 12 " + OpsJobText(12),
          "DeleteBuffer b1"}},
        {"Immediate mode reaches the device's own drawer, attributes in order with the vertices",
         [](GfxDevice& d)
         {
             d.ImmediateBegin(kPrimitiveTriangles, 0x7F);
             d.ImmediateNormal(0, 0, 1);
             d.ImmediateColor(1, 0.5f, 0.25f, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(2, 0.25f, 0.75f, 0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateVertex(4, 5, 6);
             d.ImmediateEnd();
         },
         {Format("ImmediateBegin %d 7f", kPrimitiveTriangles), "ImmediateNormal 0 0 1", "ImmediateColor 1 0.5 0.25 1",
          "ImmediateTexCoordAll 0.5 0.5 0", "ImmediateTexCoord 2 0.25 0.75 0", "ImmediateVertex 1 2 3",
          "ImmediateVertex 4 5 6", "ImmediateEnd"}},
        {"GPU skinning sees the real pose and buffers",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 32;
             GfxBuffer* source = d.CreateBuffer(desc, nullptr);
             GfxBuffer* destination = d.CreateBuffer(desc, nullptr);
             GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
             d.UpdateSkinPoseBuffer(pose, nullptr);
             d.SkinOnGPU({source, 32}, nullptr, pose, destination, 7, 4, 0x3, true);
             d.DeleteGPUSkinPoseBuffer(pose);
             d.DeleteBuffer(source);
             d.DeleteBuffer(destination);
         },
         {"CreateBuffer b1 32 null", "CreateBuffer b2 32 null", "CreateGPUSkinPoseBuffer p1",
          "UpdateSkinPoseBuffer p1 (nil)", "SkinOnGPU b1/32 - p1 b2 7 4 3 1", "DeleteGPUSkinPoseBuffer p1",
          "DeleteBuffer b1", "DeleteBuffer b2"}},
        {"Render surfaces: created, aliased, targeted, cleared, resolved and destroyed",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color =
                 d.CreateRenderColorSurface(TextureID(50), 128, 64, 1, 1, kTexDim2D, 7, kSurfaceCreateFlagNone);
             RenderSurfaceBase* depth = d.CreateRenderDepthSurface(TextureID(50), 128, 64, 1, kTexDim2D,
                                                                   kDepthFormatMin24bits_Stencil, 0);
             RenderSurfaceBase* alias = d.AliasRenderSurface(TextureID(51), *color);
             GfxRenderTargetSetup setup;
             setup.color[0] = color;
             setup.color[1] = alias;
             setup.colorCount = 2;
             setup.depth = depth;
             setup.mipLevel = 1;
             d.SetRenderTargets(setup);
             d.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 3);
             d.RenderTargetBarrier();
             d.ResolveColorSurface(color, alias);
             d.ResolveDepthIntoTexture(nullptr, depth);
             d.SetSurfaceFlags(color, 0x2000);
             d.GenerateRenderSurfaceMips(color);
             RenderSurfaceBase* discarded = alias;
             d.DiscardContents(discarded);
             GfxRenderTargetSetup back;
             back.color[0] = d.GetBackBufferColorSurface();
             back.depth = d.GetBackBufferDepthSurface();
             back.colorCount = 1;
             d.SetRenderTargets(back);
             d.DestroyRenderSurface(alias);
             d.DestroyRenderSurface(depth);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 50 128x64 1 7", "AllocRenderSurface s2 0",
          "CreateDepthRenderSurfacePlatform s2 50 128x64 2", "AllocRenderSurface s3 1",
          "AliasRenderSurfacePlatform s3 51 50", "SetRenderTargets 2 s1 s3 s2 1 -1", "Clear 3 0.25 0.5 0.75 1 1 3",
          "RenderTargetBarrier", "ResolveColorSurface s1 s3", "ResolveDepthIntoTexture - s2",
          "SetSurfaceFlags s1 8192", "GenerateMips s1", "DiscardContents s3",
          "SetRenderTargets 1 backColor backDepth 0 -1"},
         SurfaceDestroyed("s3"), SurfaceDestroyed("s2"), SurfaceDestroyed("s1")})},
        {"Fast-memory switches",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(52), 8, 8, 1, 1, kTexDim2D, 7, 0);
             struct Access : GfxDevice
             {
                 static void Switch(GfxDevice& device, RenderSurfaceBase* s)
                 {
                     (device.*(&Access::SwitchColorRenderSurfaceIntoFastMemoryPlatform))(s, kSurfaceUsageRenderTarget,
                                                                                        3, true, 0.5f);
                     (device.*(&Access::SwitchDepthRenderSurfaceOutOfFastMemoryPlatform))(s, true);
                     (device.*(&Access::SwitchColorRenderSurfaceOutOfFastMemoryPlatform))(s, false);
                     (device.*(&Access::SwitchDepthRenderSurfaceIntoFastMemoryPlatform))(
                         s, true, kSurfaceUsageRenderTarget, 5, false, 0.25f);
                 }
             };
             Access::Switch(d, color);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 52 8x8 1 7",
          "SwitchColorIntoFastMemory s1 1 3 1 0.5", "SwitchDepthOutOfFastMemory s1 1",
          "SwitchColorOutOfFastMemory s1 0", "SwitchDepthIntoFastMemory s1 1 1 5 0 0.25"},
                SurfaceDestroyed("s1")})},
        {"Render state: modes, matrices, viewport, scissor, depth bias and wireframe",
         [](GfxDevice& d)
         {
             d.InvalidateState();
             d.SetMaxBufferedFrames(3);
             d.SetUserBackfaceMode(true);
             d.SetForceCullMode(2);
             d.SetInvertProjectionMatrix(true);
             d.SetSRGBWrite(true);
             d.SetWorldMatrix(OpsMatrix(1));
             d.SetViewMatrix(OpsMatrix(2));
             d.SetProjectionMatrix(OpsMatrix(3));
             d.UpdateViewProjectionMatrix();
             d.SetBackfaceMode(true);
             d.SetViewport(RectInt(1, 2, 300, 200));
             d.SetScissorRect(RectInt(4, 5, 60, 70));
             d.DisableScissor();
             d.SetGlobalDepthBias(1.5f, -2.0f);
             d.SetWireframe(true);
         },
         {"InvalidateState", "SetMaxBufferedFrames 3", "SetUserBackfaceMode 1", "SetForceCullMode 2",
          "SetInvertProjectionMatrix 1", "SetSRGBWrite 1", "SetWorldMatrix " + MatrixText(OpsMatrix(1)),
          "SetViewMatrix " + MatrixText(OpsMatrix(2)), "SetProjectionMatrix " + MatrixText(OpsMatrix(3)),
          "UpdateViewProjectionMatrix", "SetBackfaceMode 1", "SetViewport 1 2 300 200", "SetScissorRect 4 5 60 70",
          "DisableScissor", "SetGlobalDepthBias 1.5 -2", "SetWireframe 1"}},
        {"State objects: made once per description, set as the device's own",
         [](GfxDevice& d)
         {
             const OpsStates states;
             const DeviceBlendState* blend = d.CreateBlendState(states.blend);
             d.CreateBlendState(states.blend);
             const DeviceDepthState* depth = d.CreateDepthState(states.depth);
             const DeviceStencilState* stencil = d.CreateStencilState(states.stencil);
             const DeviceRasterState* raster = d.CreateRasterState(states.raster);
             d.SetBlendState(blend);
             d.SetDepthState(depth);
             d.SetStencilState(stencil, 7);
             d.SetRasterState(raster);
         },
         {"CreateBlendState B1 " + OpsStates().Text(0), "CreateDepthState D1 " + OpsStates().Text(1),
          "CreateStencilState S1 " + OpsStates().Text(2), "CreateRasterState R1 " + OpsStates().Text(3),
          "SetBlendState B1", "SetDepthState D1", "SetStencilState S1 7", "SetRasterState R1"}},
        {"Shader properties copied and shared; programs destroyed",
         [](GfxDevice& d)
         {
             ShaderPropertySheet* sheet = MakeOpsSheet();
             d.SetShaderPropertiesCopied(*sheet);
             d.SetShaderPropertiesShared(*sheet);
             sheet->Release(); // the caller's reference; the device may still hold one
             d.DestroySubProgram(reinterpret_cast<Trexel::SubProgram*>(uintptr_t(0x20)));
             d.DestroyGpuProgram(reinterpret_cast<const GpuProgram*>(uintptr_t(0x30)));
         },
         {"SetShaderPropertiesCopied " + OpsSheetText(), "SetShaderPropertiesShared " + OpsSheetText(),
          "DestroySubProgram 0x20", "DestroyGpuProgram other"}},
        {"Shader programs bound with the values prepared from the caller's sheets",
         [](GfxDevice& d)
         {
             OpsPass pass;
             ShaderPropertySheet local, global;
             pass.Fill(local, global);
             d.SetShadersMainThread(pass.programs, &local, &global);
             // The programs and parameters are read by the render thread
             // until here.
             d.FinishRendering();
         },
         {OpsPass::Expected()}},
        {"Frames: begun, ended, presented and flushed; a CPU fence passes",
         [](GfxDevice& d)
         {
             d.BeginFrame();
             d.EndFrame();
             d.PresentFrame(0);
             d.Flush();
             d.WaitOnCPUFence(d.InsertCPUFence());
             d.FinishRendering();
             // Waits for the present before it.
             d.BeginFrame();
             d.EndFrame();
         },
         {"BeginFrame", "EndFrame", "PresentFrame 0", "Flush", "BeginFrame", "EndFrame"}},
        {"Readback: the render thread's pixels and answers come back; grabs see real surfaces",
         [](GfxDevice& d)
         {
             uint8_t pixels[2 * 3 * 4] = {};
             const bool captured = d.CaptureScreenshot(1, 2, 2, 3, pixels);
             // What came back, sent on to the device to be seen.
             d.PerformTestWithData(pixels, sizeof(pixels));
             d.SetWireframe(captured);
             uint8_t imageBytes[4 * 4 * 4] = {};
             ImageReference image(4, 4, 16, 4, imageBytes);
             d.SetWireframe(d.ReadbackImage(image, 1, 2, 3, 4, 0, 1));
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(53), 8, 8, 1, 1, kTexDim2D, 7, 0);
             d.GrabIntoRenderTexture(color, nullptr, 1, 2, 3, 4);
             d.DestroyRenderSurface(color);
         },
         Lines({{"CaptureScreenshot 1 2 2x3", "PerformTestWithData " + OpsFilledText(24, 0x5A), "SetWireframe 1",
          "ReadbackImage 4x4 1 2 3x4 0 1", "SetWireframe 0", "AllocRenderSurface s1 1",
          "CreateColorRenderSurfacePlatform s1 53 8x8 1 7", "GrabIntoRenderTexture s1 - 1 2 3x4"},
                SurfaceDestroyed("s1")})},
        {"Contexts, back buffers, native textures and test data",
         [](GfxDevice& d)
         {
             d.SetActiveContext(reinterpret_cast<void*>(uintptr_t(0x40)));
             d.SetBackBufferColorDepthSurface(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface());
             GfxRenderTargetSetup back;
             back.color[0] = d.GetBackBufferColorSurface();
             back.depth = d.GetBackBufferDepthSurface();
             back.colorCount = 1;
             d.SetRenderTargets(back);
             d.RegisterNativeTexture(TextureID(5), 0x1234, kTexDim3D);
             d.UnregisterNativeTexture(TextureID(5));
             d.PerformTestWithData(small.data(), 12);
         },
         {"SetActiveContext 0x40", "SetBackBufferColorDepthSurface backColor backDepth",
          "SetRenderTargets 1 backColor backDepth 0 -1", Format("RegisterNativeTexture 5 1234 %d", kTexDim3D),
          "UnregisterNativeTexture 5", "PerformTestWithData " + small12}},
        {"Statistics: reset, begun, ended, saved, restored and synchronized",
         [](GfxDevice& d)
         {
             d.ResetFrameStats();
             d.BeginFrameStats();
             d.EndFrameStats();
             d.SaveDrawStats();
             d.RestoreDrawStats();
             // Reads the device's figures; no call of its own reaches it.
             d.SynchronizeStats();
         },
         {"ResetFrameStats", "BeginFrameStats", "EndFrameStats", "SaveDrawStats", "RestoreDrawStats"}},
        {"Thread ownership: the owner's calls reach the device at once, in order with the rest",
         [](GfxDevice& d)
         {
             d.SetForceCullMode(1);
             d.AcquireThreadOwnership();
             d.SetWireframe(true);
             d.ReleaseThreadOwnership();
             d.SetWireframe(false);
         },
         {"SetForceCullMode 1", "SetWireframe 1", "SetWireframe 0"}},
        {"Timer queries: made, measured, answered by the render thread and deleted",
         [](GfxDevice& d)
         {
             GfxTimerQuery* query = d.CreateTimerQuery();
             d.BeginTimerQueries();
             query->Measure();
             d.EndTimerQueries();
             // A measurement the render thread has not run yet answers the
             // last result; once it ran, the answer is waited for.
             d.FinishRendering();
             const uint64_t elapsed = query->GetElapsed(GfxTimerQuery::kWaitAll | GfxTimerQuery::kWaitRenderThread);
             d.PerformTestWithData(&elapsed, sizeof(elapsed));
             d.DeleteTimerQuery(query);
         },
         {"CreateTimerQuery t1", "BeginTimerQueries", "Measure t1", "EndTimerQueries",
          "PerformTestWithData " + OpsElapsedText(),
          "DeleteTimerQuery t1"}},
        {"A display list called once reaches the device as the calls recorded into it",
         [](GfxDevice& d)
         {
             // A device that does not record runs the calls at once.
             const bool recording = d.BeginRecording();
             d.SetWireframe(true);
             d.SetGlobalDepthBias(0.5f, 1.0f);
             const ShaderPropertySheet none;
             GfxDisplayList* list = nullptr;
             if (recording && d.EndRecording(&list, none) && list != nullptr)
             {
                 list->Call(none);
                 list->Release();
             }
         },
         {"SetWireframe 1", "SetGlobalDepthBias 0.5 1"}},
        {"Dynamic buffer chunks: filled, released and drawn in the device's own buffer",
         [](GfxDevice& d)
         {
             DynamicVBO* vbo = d.GetDynamicVBO();
             DynamicVBOChunkHandle handle;
             if (vbo == nullptr || !vbo->GetChunk(12, 4, 6, kPrimitiveTriangles, &handle))
                 return;
             memcpy(handle.vertexData, small.data(), 48);
             const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
             memcpy(handle.indexData, indices, sizeof(indices));
             vbo->ReleaseChunk(handle, 4, 6);
             VertexDeclaration* declaration = d.GetVertexDeclaration(VertexChannelsInfo());
             vbo->DrawChunk(handle, 0x1, 0x1, declaration);
         },
         {"CreateBuffer b1 48 null", "BeginBufferWrite b1 0 48", "CreateBuffer b2 12 null", "BeginBufferWrite b2 0 12",
          "EndBufferWrite b1 48 " + small48, "EndBufferWrite b2 12 " + OpsBytesText({0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0}),
          "DrawBuffers b2 b1/12 [0 0 6 0 0 4 0] decl 1"}},
        {"Dynamic buffer swaps and timer-query frames",
         [](GfxDevice& d)
         {
             d.SwapDynamicVBOBuffers(2);
             d.BeginTimerQueries();
             d.EndTimerQueries();
         },
         {"SwapDynamicVBOBuffers 2", "BeginTimerQueries", "EndTimerQueries"}},
        {"Compute: buffer data both ways, counters, random-write targets, programs and dispatches",
         [](GfxDevice& d)
         {
             d.SetComputeBufferData(ComputeBufferID(7), small.data(), 12, 16);
             uint8_t read[8] = {};
             d.GetComputeBufferData(ComputeBufferID(7), read, sizeof(read), 4);
             d.PerformTestWithData(read, sizeof(read));
             d.SetComputeBufferCounterValue(ComputeBufferID(7), 42);
             d.CopyComputeBufferCount(ComputeBufferID(7), ComputeBufferID(8), 12);
             d.SetRandomWriteTargetTexture(1, TextureID(33));
             d.SetRandomWriteTargetBuffer(2, ComputeBufferID(9));
             d.ClearRandomWriteTargets();
             ComputeProgramHandle program = d.CreateComputeProgram(small.data(), 48);
             d.SetComputeProgram(program);
             d.DispatchComputeProgram(program, 1, 2, 3);
             d.DispatchComputeProgram(program, ComputeBufferID(5), 8);
             d.DestroyComputeProgram(program);
         },
         {"SetComputeBufferData 7 16 " + small12, "GetComputeBufferData 7 8 4",
          "PerformTestWithData " + OpsFilledText(8, 0x3C), "SetComputeBufferCounterValue 7 42",
          "CopyComputeBufferCount 7 8 12", "SetRandomWriteTargetTexture 1 33", "SetRandomWriteTargetBuffer 2 9",
          "ClearRandomWriteTargets", "CreateComputeProgram 100 " + small48, "SetComputeProgram 100",
          "DispatchComputeProgram 100 1 2 3", "DispatchComputeProgramIndirect 100 5 8", "DestroyComputeProgram 100"}},
        {"Compute: constant buffers, resources and a kernel's resources resolved by the render thread",
         [](GfxDevice& d)
         {
             const uint32_t sizes[] = {16, 32};
             ConstantBufferHandle buffers[2];
             d.CreateComputeConstantBuffers(2, sizes, buffers);
             const uint8_t data[] = {1, 2, 3, 4};
             const uint32_t offsets[] = {0, 2};
             const uint32_t updateSizes[] = {2, 2};
             const int bindPoints[] = {5, 6};
             d.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), data, updateSizes, offsets, bindPoints);
             d.DestroyComputeConstantBuffers(2, buffers);

             const TextureID textures[] = {TextureID(4)};
             const TextureDimension dims[] = {kTexDim2D};
             const int units[] = {1};
             const uint32_t samplers[] = {9};
             const ComputeBufferID inBuffers[] = {ComputeBufferID(5)};
             const int inUnits[] = {2};
             ComputeBufferCounter inCounters[1];
             inCounters[0].bindIndex = 0;
             inCounters[0].offset = 16;
             const ComputeBufferID outBuffers[] = {ComputeBufferID(6)};
             const TextureID outTextures[] = {TextureID(7)};
             const TextureDimension outDims[] = {kTexDim3D};
             const uint32_t outUnits[] = {4};
             ComputeBufferCounter outCounters[1];
             outCounters[0].bindIndex = 1;
             outCounters[0].offset = 8;
             d.UpdateComputeResources(1, textures, dims, units, 1, samplers, 1, inBuffers, inUnits, inCounters, 1,
                                      outBuffers, outTextures, outDims, outUnits, outCounters);

             // The kernel and lists are the caller's, filled in where they
             // are; the records are not looked into here, only their bytes.
             alignas(8) uint8_t kernelBytes[64];
             memset(kernelBytes, 0x21, sizeof(kernelBytes));
             alignas(8) uint8_t listBytes[2][sizeof(std::vector<int>)] = {};
             ComputeProgramHandle program = d.CreateComputeProgram(small.data(), 8);
             d.ResolveComputeProgramResources(program, *reinterpret_cast<ComputeShaderKernel*>(kernelBytes),
                                              *reinterpret_cast<std::vector<ComputeShaderCB>*>(listBytes[0]),
                                              *reinterpret_cast<std::vector<ComputeShaderParam>*>(listBytes[1]), true);
             // The answer, sent on to be seen.
             d.PerformTestWithData(kernelBytes, 8);
             d.DestroyComputeProgram(program);
         },
         {"CreateComputeConstantBuffers 16 32 -> 200 201", "UpdateComputeConstantBuffers 3 200 201 (2 0 5) (2 2 6) " +
                                                               OpsBytesText({1, 2, 3, 4}),
          "DestroyComputeConstantBuffers 200 201",
          Format("UpdateComputeResources t(4 %d 1) s(9) b(5 2 0 16) o(6 7 %d 4 1 8)", kTexDim2D, kTexDim3D),
          "CreateComputeProgram 100 " + small8, "ResolveComputeProgramResources 100 1 " + OpsFilledText(8, 0x21),
          "PerformTestWithData " + OpsFilledText(8, 0x6B), "DestroyComputeProgram 100"}},
        {"Plugin callbacks with data: by pointer without a size, blit parameters whole",
         [](GfxDevice& d)
         {
             uint8_t data[12];
             memset(data, 0x44, sizeof(data));
             d.InsertCustomMarkerCallbackAndData(&OpsDataCallback, 9, data, 0);
             KavexRenderingExtCustomBlitParams params = {15, 0, 0, 3, 2};
             d.InsertCustomBlitCallbackAndData(&OpsDataCallback, params);
             // The caller's buffers live until the device ran the callbacks.
             d.FinishRendering();
         },
         {"InsertCustomMarkerCallbackAndData 9 0 " + OpsFilledText(12, 0x44),
          "InsertCustomBlitCallbackAndData " + OpsBytesText({15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0})}},
        {"Draws without vertex data see the real index buffer",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 24;
             desc.target = kGfxBufferTargetIndex;
             GfxBuffer* indices = d.CreateBuffer(desc, nullptr);
             d.SetBufferName(indices, "Indices");
             d.DrawNullGeometry(kPrimitiveLines, 36, 3);
             d.DrawNullGeometryIndirect(kPrimitiveTriangles, ComputeBufferID(7), 20);
             d.DrawIndexedNullGeometry(kPrimitiveTriangles, indices, 12, 2, 1);
             d.DrawIndexedNullGeometryIndirect(kPrimitiveLines, indices, ComputeBufferID(8), 4);
             d.DeleteBuffer(indices);
         },
         {"CreateBuffer b1 24 null", "SetBufferName b1 Indices", Format("DrawNullGeometry %d 36 3", kPrimitiveLines),
          Format("DrawNullGeometryIndirect %d 7 20", kPrimitiveTriangles),
          Format("DrawIndexedNullGeometry %d b1 12 2 1", kPrimitiveTriangles),
          Format("DrawIndexedNullGeometryIndirect %d b1 8 4", kPrimitiveLines), "DeleteBuffer b1"}},
        {"Markers, profiler events, stereo, display targets",
         [](GfxDevice& d)
         {
             d.InsertCustomMarker(77);
             d.InsertCustomMarkerCallback(&OpsMarkerCallback, 5);
             d.BeginProfileEvent(&gOpsMarker);
             d.EndProfileEvent(&gOpsMarker);
             d.ProfileControl(GfxDevice::kGfxProfBeginFrame, 1);
             d.SetStereoTarget(1);
             d.SetSinglePassStereo(kSinglePassStereoSideBySide);
             d.SendVRDeviceEvent(5u, 6u);
             d.SetDisplayTarget(2);
         },
         {"InsertCustomMarker 77", "InsertCustomMarkerCallback 5", "BeginProfileEvent GfxOps.Marker", "EndProfileEvent GfxOps.Marker",
          Format("ProfileControl %d 1", GfxDevice::kGfxProfBeginFrame), "SetStereoTarget 1",
          Format("SetSinglePassStereo %d", kSinglePassStereoSideBySide), "SendVRDeviceEvent 5 6",
          "SetDisplayTarget 2"}},
        {"Resource names and asynchronous uploads",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(54), 8, 8, 1, 1, kTexDim2D, 7, 0);
             d.SetRenderSurfaceName(color, "Target");
             d.SetTextureName(TextureID(12), "Albedo");
             d.SetGpuProgramName(reinterpret_cast<GpuProgram*>(uintptr_t(0x10)), "Lit");
             d.AsyncResourceUpload(2, 4096, TextureID(15));
             AsyncFence fence;
             const uint32_t words[2] = {7, 8};
             memcpy(&fence, words, sizeof(fence));
             d.SyncAsyncResourceUpload(TextureID(15), fence, 1024);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 54 8x8 1 7",
          "SetRenderSurfaceName s1 Target", "SetTextureName 12 Albedo", "SetGpuProgramName 0x10 Lit",
          "AsyncResourceUpload 2 4096 15", "SyncAsyncResourceUpload 15 1024 " + OpsFenceText()},
                SurfaceDestroyed("s1")})},
    };
}
} // namespace GfxClientOpsTest

namespace GfxClientOpsTest
{
// The ids the render threads ran while the observer was on.
std::set<int32_t> g_SeenCommands;
Mutex g_SeenCommandsMutex;
void RecordSeenCommand(int32_t id)
{
    Mutex::AutoLock lock(g_SeenCommandsMutex);
    g_SeenCommands.insert(id);
}
// Set before the clients are made and cleared after they are gone, so
// that every render thread's start and join order the accesses.
struct CommandObserverScope
{
    CommandObserverScope()
    {
        g_SeenCommands.clear();
        GfxDeviceWorker::s_CommandObserver = RecordSeenCommand;
    }
    ~CommandObserverScope() { GfxDeviceWorker::s_CommandObserver = nullptr; }
};

// The ids the table's calls do not make a threaded client record, each
// with why. An id the table does record must not stay here.
struct CommandNotInTable
{
    GfxCommand id;
    const char* reason;
};
const CommandNotInTable kCommandsNotInTable[] = {
    {kGfxCmd_ScheduleDynamicVBOGeometryJobs, "the client lays dynamic-buffer jobs out in its own threaded "
                                             "dynamic buffer (ThreadedDynamicVBO)"},
    {kGfxCmd_BeginDynamicBatching, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_DynamicBatchMesh, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_EndDynamicBatching, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_HandleInvalidState, "no operation records it: the client takes the device and calls it directly"},
    {kGfxCmd_CreateGpuProgram, "the thread the program is made on differs by mode "
                               "(GfxDeviceClientOps.CreateGpuProgram_WaitsForTheRenderThreadUnlessTheCallerOwnsTheDevice)"},
    {kGfxCmd_SwitchToAsyncStream, "graphics-job chains (GfxDeviceClientChains)"},
    {kGfxCmd_EndOfAsyncStream, "graphics-job chains (GfxDeviceClientChains)"},
    {kGfxCmd_Chain, "graphics-job chains (GfxDeviceClientChains)"},
};
} // namespace GfxClientOpsTest

using namespace GfxClientOpsTest;

UNIT_TEST_SUITE(GfxDeviceClientOps)
{
    // Across the table, a threaded client's render thread runs every
    // command id but the few listed with their reasons; and none of those
    // is run, so the list cannot outlive its reason.
    TEST(EveryCommandId_IsRunByTheTableExceptTheListedOnes)
    {
        {
            CommandObserverScope observing;
            for (const OpsCall& entry : MakeOpsCallTable())
            {
                OpsFixture fixture;
                fixture.Create(kModeThreaded);
                entry.call(*fixture.device);
                fixture.Destroy();
            }
        }
        std::set<int32_t> listed;
        for (const CommandNotInTable& command : kCommandsNotInTable)
            listed.insert(command.id);
        core::string missing, runAnyway;
        const GfxCommandInfo* table = GetGfxCommandTable();
        for (int i = 0; i < kGfxCommandCount; ++i)
        {
            const bool seen = g_SeenCommands.count(table[i].id) != 0;
            const bool isListed = listed.count(table[i].id) != 0;
            if (!seen && !isListed)
                missing += Format(" %d %s", table[i].id, table[i].name);
            if (seen && isListed)
                runAnyway += Format(" %d %s", table[i].id, table[i].name);
        }
        CHECK_EQUAL("", missing);
        CHECK_EQUAL("", runAnyway);
        CHECK_EQUAL(sizeof(kCommandsNotInTable) / sizeof(kCommandsNotInTable[0]), listed.size());
    }

    // Every call of the table reaches the real device with the same
    // arguments and bytes, in the same order, whether it is called on the
    // device directly, through a threaded client or through a
    // single-threaded one; client objects never reach it.
    TEST(EveryCall_ReachesTheRealDeviceAlikeInAllThreeModes)
    {
        for (const OpsCall& entry : MakeOpsCallTable())
        {
            for (int mode = 0; mode < kModeCount; ++mode)
            {
                OpsFixture fixture;
                fixture.Create(static_cast<Mode>(mode));
                entry.call(*fixture.device);
                std::vector<core::string> calls = fixture.Calls();
                if (mode == kModeThreaded && !calls.empty() && calls.back() == "FinishRendering")
                    calls.pop_back();
                core::string expected, received;
                for (const core::string& line : entry.received)
                    expected += line + "\n";
                for (const core::string& line : calls)
                    received += line + "\n";
                CHECK_EQUAL(core::string(entry.what) + " (" + kModeNames[mode] + "):\n" + expected,
                            core::string(entry.what) + " (" + kModeNames[mode] + "):\n" + received);
            }
        }
    }

    // With the by-pointer flag the render thread reads the caller's memory
    // itself; without it, a copy.
    TEST_FIXTURE(OpsFixture, UploadByPointer_PassesTheCallersAddressElseACopy)
    {
        Create(kModeThreaded);
        const std::vector<uint8_t> pixels = Pattern(64, 5);
        client->UploadTexture2D(TextureID(60), kTexDim2D, pixels.data(), 64, 4, 4, 4, 1, kUploadTextureDataByPointer,
                                kTexUsageNone);
        Sync();
        CHECK(recorder->lastUploadData == pixels.data());
        client->UploadTexture2D(TextureID(60), kTexDim2D, pixels.data(), 64, 4, 4, 4, 1, 0, kTexUsageNone);
        Sync();
        CHECK(recorder->lastUploadData != nullptr && recorder->lastUploadData != pixels.data());
    }

    TEST_FIXTURE(OpsFixture, CreateSparseTexture_WaitsForTheRenderThreadsAnswer)
    {
        Create(kModeThreaded);
        recorder->sparseTile = {128, 64};
        SparseTextureTileSize tile;
        RunOpsBounded("CreateSparseTexture",
                   [&] { tile = client->CreateSparseTexture(TextureID(61), 1024, 512, 4, 3); });
        CHECK_EQUAL(128, tile.width);
        CHECK_EQUAL(64, tile.height);
        CHECK(client->GetCurrentContext().notReusable);
    }

    // Uploads, copies, sparse textures and program destruction make the
    // context they were recorded into not reusable; plain state does not.
    TEST(UploadsAndCopies_MakeTheContextNotReusable)
    {
        const std::vector<uint8_t> pixels = Pattern(16, 1);
        const std::vector<std::function<void(GfxDeviceClient&)>> marking = {
            [&](GfxDeviceClient& c)
            { c.UploadTexture2D(TextureID(1), kTexDim2D, pixels.data(), 16, 2, 2, 4, 1, 0, kTexUsageNone); },
            [&](GfxDeviceClient& c) { c.UploadTextureSubData2D(TextureID(1), pixels.data(), 16, 0, 0, 0, 2, 2, 4); },
            [&](GfxDeviceClient& c) { c.UploadTextureCube(TextureID(1), pixels.data(), 16, 4, 1, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTexture3D(TextureID(1), pixels.data(), 16, 1, 2, 2, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTexture2DArray(TextureID(1), pixels.data(), 8, 1, 2, 2, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTextureCubeArray(TextureID(1), pixels.data(), 2, 1, 1, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadSparseTextureTile(TextureID(1), 0, 0, 0, nullptr, 0, 0); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), TextureID(2)); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), 0, 0, 1, TextureID(2), 0, 0, 1); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), 0, 0, 1, 0, 0, 1, 1, TextureID(2), 0, 0, 1, 0, 0); },
            [](GfxDeviceClient& c) { c.DestroySubProgram(nullptr); },
        };
        for (size_t i = 0; i < marking.size(); ++i)
        {
            OpsFixture fixture;
            fixture.Create(kModeThreaded);
            fixture.client->SetTextures(kShaderVertex, 0, nullptr);
            CHECK(!fixture.client->GetCurrentContext().notReusable);
            marking[i](*fixture.client);
            CHECK_EQUAL(Format("case %zu marked", i), Format("case %zu %s", i,
                                                             fixture.client->GetCurrentContext().notReusable
                                                                 ? "marked"
                                                                 : "not marked"));
        }
    }

    // On a threaded client the program comes from the render thread, which
    // the caller waits for; while the caller owns the real device it is
    // made at once on the caller's thread.
    TEST_FIXTURE(OpsFixture, CreateGpuProgram_WaitsForTheRenderThreadUnlessTheCallerOwnsTheDevice)
    {
        Create(kModeThreaded);
        GpuProgram* const made = reinterpret_cast<GpuProgram*>(uintptr_t(0x1000));
        recorder->programToCreate = made;
        const std::vector<uint8_t> bytes = Pattern(40, 9);
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.assign(bytes.data(), bytes.data() + bytes.size());
        CreateGpuProgramOutput output;
        GpuProgram* program = nullptr;
        RunOpsBounded("CreateGpuProgram", [&] { program = client->CreateGpuProgram(kShaderGpuProgramGLSLFirst, source,
                                                                                output); });
        CHECK(program == made);
        RunOpsBounded("Owned CreateGpuProgram",
                   [&]
                   {
                       client->AcquireThreadOwnership();
                       program = client->CreateGpuProgram(kShaderGpuProgramGLSLFirst, source, output);
                       client->ReleaseThreadOwnership();
                   });
        CHECK(program == made);
        const core::string sourceText = DataText(bytes.data(), bytes.size());
        std::vector<core::string> calls = Calls();
        CHECK_EQUAL(2u, calls.size());
        if (calls.size() == 2)
        {
            CHECK_EQUAL("CreateGpuProgram 2 " + sourceText + " render", calls[0]);
            // The helper thread that owned the device is not the main thread.
            CHECK_EQUAL("CreateGpuProgram 2 " + sourceText + " render", calls[1]);
        }
        recorder->programToCreate = nullptr;
    }

    // The whole buffer when both offset and size are 0; nothing recorded
    // for a write of 0 bytes; a write past the staging block is refused
    // before anything is copied.
    TEST_FIXTURE(OpsFixture, BufferWrite_StagesTheWholeBufferAndRecordsOnlyWhatWasWritten)
    {
        Create(kModeThreaded);
        GfxBufferDesc desc;
        desc.size = 200;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        ThreadedBuffer* threaded = static_cast<ThreadedBuffer*>(buffer);
        CHECK(client->BeginBufferWrite(buffer, 0, 0) != nullptr);
        CHECK_EQUAL(200u, threaded->stagingSize);
        client->EndBufferWrite(buffer, 0);
        CHECK(threaded->stagingData == nullptr);
        client->BeginBufferWrite(buffer, 0, 8);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Illegal offset/size in BeginBufferWrite()");
        client->EndBufferWrite(buffer, 9);
        CHECK(threaded->stagingData == nullptr);
        client->DeleteBuffer(buffer);
        const std::vector<core::string> calls = Calls();
        CHECK_EQUAL(2u, calls.size());
        if (calls.size() == 2)
            CHECK_EQUAL("DeleteBuffer b1", calls[1]);
    }

    // The render thread refuses a write that does not fit the buffer, at
    // one byte past the end; exactly the end is accepted.
    TEST_FIXTURE(OpsFixture, EndBufferWrite_OnTheRenderThreadChecksTheRangeAgainstTheBuffer)
    {
        Create(kModeThreaded);
        GfxBufferDesc desc;
        desc.size = 16;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        const std::vector<uint8_t> bytes = Pattern(17, 2);
        for (uint32_t size : {16u, 17u})
        {
            WriteGfxCommand(*client->GetCommandQueue(), kGfxCmd_EndBufferWrite);
            WriteGfxPointer(*client->GetCommandQueue(), static_cast<ThreadedBuffer*>(buffer));
            WriteGfxItem<uint32_t>(*client->GetCommandQueue(), 0);
            WriteGfxItem<uint32_t>(*client->GetCommandQueue(), size);
            // The bytes as the client's bulk-data write sends them.
            ThreadedStreamBuffer& queue = *client->GetCommandQueue();
            if (size > queue.GetMaxNonStreamSize())
                WriteGfxStreamedBlock(queue, bytes.data(), size);
            else
                memcpy(queue.GetWriteDataPointer(size, 4), bytes.data(), size);
            client->SubmitCommands();
        }
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Illegal offset/size in BeginBufferWrite()");
        const std::vector<core::string> calls = Calls();
        CHECK_EQUAL(3u, calls.size());
        if (calls.size() == 3)
            CHECK_EQUAL("BeginBufferWrite b1 0 16", calls[1]);
        client->DeleteBuffer(buffer);
    }

    // Streams are converted in fixed arrays on both sides: a fifth stream
    // is refused rather than written past them.
    TEST(DrawWithTooManyStreams_IsRefusedInBothClientModes)
    {
        for (Mode mode : {kModeThreaded, kModeSingleThreaded})
        {
            OpsFixture fixture;
            fixture.Create(mode);
            VertexStreamSource streams[GfxDeviceClient::kMaxDrawStreams + 1] = {};
            DrawBuffersRange range;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, GfxDeviceClient::kTooManyDrawStreamsMessage);
            fixture.client->DrawBuffers(nullptr, streams, GfxDeviceClient::kMaxDrawStreams + 1, &range, 1, nullptr, 0);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, GfxDeviceClient::kTooManyDrawStreamsMessage);
            fixture.client->DrawBuffersIndirect(nullptr, streams, GfxDeviceClient::kMaxDrawStreams + 1, nullptr, 0,
                                                kPrimitiveTriangles, ComputeBufferID(1), 0);
            CHECK(fixture.Calls().empty());
        }
    }

    TEST_FIXTURE(OpsFixture, DeleteBuffer_OnASingleThreadedClientDeletesAtOnce)
    {
        Create(kModeSingleThreaded);
        GfxBufferDesc desc;
        desc.size = 4;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        CHECK_EQUAL(1, client->GetTotalBufferCount());
        client->DeleteBuffer(buffer);
        CHECK_EQUAL(0, client->GetTotalBufferCount());
        CHECK_EQUAL("DeleteBuffer b1", recorder->calls.back());
    }

    // A creation that fails on the device marks both surfaces, on the
    // render thread when threaded.
    TEST(FailedSurfaceCreation_IsMarkedOnClientAndRealSurface)
    {
        for (Mode mode : {kModeThreaded, kModeSingleThreaded})
        {
            OpsFixture fixture;
            fixture.Create(mode);
            RenderSurfaceBase* surface = fixture.client->CreateRenderColorSurface(
                TextureID(70), 8, 8, 1, 1, kTexDim2D, GfxDeviceRecorder::kFailingFormat, 0);
            fixture.Sync();
            CHECK(surface->flags & kSurfaceCreateNeverUsed);
            RenderSurfaceBase* real = ClientDeviceRenderSurface::GetRealSurface(surface);
            CHECK(real != nullptr && (real->flags & kSurfaceCreateNeverUsed));
            fixture.client->DestroyRenderSurface(surface);
        }
    }
}

namespace GfxClientOpsTest
{
// A threaded client over the recorder with two 256x256 colour surfaces and
// a depth surface, frame statistics on, and tiled-GPU warnings asked for.
struct TargetsFixture : OpsFixture
{
    bool savedTiled = GetGraphicsCaps().hasTiledGPU;
    RenderSurfaceBase* a = nullptr;
    RenderSurfaceBase* b = nullptr;
    RenderSurfaceBase* depth = nullptr;

    TargetsFixture()
    {
        Create(kModeThreaded);
        GetGraphicsCaps().hasTiledGPU = true;
        a = client->CreateRenderColorSurface(TextureID(80), 256, 256, 1, 1, kTexDim2D, 7, 0);
        b = client->CreateRenderColorSurface(TextureID(81), 256, 256, 1, 1, kTexDim2D, 7, 0);
        depth = client->CreateRenderDepthSurface(TextureID(80), 256, 256, 1, kTexDim2D,
                                                 kDepthFormatMin24bits_Stencil, 0);
        client->BeginFrameStats();
    }
    ~TargetsFixture()
    {
        client->EndFrameStats();
        client->DestroyRenderSurface(a);
        client->DestroyRenderSurface(b);
        client->DestroyRenderSurface(depth);
        GetGraphicsCaps().hasTiledGPU = savedTiled;
    }

    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depthSurface = nullptr)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depthSurface;
        client->SetRenderTargets(setup);
    }
    int32_t State(RenderSurfaceBase* surface) const
    {
        return static_cast<ClientDeviceRenderSurface*>(surface)->unresolveState;
    }
};
} // namespace GfxClientOpsTest

UNIT_TEST_SUITE(GfxDeviceClientTargets)
{
    TEST_FIXTURE(TargetsFixture, SetRenderTargets_KeepsTheCountAndClearsTheSlotsPastIt)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = a;
        setup.color[1] = b;
        setup.colorCount = 2;
        client->SetRenderTargets(setup);
        CHECK_EQUAL(2, client->GetActiveRenderTargetCount());
        CHECK(client->GetActiveRenderColorSurface(0) == a);
        CHECK(client->GetActiveRenderColorSurface(1) == b);
        for (int i = 2; i < kMaxSupportedRenderTargets; ++i)
            CHECK(client->GetActiveRenderColorSurface(i) == nullptr);
        CHECK_EQUAL(256, client->GetActiveRenderSurfaceWidth());
        CHECK(!client->IsRenderingToBackBuffer());
    }

    TEST_FIXTURE(TargetsFixture, MismatchedDepthSize_IsReportedAndStillSet)
    {
        RenderSurfaceBase* small =
            client->CreateRenderDepthSurface(TextureID(82), 128, 128, 1, kTexDim2D, kDepthFormatMin24bits_Stencil, 0);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Dimensions of color surface does not match dimensions of depth surface");
        Bind(a, small);
        CHECK(client->GetActiveRenderColorSurface(0) == a);
        CHECK(client->GetActiveRenderDepthSurface() == small);
        Bind(a);
        client->DestroyRenderSurface(small);
    }

    // The client's back buffer has no size of its own: the real one's.
    TEST_FIXTURE(TargetsFixture, BackBuffer_AnswersTheRealBackBuffersSize)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = client->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = client->GetBackBufferDepthSurface();
        client->SetRenderTargets(setup);
        CHECK(client->IsRenderingToBackBuffer());
        CHECK_EQUAL(640, client->GetActiveRenderSurfaceWidth());
        CHECK_EQUAL(480, client->GetActiveRenderSurfaceHeight());
    }

    TEST_FIXTURE(TargetsFixture, ClearOfDepthOnly_MarksOnlyTheDepthSurface)
    {
        Bind(a, depth);
        client->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveNothing, State(a));
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveCleared, State(depth));
        client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveCleared, State(a));
    }

    TEST_FIXTURE(TargetsFixture, DiscardContentsOfNull_DoesNothing)
    {
        RenderSurfaceBase* none = nullptr;
        client->DiscardContents(none);
        const std::vector<core::string> calls = Calls();
        CHECK(calls.empty() || calls.back().find("DiscardContents") == core::string::npos);
    }

    // Cleared, drawn, switched away from, bound again and drawn: the old
    // contents are reloaded, which a tiled GPU is warned about once per
    // text; discarding or ignoring the reload first says nothing.
    PARAMETRIC_TEST_SOURCE(Reload_WarnsOnceUnlessDiscardedOrIgnored, (const char*, int, bool))
    {
        testCase.WithValues("reloaded", 0, true);
        testCase.WithValues("discarded", 1, false);
        testCase.WithValues("ignored", 2, false);
        testCase.WithValues("ignored on the current target", 3, false);
    }
    PARAMETRIC_TEST_FIXTURE(TargetsFixture, Reload_WarnsOnceUnlessDiscardedOrIgnored,
                            (const char* what, int prevention, bool warns))
    {
        (void)what;
        // A size of its own per case: the warning's text is logged once per
        // process.
        RenderSurfaceBase* target = client->CreateRenderColorSurface(TextureID(90 + prevention), 33 + prevention, 17,
                                                                     1, 1, kTexDim2D, 7, 0);
        if (warns)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                         Format("Tiled GPU perf. warning: RenderTexture color surface  (%dx17) was "
                                                "not cleared/discarded, doing <run with profiler for info>",
                                                33 + prevention)
                                             .c_str());
        // Twice: the second time the identical text is not logged again.
        for (int round = 0; round < 2; ++round)
        {
            Bind(target);
            client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            client->BeforeDrawCall();
            Bind(b);
            client->DiscardContents(b);
            client->BeforeDrawCall();
            Bind(target);
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveLeftWithContents, State(target));
            if (prevention == 1)
                client->DiscardContents(target);
            else if (prevention == 2)
                client->IgnoreNextUnresolveOnRS(target);
            else if (prevention == 3)
                client->IgnoreNextUnresolveOnCurrentRenderTarget();
            client->BeforeDrawCall();
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveRendered, State(target));
        }
        Bind(a);
        client->DestroyRenderSurface(target);
    }
}
