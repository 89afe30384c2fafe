#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/ClientComputeProgram.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/Graphics/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgram.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"
#include "Runtime/Utilities/Format.h"

// For tests: a real device that writes down what reaches it, and the
// fixture that reaches it directly or through a threaded or a
// single-threaded client. GfxDeviceClientOpsTableTests.cpp holds the table of
// device calls run through it; GfxDeviceClientOpsTests.cpp the cases the
// table does not show.
namespace GfxClientOpsTest
{
// FNV-1a over bytes: what an upload delivered, in a few characters.
inline uint32_t Digest(const void* data, size_t size)
{
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

inline core::string DataText(const void* data, size_t size)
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
    static constexpr size_t kMaxMappedBytes = 256;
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

    // The frame's end of the geometry jobs, logged once their writes were
    // ended: those show as the buffer calls the tasks make, which come
    // earlier behind a client that releases its chunks itself.
    void EndGeometryJobFrame() override
    {
        GfxDeviceNull::EndGeometryJobFrame();
        Log("EndGeometryJobFrame");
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
        Log("InsertCustomBlitCallbackAndData " + DataText(&params, kGfxCustomBlitParamsSize));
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

    static constexpr int32_t kFailingFormat = 99;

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
inline void RunOpsBounded(const char* what, const std::function<void()>& call)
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

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

} // namespace GfxClientOpsTest
