#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <memory>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxAsyncCommand.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
class DrawImmediate;
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
class ImageReference;
class JobBatchDispatcher;
class ProfilerInformation;
enum KavexGfxDeviceEventType : int32_t;
enum ShaderGpuProgramType : int32_t;
struct ColorRGBAf;
struct ComputeShaderCB;
struct ComputeShaderKernel;
struct ComputeShaderParam;
struct CreateGpuProgramOutput;
class DynamicVBO;
class GfxDisplayList;
class GfxTimerQuery;
class GpuProgram;
class GPUSkinPoseBuffer;
struct GfxContextData;
struct KavexRenderingExtCustomBlitParams;
class ShaderPropertySheet;
struct SharedMeshData;
struct SharedTextureData;
struct SkinMeshInfo;
class VertexDeclaration;
namespace Trexel
{
struct FastPropertyName;
class SubProgram;
struct SubPrograms;
} // namespace Trexel

// The graphics device: the player's view of whatever executes rendering.
// The base implements every operation as the null device does (nothing is
// drawn, every query answers the idle value, every factory answers null); a
// device overrides what it does for real. The virtual operations are
// declared in the order of the device's slot table, which the client and
// the command stream follow. Main thread, or the render thread for the real
// device behind a threaded client; the exceptions (shared-data release,
// identifiers, the dynamic buffer's creation) say so.
class GfxDevice
{
    // The client forwards the protected platform operations to its real
    // device, and its worker runs them on the render thread.
    friend class GfxDeviceClient;
    friend class GfxDeviceWorker;

public:
    // Where a drawn frame is presented.
    enum PresentMode : int
    {
        kPresentBeforeUpdate = 0, // at the start of the next frame
        kPresentAfterDraw = 1     // right after drawing
    };

    // What ProfileControl switches.
    enum GfxProfileControl : int32_t
    {
        kGfxProfDisableSampling = 0,
        kGfxProfSetActive = 1,
        kGfxProfBeginFrame = 2,
        kGfxProfEndFrame = 3
    };

    // The default vertex streams for channels a mesh lacks: 0 white colour
    // words (8 bytes), 1 normal and tangent words (8 bytes, swapped when
    // vertex colours are swizzled), 2 seven floats (28 bytes).
    enum DefaultVertexBufferType
    {
        kDefaultVertexBufferColor = 0,
        kDefaultVertexBufferNormalTangent = 1,
        kDefaultVertexBufferFloats = 2,
        kDefaultVertexBufferTypeCount = 3
    };

    explicit GfxDevice(GfxDeviceRenderer renderer);
    // Deletes the dynamic buffer and the default vertex streams; buffers
    // still listed are unlisted.
    virtual ~GfxDevice();

    // Forgets cached state: the user back-face flip and the forced cull
    // mode are cleared, so the next change is applied in full. The plugin
    // render bracket runs it on both sides.
    virtual void InvalidateState();
    // Bracket plugin rendering, so the device's state survives it.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    // The OpenGL level of an OpenGL device; 0 on the others.
    virtual GfxDeviceLevelGL GetDeviceLevel() const { return kGfxLevelNone; }
    // Stores the tier as the capabilities' active tier.
    virtual void SetActiveTier(int tier);
    // The number of frames the device may queue ahead of the GPU; the
    // quality settings read back what they stored.
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }

    // Clears the active targets' parts named by flags (GfxClearFlags).
    virtual void Clear(uint32_t /*clearFlags*/, const ColorRGBAf& /*color*/, float /*depth*/, uint32_t /*stencil*/) {}
    // Flips rendering vertically (render textures on APIs whose textures
    // start at the top): the device projection's y scale and offset change
    // sign. Nothing when the flag has that value already.
    virtual void SetInvertProjectionMatrix(bool invert);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Makes writes of earlier draws to the active targets visible to later
    // reads.
    virtual void RenderTargetBarrier() {}

    // Render state objects: one per distinct description, owned by the
    // device and valid for its life; null from a device that makes none.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& /*state*/) { return nullptr; }
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& /*state*/) { return nullptr; }
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& /*state*/) { return nullptr; }
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& /*state*/) { return nullptr; }
    virtual void SetBlendState(const DeviceBlendState* /*state*/) {}
    virtual void SetRasterState(const DeviceRasterState* /*state*/) {}
    virtual void SetDepthState(const DeviceDepthState* /*state*/) {}
    virtual void SetStencilState(const DeviceStencilState* /*state*/, int /*stencilRef*/) {}
    // The stencil reference to use while a skipped stencil state is active.
    virtual void SetStencilRefWhenStencilWasSkipped(int stencilRef) { m_StencilRefWhenSkipped = stencilRef; }
    int GetStencilRefWhenStencilWasSkipped() const { return m_StencilRefWhenSkipped; }
    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    virtual bool GetSRGBWrite() { return m_SRGBWrite; }
    virtual void SetUserBackfaceMode(bool enable) { m_UserBackfaceMode = enable; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    // -1 lets the render state's cull mode through.
    virtual void SetForceCullMode(int cullMode) { m_ForceCullMode = cullMode; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    virtual void SetWireframe(bool wireframe) { m_Wireframe = wireframe; }
    virtual bool GetWireframe() const { return m_Wireframe; }

    // Transforms. The projection a camera hands over is in the engine's
    // convention (OpenGL clip space, z from -1 to 1, y up); the device keeps
    // it and the device projection of its API. Column-major matrices acting
    // on column vectors. On the thread that owns the device; not locked.
    //
    // SetWorldMatrix, then back faces swapped when the transform mirrors
    // (kTransformTypeOddNegativeScale).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
    // Stores the world matrix; the world-view matrix is recomputed on the
    // next read.
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    // Stores the view and its inverse, resets the world matrix to identity,
    // recomputes the view-projection and marks the view changed.
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    // Stores the projection as given and the device projection made from it
    // by the real device's CalculateDeviceProjectionMatrix (with the
    // capabilities' texture-coordinate convention and this device's invert
    // flag); marks the projection changed. The view-projection is left for
    // UpdateViewProjectionMatrix.
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    // View-projection = device projection * view.
    virtual void UpdateViewProjectionMatrix();
    // View * world, recomputed only after a change.
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const { return m_BuiltinParamValues.GetMatrixParam(kShaderMatView); }
    // As last given to SetProjectionMatrix, before the device's adjustment.
    virtual const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const
    {
        return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
    }
    // Adjusts a projection to the API: with the GL convention only reversed
    // z (the z row negated); otherwise the y row negated when invertY, then
    // clip z mapped from [-1, 1] to [0, 1] ([1, 0] with reversed z).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool useGLConvention, bool invertY) const;
    // Swaps front and back faces (a mirroring transform).
    virtual void SetBackfaceMode(bool /*backface*/) {}
    const Matrix4x4f& GetInverseViewMatrix() const { return m_BuiltinParamValues.GetMatrixParam(kShaderMatInvView); }
    const Matrix4x4f& GetViewProjectionMatrix() const
    {
        return m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj);
    }
    // +1, or -1 while the projection is inverted.
    float GetProjectionFlipSign() const { return m_InvertProjectionMatrix ? -1.0f : 1.0f; }

    // Which transforms changed since the concrete device applied them.
    enum TransformChangedBits : uint32_t
    {
        kTransformChangedView = 1u << 0,
        kTransformChangedProjection = 1u << 1
    };
    uint32_t GetTransformChangedBits() const { return m_TransformChanged; }
    void ClearTransformChangedBits() { m_TransformChanged = 0; }

    // Flips a rectangle between top-left and bottom-left origin in a
    // viewport of that height, clamped to the viewport's bottom edge.
    static void FlipRectForViewport(RectInt& rect, int viewportHeight);

    virtual void SetViewport(const RectInt& rect) { m_Viewport = rect; }
    virtual RectInt GetViewport() const { return m_Viewport; }
    // The scissor rectangle, in the active target's pixels; disabled at
    // start.
    virtual void SetScissorRect(const RectInt& /*rect*/) {}
    virtual void DisableScissor() {}
    virtual bool IsScissorEnabled() const { return false; }
    virtual RectInt GetScissorRect() const { return RectInt(); }

    // Textures and samplers of a stage: count entries, read during the call.
    virtual void SetTextures(ShaderType /*stage*/, int /*count*/, const GfxTextureParam* /*textures*/) {}
    virtual void SetSamplers(ShaderType /*stage*/, int /*count*/, const GfxSamplerParam* /*samplers*/) {}
    virtual void SetTextureSamplingParams(TextureID /*texture*/, const GfxTextureSamplingParams& /*params*/) {}
    // The per-draw property values of the next shaders: Copied reads the
    // sheet during the call; Shared lets a recording device keep a reference
    // (the base copies).
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& /*properties*/) {}
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties)
    {
        SetShaderPropertiesCopied(properties);
    }

    // GPU programs. Create hands the blob to the free CreateGpuProgram;
    // null when the program cannot be made. Destroy deletes it (null is
    // ignored).
    virtual GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                         CreateGpuProgramOutput& output);
    // Binds the sub-programs of a pass with the local and global property
    // values (either sheet may be null).
    virtual void SetShadersMainThread(const Trexel::SubPrograms& /*programs*/,
                                      const ShaderPropertySheet* /*localProperties*/,
                                      const ShaderPropertySheet* /*globalProperties*/)
    {
    }
    virtual bool IsShaderActive(ShaderType /*stage*/) const { return false; }
    // Releases the device's data of a sub-program that is going away.
    virtual void DestroySubProgram(Trexel::SubProgram* /*subProgram*/) {}
    virtual void DestroyGpuProgram(const GpuProgram* program);
    // Fills the constant buffer named name with size bytes of data; with
    // null data a device creates the buffer.
    virtual void UpdateConstantBuffer(int /*name*/, size_t /*size*/, const void* /*data*/) {}

    // Buffers. The base device makes none (null); a device that does lists
    // each in its registry (OnCreateBuffer) until it is deleted.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData);
    virtual void UpdateBuffer(GfxBuffer* /*buffer*/, const void* /*data*/, size_t /*size*/) {}
    // Memory to write size bytes of the buffer from offset into, until
    // EndBufferWrite (which says how many were written); null when the
    // device cannot map the buffer.
    virtual void* BeginBufferWrite(GfxBuffer* /*buffer*/, size_t /*offset*/, size_t /*size*/) { return nullptr; }
    virtual void EndBufferWrite(GfxBuffer* /*buffer*/, size_t /*bytesWritten*/) {}
    // Unlists and deletes the buffer; null is ignored.
    virtual void DeleteBuffer(GfxBuffer* buffer);
    // The device's declaration of a vertex layout, valid for the device's
    // life; null on a device that keeps none.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& /*channels*/) { return nullptr; }
    // Draws rangeCount ranges from the streams (and the index buffer, when
    // not null) with the declaration; channels are those the shader reads.
    virtual void DrawBuffers(GfxBuffer* /*indexBuffer*/, const VertexStreamSource* /*streams*/, int /*streamCount*/,
                             const DrawBuffersRange* /*ranges*/, int /*rangeCount*/, VertexDeclaration* /*declaration*/,
                             ShaderChannelMask /*channels*/)
    {
    }
    // The same, with the counts read on the GPU from argsBuffer at argsOffset.
    virtual void DrawBuffersIndirect(GfxBuffer* /*indexBuffer*/, const VertexStreamSource* /*streams*/,
                                     int /*streamCount*/, VertexDeclaration* /*declaration*/,
                                     ShaderChannelMask /*channels*/, GfxPrimitiveType /*topology*/,
                                     ComputeBufferID /*argsBuffer*/, uint32_t /*argsOffset*/)
    {
    }

    // The end of the frame's graphics jobs.
    // Puts every geometry-job fence slot, forgets every fence identifier
    // and finishes the dynamic-buffer group in flight (GeometryJobs.h).
    virtual void EndGeometryJobFrame();
    // True when the device ends its graphics jobs with the frame itself, so
    // the player loop's late step leaves them alone.
    virtual bool ShouldJobsSyncAtEndOfFrame() { return true; }
    virtual bool IsPureThreaded() { return false; }
    // Waits for this frame's asynchronous jobs, last scheduled first, and
    // frees their fence array; commits the vertex declarations when the
    // player runs graphics jobs.
    virtual void EndAsyncJobFrame();
    virtual void SwapDynamicVBOBuffers(uint32_t /*frameIndex*/) {}
    // -- Geometry jobs, asynchronous commands and immediate drawing
    // (GeometryJobs.cpp, GfxAsyncCommand.cpp, DrawImmediate.cpp). The owner
    // thread, unless a line says otherwise.
    //
    // Buffer geometry jobs: maps each instruction's ranges and runs job on
    // its data on a worker; the instruction's fence identifier (from
    // CreateGeometryJobFence) names the slot that PutGeometryJobFence waits
    // for and unmaps.
    virtual void ScheduleGeometryJobsInternal(GeometryJobFunc job, const GeometryJobInstruction* instructions,
                                              unsigned count);
    // Dynamic-buffer geometry jobs: one chunk of the dynamic buffer shared
    // by count jobs; the chunk is released once they are done (the next
    // schedule or EndGeometryJobFrame waits for them).
    virtual void ScheduleDynamicVBOGeometryJobsInternal(DynamicVBOGeometryJobFunc job,
                                                        DynamicVBOGeometryJobCombineFunc combine,
                                                        DynamicVBOGeometryJobFenceFunc fenceCallback,
                                                        DynamicVBOGeometryJobData* data, unsigned count,
                                                        GfxPrimitiveType primitive, DynamicVBOChunkHandle* handle);
    // Waits for the dynamic-buffer geometry jobs in flight and releases
    // their chunk; the dynamic buffer calls it before it hands out, draws
    // or swaps chunks.
    void PutDynamicVBOGeometryJobFence();
    // A new fence identifier for buffer geometry jobs.
    UniqueSmallID CreateGeometryJobFence() { return m_GeometryJobIDs.CreateID(); }
    // Waits for the identifier's jobs and ends the writes into the buffers
    // mapped for them, once: an identifier already put, or never made,
    // does nothing.
    virtual void PutGeometryJobFence(UniqueSmallID id);
    // Worker threads when graphics jobs are on, else 1; the node count is
    // for devices that size by it.
    virtual unsigned GetNumGraphicsJobs(unsigned long nodeCount);
    virtual unsigned GetMinimumNodesPerGraphicsJob() { return kMinimumNodesPerGraphicsJob; }
    static const unsigned kMinimumNodesPerGraphicsJob = 128;
    // The frame-end step of the calling thread's device: unless it syncs
    // jobs at the end of the frame itself, ends its asynchronous job frame
    // and swaps its dynamic buffer.
    static void EndGraphicsJobsLate();
    // Asynchronous commands: runs func(scratch, arg) for each scratch, on
    // this thread, after dependsOn completed (a recording device schedules
    // them instead). Each scratch's device is set to this device first and
    // its ThreadedCleanup runs after the function.
    virtual void ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::ArgScratch** scratches,
                              const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependsOn);
    // Schedules job(command) through the dispatcher after dependsOn and
    // keeps its fence for EndAsyncJobFrame.
    void ScheduleAsyncJob(void (*job)(GfxDeviceAsyncCommand*), GfxDeviceAsyncCommand* command,
                          const JobFence& dependsOn, JobBatchDispatcher& dispatcher);
    // Drops one reference of the argument; the last one destroys it and
    // frees it with its own label. Any thread.
    virtual void ReleaseAsyncCommandHeader(GfxDeviceAsyncCommand::Arg* arg);
    size_t GetAsyncJobFenceCount() const { return m_AsyncJobFences.size(); }
    // One step of the asynchronous texture uploads within the time budget.
    virtual void AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture);
    // Runs upload steps of kSyncUploadTimeSliceMs until the fence's upload is
    // done; returns at once when it is, or when no upload manager is
    // installed (nothing could complete it).
    virtual void SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize);
    static const int kSyncUploadTimeSliceMs = 2;
    // Immediate mode, through the device's immediate drawer: Begin opens a
    // primitive (channels -1: every channel), Vertex completes the current
    // vertex, End draws what is left. TexCoord ignores units outside 0 to 3.
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType primitive, ShaderChannelMask channels);
    virtual void ImmediateEnd();
    // The device's immediate drawer, made on first use.
    DrawImmediate& GetDrawImmediate();
    // -- end of geometry jobs, asynchronous commands and immediate drawing

    // Adds one batch of that kind to the frame's statistics (time in ticks
    // of the platform's counter, for dynamic batches).
    virtual void AddBatchStats(GfxBatchStatsType type, int primitives, int vertices, int objects, uint64_t time);
    // One more set-pass call, counted also while the statistics are off.
    virtual void AddSetPassStat() { m_Stats.AddSetPassStat(); }
    // Drop one reference to shared upload data; the last one frees it.
    // Any thread.
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);

    // GPU skinning: a pose buffer of the device (null when it skins on the
    // CPU), its update from the bone matrices, and the skin of a vertex
    // stream into destination.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* /*poseBuffer*/) {}
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* /*poseBuffer*/, SkinMeshInfo* /*skin*/) {}
    virtual void SkinOnGPU(const VertexStreamSource& /*source*/, GfxBuffer* /*skinBuffer*/,
                           GPUSkinPoseBuffer* /*poseBuffer*/, GfxBuffer* /*destination*/, int /*vertexCount*/,
                           int /*bonesPerVertex*/, ShaderChannelMask /*channels*/, bool /*lastThisFrame*/)
    {
    }

    // A surface of that description, made on the device by the Platform
    // calls; when they fail the surface still comes back, flagged
    // kSurfaceCreateNeverUsed. A memoryless surface on a device that can
    // render without memory loads nothing and stores nothing.
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, TextureDimension dim, int32_t format,
                                                        uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        TextureDimension dim, DepthBufferFormat depthFormat,
                                                        uint32_t createFlags);
    // Unless the surface is the back buffer, releases its GPU objects and
    // frees the record; clears the handle either way. Null is ignored.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    // Resolves a multisampled surface into dst.
    virtual void ResolveColorSurface(RenderSurfaceBase* /*src*/, RenderSurfaceBase* /*dst*/) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}
    // The surface's contents are not needed any more.
    virtual void DiscardContents(RenderSurfaceBase*& /*surface*/) {}
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceBase* /*surface*/) {}
    // The active targets: colour surface index, the depth surface and the
    // colour count; null and 0 on a device that keeps none.
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int /*index*/) const { return nullptr; }
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const { return nullptr; }
    virtual int GetActiveRenderTargetCount() const { return 0; }
    // The active colour surfaces (the slots past the count cleared) and the
    // depth surface; returns the colour count.
    virtual int GetActiveRenderTargets(RenderSurfaceBase* (&colors)[kMaxSupportedRenderTargets],
                                       RenderSurfaceBase*& depth) const;
    // Of active colour surface 0; 0 (false) without one.
    virtual int GetActiveRenderSurfaceWidth() const;
    virtual int GetActiveRenderSurfaceHeight() const;
    virtual bool IsRenderingToBackBuffer() const;
    // The back buffer is the pair of surfaces drawn to when no render
    // texture is active; the device does not own them. The null device
    // keeps what it is given and draws nothing.
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        m_BackBufferColor = color;
        m_BackBufferDepth = depth;
    }
    // The size of the device's record of a surface kind.
    virtual size_t RenderSurfaceStructMemorySize(bool colorSurface) const;
    // A new record of the device's kind for a colour or depth surface:
    // nothing set but samples 1 and the kind (kMemGfxDevice).
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface);
    // Frees a surface record without touching the GPU objects it names.
    // Null is ignored.
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);

protected:
    // The device's objects of a new surface (format: RenderTextureFormat);
    // false when it could not make them. The base has none to make.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* /*surface*/, int32_t /*format*/) { return true; }
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* /*surface*/, DepthBufferFormat /*format*/)
    {
        return true;
    }
    // Moves a surface's memory out of or into a tiled GPU's fast memory.
    virtual void SwitchColorRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* /*surface*/, bool /*copyContents*/)
    {
    }
    virtual void SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* /*surface*/, bool /*copyContents*/)
    {
    }
    virtual void SwitchColorRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* /*surface*/, SurfaceUsage /*usage*/,
                                                                uint32_t /*flags*/, bool /*copyContents*/,
                                                                float /*residency*/)
    {
    }
    virtual void SwitchDepthRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* /*surface*/, bool /*sampleable*/,
                                                                SurfaceUsage /*usage*/, uint32_t /*flags*/,
                                                                bool /*copyContents*/, float /*residency*/)
    {
    }
    // Releases the device's objects of a surface (not the record).
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* /*surface*/) {}

public:
    // Copies the common description (the device's part too, on devices that
    // keep one).
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase& dst, const RenderSurfaceBase& src);

protected:
    // Shares the GPU objects the surface had under its previous texture.
    virtual void AliasRenderSurfacePlatform(RenderSurfaceBase* /*surface*/, TextureID /*previous*/) {}

public:
    // Whether a render target of that size fits the device.
    virtual bool IsRenderTargetConfigValid(int width, int height, int32_t format, DepthBufferFormat depthFormat) const;
    // Surface flags (SurfaceCreateFlags) changed after creation.
    virtual void SetSurfaceFlags(RenderSurfaceBase* /*surface*/, uint32_t /*flags*/) {}

    // Texture and compute buffer identifiers: process-wide, from any thread,
    // never reused (textures from 11, compute buffers from 1).
    static TextureID CreateTextureID();
    static void FreeTextureID(TextureID texture) { (void)texture; }
    // The native texture of an identifier in TextureIdMap; the dimension is
    // for devices that keep more.
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID texture);

    // Texture uploads. The data (dataSize bytes, every mip from 0 in order)
    // is read during the call unless the flags say it is kept by pointer.
    virtual void UploadTexture2D(TextureID /*texture*/, TextureDimension /*dimension*/, const uint8_t* /*data*/,
                                 int /*dataSize*/, int /*width*/, int /*height*/, int32_t /*format*/, int /*mipCount*/,
                                 uint32_t /*uploadFlags*/, TextureUsageMode /*usageMode*/)
    {
    }
    virtual void UploadTextureSubData2D(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/,
                                        int /*mipLevel*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                                        int32_t /*format*/)
    {
    }
    virtual void UploadTextureCube(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/,
                                   int /*faceDataSize*/, int /*size*/, int32_t /*format*/, int /*mipCount*/,
                                   uint32_t /*uploadFlags*/)
    {
    }
    virtual void UploadTexture3D(TextureID /*texture*/, const uint8_t* /*data*/, int /*dataSize*/, int /*width*/,
                                 int /*height*/, int /*depth*/, int32_t /*format*/, int /*mipCount*/,
                                 uint32_t /*uploadFlags*/)
    {
    }
    // Releases the texture's GPU object; an unknown id is ignored.
    virtual void DeleteTexture(TextureID /*texture*/) {}
    // elementSize bytes per slice (per face for cube arrays).
    virtual void UploadTexture2DArray(TextureID /*texture*/, const uint8_t* /*data*/, size_t /*elementSize*/,
                                      int /*width*/, int /*height*/, int /*sliceCount*/, int32_t /*format*/,
                                      int /*mipCount*/, uint32_t /*uploadFlags*/)
    {
    }
    virtual void UploadTextureCubeArray(TextureID /*texture*/, const uint8_t* /*data*/, size_t /*faceDataSize*/,
                                        int /*size*/, int /*cubeCount*/, int32_t /*format*/, int /*mipCount*/,
                                        uint32_t /*uploadFlags*/)
    {
    }
    virtual void GenerateRenderSurfaceMips(RenderSurfaceBase* /*surface*/) {}
    // Whole texture; one element (slice or face) and mip; a region of it.
    virtual void CopyTexture(TextureID /*src*/, TextureID /*dst*/) {}
    virtual void CopyTexture(TextureID /*src*/, int /*srcElement*/, int /*srcMip*/, int /*srcMipCount*/,
                             TextureID /*dst*/, int /*dstElement*/, int /*dstMip*/, int /*dstMipCount*/)
    {
    }
    virtual void CopyTexture(TextureID /*src*/, int /*srcElement*/, int /*srcMip*/, int /*srcMipCount*/, int /*srcX*/,
                             int /*srcY*/, int /*srcWidth*/, int /*srcHeight*/, TextureID /*dst*/, int /*dstElement*/,
                             int /*dstMip*/, int /*dstMipCount*/, int /*dstX*/, int /*dstY*/)
    {
    }
    // Makes a sparse texture; answers its tile size (1 by 1 here).
    virtual SparseTextureTileSize CreateSparseTexture(TextureID /*texture*/, int /*width*/, int /*height*/,
                                                      int32_t /*format*/, int /*mipCount*/)
    {
        return SparseTextureTileSize();
    }
    // Null data unloads the tile.
    virtual void UploadSparseTextureTile(TextureID /*texture*/, int /*tileX*/, int /*tileY*/, int /*mipLevel*/,
                                         const uint8_t* /*data*/, int /*dataSize*/, int /*dataPitch*/)
    {
    }

    virtual PresentMode GetPresentMode() { return kPresentAfterDraw; }
    // Publishes vertex declarations made since the last commit.
    virtual void CommitVertexDecls() {}
    // The frame bracket: BeginFrame sets the inside-frame flag, EndFrame
    // clears it.
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    // Shows the back buffer; pass is the blit material's pass, -1 for none.
    virtual void PresentFrame(int /*pass*/) {}
    // A lost device is invalid until HandleInvalidState restores it (true).
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    // Forgets every per-frame dynamic resource (after a device reset).
    virtual void ResetDynamicResources() {}
    // Hands what was submitted to the GPU without waiting.
    virtual void Flush() {}
    // Returns once everything submitted has executed.
    virtual void FinishRendering() {}
    // CPU fences of a recording device: Insert answers the fence the calling
    // thread may wait for, Next the one the next insert gives; 0 means none.
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t /*fence*/) {}
    // Lets a thread other than the render thread use the real device in
    // between.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Display-list recording: false when the device cannot record.
    virtual bool BeginRecording() { return false; }
    virtual bool EndRecording(GfxDisplayList** /*outList*/, const ShaderPropertySheet& /*globalProperties*/)
    {
        return false;
    }
    // Copies the rectangle of the back buffer as RGBA bytes; false when the
    // device has no pixels to give.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba);
    // Copies the rectangle of the active target into image at (destX,
    // destY); false when the device has no pixels to give.
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY);
    // Copies the rectangle of the active target into the surfaces.
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/, int /*x*/, int /*y*/,
                                       int /*width*/, int /*height*/)
    {
    }
    // Around every draw: applies pending state before, counts after.
    virtual void BeforeDrawCall() {}
    virtual void AfterDrawCall() {}
    // The API context the device draws into from now on.
    virtual void SetActiveContext(void* /*context*/) {}

    // The frame's statistics: reset, enabled from the start of the frame,
    // disabled at its end (which adds the time since). Save and Restore copy
    // the counters out and back, so a stretch of work can be left uncounted.
    // Synchronize fetches a render thread's counters (nothing here).
    virtual void ResetFrameStats() { m_Stats.ResetFrame(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndClientFrameStats(); }
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}
    GfxDeviceStats& GetFrameStats() { return m_Stats; }

    // Added to every raster state's depth bias.
    virtual void SetGlobalDepthBias(float bias, float slopeBias)
    {
        m_GlobalDepthBias = bias;
        m_GlobalSlopeDepthBias = slopeBias;
    }
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias) const
    {
        bias = m_GlobalDepthBias;
        slopeBias = m_GlobalSlopeDepthBias;
    }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    virtual void BeginProfileEvent(ProfilerInformation* /*marker*/) {}
    virtual void EndProfileEvent(ProfilerInformation* /*marker*/) {}
    virtual void ProfileControl(GfxProfileControl /*control*/, uint32_t /*param*/) {}

    // GPU timer queries; a device without them makes none (null). Begin and
    // End bracket the frame's measurements.
    virtual GfxTimerQuery* CreateTimerQuery() { return nullptr; }
    virtual void DeleteTimerQuery(GfxTimerQuery* /*query*/) {}
    virtual void BeginTimerQueries() {}
    virtual void EndTimerQueries() {}
    virtual bool TimerQueriesIsActive() { return false; }

    // Debug names of device objects (the strings are read during the call).
    virtual void SetTextureName(TextureID /*texture*/, const char* /*name*/) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* /*surface*/, const char* /*name*/) {}
    virtual void SetBufferName(GfxBuffer* /*buffer*/, const char* /*name*/) {}
    virtual void SetGpuProgramName(GpuProgram* /*program*/, const char* /*name*/) {}
    // What the next draw or dispatch is, for frame capture.
    virtual void SetNextDrawCallType(GfxDrawCallType /*type*/) {}
    virtual void SetNextComputeInfo(int /*shaderId*/, const Trexel::FastPropertyName& /*kernel*/, int /*x*/, int /*y*/,
                                    int /*z*/)
    {
    }
    virtual void SetNextShaderInfo(int /*shaderId*/, int /*subShaderIndex*/) {}
    virtual void SetNextDrawCallInfo(int /*objectId*/, int /*subMesh*/, int /*passIndex*/) {}
    virtual void BeginGameViewRenderingOffscreen() {}
    virtual void EndGameViewRenderingOffscreen() {}
    virtual void BeginGameViewRendering() {}
    virtual void EndGameViewRendering() {}
    // Lets a waiting render thread look at the queue.
    virtual void WakeRenderThread() {}
    // RenderTextureFormat of new render textures: ARGB32 (0), ARGBHalf (2).
    virtual int32_t GetDefaultRTFormat() const { return 0; }
    virtual int32_t GetDefaultHDRRTFormat() const { return 2; }

    // The native objects handed to plugins (null when there are none).
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID /*texture*/) { return nullptr; }
    virtual void* GetNativeVertexBufferPointer(GfxBuffer* /*buffer*/) { return nullptr; }
    virtual void* GetNativeIndexBufferPointer(GfxBuffer* /*buffer*/) { return nullptr; }
    virtual void* GetNativeComputeBufferPointer(ComputeBufferID /*buffer*/) { return nullptr; }
    // The device's own record of a surface (the surface itself on devices
    // whose records derive from RenderSurfaceBase); null for null.
    virtual void* GetNativeRenderSurfacePointer(RenderSurfaceBase* surface) { return surface; }
    // callback(eventId, data) inside the plugin-render bracket; size is the
    // byte count a recording device copies (0: the pointer as it is).
    virtual void InsertCustomMarkerCallbackAndData(void (*callback)(int eventId, void* data), int eventId, void* data,
                                                   int size);
    // callback(6, &params) through InsertCustomMarkerCallbackAndData, the
    // parameters by pointer.
    virtual void InsertCustomBlitCallbackAndData(void (*callback)(int eventId, void* data),
                                                 KavexRenderingExtCustomBlitParams& params);
    // Hands the event id to every native plugin's render event.
    virtual void InsertCustomMarker(int eventId);
    // callback(eventId) inside the plugin-render bracket.
    virtual void InsertCustomMarkerCallback(void (*callback)(int eventId), int eventId);

    static ComputeBufferID CreateComputeBufferID();
    static void FreeComputeBufferID(ComputeBufferID buffer) { (void)buffer; }
    // Compute buffers: size bytes at offset, copied during the call.
    virtual void SetComputeBufferData(ComputeBufferID /*buffer*/, const void* /*data*/, size_t /*size*/,
                                      size_t /*offset*/)
    {
    }
    virtual void GetComputeBufferData(ComputeBufferID /*buffer*/, void* /*dest*/, size_t /*size*/, size_t /*offset*/) {}
    virtual void SetComputeBufferCounterValue(ComputeBufferID /*buffer*/, uint32_t /*value*/) {}
    // Writes src's hidden counter into dst at byte dstOffset.
    virtual void CopyComputeBufferCount(ComputeBufferID /*src*/, ComputeBufferID /*dst*/, uint32_t /*dstOffset*/) {}
    // Random-write targets of the next draws, by slot.
    virtual void SetRandomWriteTargetTexture(int /*index*/, TextureID /*texture*/) {}
    virtual void SetRandomWriteTargetBuffer(int /*index*/, ComputeBufferID /*buffer*/) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTarget() const { return false; }
    // Compute programs; an invalid handle when the device cannot make one.
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* /*code*/, size_t /*codeSize*/)
    {
        return ComputeProgramHandle();
    }
    virtual void DestroyComputeProgram(ComputeProgramHandle& /*program*/) {}
    // Fills in the kernel's and its buffers' and parameters' bindings as the
    // device's compiled program has them.
    virtual void ResolveComputeProgramResources(ComputeProgramHandle /*program*/, ComputeShaderKernel& /*kernel*/,
                                                std::vector<ComputeShaderCB>& /*constantBuffers*/,
                                                std::vector<ComputeShaderParam>& /*uniforms*/, bool /*preResolved*/)
    {
    }
    // count constant buffers of the given sizes, into outBuffers.
    virtual void CreateComputeConstantBuffers(unsigned /*count*/, const uint32_t* /*sizes*/,
                                              ConstantBufferHandle* /*outBuffers*/)
    {
    }
    virtual void DestroyComputeConstantBuffers(unsigned /*count*/, ConstantBufferHandle* /*buffers*/) {}
    virtual void SetComputeUniform(ComputeProgramHandle /*program*/, ComputeShaderParam& /*param*/, size_t /*size*/,
                                   const void* /*data*/)
    {
    }
    // Uploads the buffers whose dirtyMask bit is set from data (dataSize
    // bytes; buffer i at offsets[i], sizes[i] bytes) and binds buffer i at
    // bindPoints[i].
    virtual void UpdateComputeConstantBuffers(unsigned /*count*/, ConstantBufferHandle* /*buffers*/,
                                              uint32_t /*dirtyMask*/, size_t /*dataSize*/, const uint8_t* /*data*/,
                                              const uint32_t* /*sizes*/, const uint32_t* /*offsets*/,
                                              const int* /*bindPoints*/)
    {
    }
    // Binds the inputs (textures, samplers, buffers) and outputs (buffers
    // and textures) of the next dispatch.
    virtual void UpdateComputeResources(unsigned /*textureCount*/, const TextureID* /*textures*/,
                                        const TextureDimension* /*textureDims*/, const int* /*textureBindPoints*/,
                                        unsigned /*samplerCount*/, const uint32_t* /*samplers*/,
                                        unsigned /*inBufferCount*/, const ComputeBufferID* /*inBuffers*/,
                                        const int* /*inBufferBindPoints*/,
                                        const ComputeBufferCounter* /*inBufferCounters*/, unsigned /*outputCount*/,
                                        const ComputeBufferID* /*outBuffers*/, const TextureID* /*outTextures*/,
                                        const TextureDimension* /*outTextureDims*/, const uint32_t* /*outBindPoints*/,
                                        const ComputeBufferCounter* /*outBufferCounters*/)
    {
    }
    virtual void SetComputeProgram(ComputeProgramHandle /*program*/) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle /*program*/, unsigned /*threadGroupsX*/,
                                        unsigned /*threadGroupsY*/, unsigned /*threadGroupsZ*/)
    {
    }
    virtual void DispatchComputeProgram(ComputeProgramHandle /*program*/, ComputeBufferID /*argsBuffer*/,
                                        uint32_t /*argsOffset*/)
    {
    }
    // Draws without vertex buffers (the shader makes the vertices).
    virtual void DrawNullGeometry(GfxPrimitiveType /*topology*/, int /*vertexCount*/, int /*instanceCount*/) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType /*topology*/, ComputeBufferID /*argsBuffer*/,
                                          uint32_t /*argsOffset*/)
    {
    }
    virtual void DrawIndexedNullGeometry(GfxPrimitiveType /*topology*/, GfxBuffer* /*indexBuffer*/, int /*indexCount*/,
                                         int /*instanceCount*/, int /*baseVertex*/)
    {
    }
    virtual void DrawIndexedNullGeometryIndirect(GfxPrimitiveType /*topology*/, GfxBuffer* /*indexBuffer*/,
                                                 ComputeBufferID /*argsBuffer*/, uint32_t /*argsOffset*/)
    {
    }

    // The eye drawn next (0 left, 1 right).
    virtual void SetStereoTarget(int /*eye*/) {}
    virtual void SetSinglePassStereo(SinglePassStereo mode) { m_SinglePassStereo = mode; }
    SinglePassStereo GetSinglePassStereo() const { return m_SinglePassStereo; }
    // Passes the event to the VR device; false without one (there is none
    // in this player).
    virtual bool SendVRDeviceEvent(uint32_t event, uint32_t value);
    // The float's bits through the integer form.
    bool SendVRDeviceEvent(uint32_t event, float value);
    virtual int GetMultiGPUCount() { return 1; }
    virtual int GetCurrentGPU() { return 0; }
    virtual bool ActivateDisplay(unsigned /*displayIndex*/) { return false; }
    virtual void SetDisplayTarget(int /*displayIndex*/) {}

    // The context block (built-in values through the global depth bias):
    // Store copies it out, Apply in; CopyContextDataFrom takes other's.
    virtual void StoreContextData(GfxContextData* data) const;
    virtual void ApplyContextData(GfxContextData* data);
    virtual void CopyContextDataFrom(const GfxDevice* other);
    // Runs a device self-test on size bytes of data (nothing here).
    virtual void PerformTestWithData(const void* /*data*/, size_t /*size*/) {}
    // Wrappers: records that stand for surfaces made elsewhere (a display
    // manager's colour and depth). Create gives a new empty record, Update
    // copies the surface's description into it (null leaves it alone),
    // Cleanup frees it and clears the handle.
    virtual RenderSurfaceBase* CreateRenderSurfaceWrapper();
    virtual void UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                            DepthBufferFormat depthFormat);
    virtual void CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper);

protected:
    // The device's kind of dynamic buffer (null: the device has none). Made
    // once, by GetDynamicVBO.
    virtual DynamicVBO* CreateDynamicVBO() { return nullptr; }
    // What a device does with targets SetRenderTargets accepted.
    virtual void SetRenderTargetsImpl(const GfxRenderTargetSetup& /*setup*/) {}

public:
    // Buffer registry: buffers made by this device, the device's own streams
    // not counted in the totals.
    void OnCreateBuffer(GfxBuffer* buffer);
    void OnDeleteBuffer(GfxBuffer* buffer);
    int GetTotalBufferCount() const;
    size_t GetTotalBufferBytes() const;

    // The default vertex stream of a type. The buffer holds at least
    // vertexCount (and at least one) vertices; a larger ask makes a new one
    // of the next power of two. Null when the device makes no buffers.
    // stride receives the vertex size.
    GfxBuffer* GetDefaultVertexBuffer(DefaultVertexBufferType type, size_t vertexCount, int* stride);

    // The device's dynamic buffer, made by CreateDynamicVBO on first use
    // (from any thread: the creation is serialised); null on a device that
    // has none. DeleteDynamicVBO deletes it, so the next use makes another.
    DynamicVBO* GetDynamicVBO();
    void DeleteDynamicVBO();

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // Makes the listed surfaces the targets of the next draws: refused with
    // an error (the previous targets stay) when a colour slot holds a depth
    // surface or the depth slot a colour surface; else the set-up's mip
    // level, cube face and depth slice are recorded and the device's
    // SetRenderTargetsImpl runs.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    int GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int GetActiveCubemapFace() const { return m_ActiveCubemapFace; }
    int GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    // A new record describing the same surface; Alias gives it another
    // texture identifier and lets the device share the GPU objects.
    RenderSurfaceBase* CloneRenderSurface(const RenderSurfaceBase& src);
    RenderSurfaceBase* AliasRenderSurface(TextureID texture, const RenderSurfaceBase& src);

    // The built-in shader values (matrices, vectors, texture environments)
    // programs read; the transforms above write their matrices here.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    // Whether the device takes shaders with parameter buffers its caller
    // prepared (SetShadersThreadable of a threadable device).
    bool IsThreadableShaderPath() const { return m_ThreadableShaderPath; }
    // The depth format of the depth surfaces the device makes itself (when
    // resolving); a client takes its real device's.
    DepthBufferFormat GetDefaultDepthFormat() const { return m_DefaultDepthFormat; }
    // Whether a display list is being recorded (the client sets it).
    bool IsRecording() const { return m_IsRecording; }

    // Reloads device resources after a context loss; bits: 4 every texture,
    // 2 shaders (not possible here: logged as an error), 1 releases every
    // render texture. Texture and render-texture work goes through the hooks
    // the graphics layer installs (SetGfxDeviceReloadHooks).
    void CommonReloadResources(uint32_t flags);
    enum ReloadResourcesFlags : uint32_t
    {
        kReleaseRenderTextures = 1u << 0,
        kReloadShaders = 1u << 1,
        kReloadTextures = 1u << 2
    };

protected:
    // Sets the state fields to their initial values, and makes the buffer
    // list and the default streams' slots empty. The constructor runs it.
    void OnCreate();
    // For a device's destructor while it can still delete API objects: ends
    // the geometry-job frame and deletes the dynamic buffer.
    void OnDelete();
    // Deletes the three default vertex streams.
    void CleanupSharedBuffers();
    // The built-in matrices the transforms write.
    Matrix4x4f& View();
    Matrix4x4f& InverseView();
    Matrix4x4f& DeviceProjection();
    Matrix4x4f& ViewProjection();

    GfxDeviceRenderer m_Renderer;
    // The context block: copied as one by StoreContextData/ApplyContextData.
    BuiltinShaderParamValues m_BuiltinParamValues;
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldViewMatrix = Matrix4x4f::identity;
    mutable bool m_WorldViewMatrixStale = false;
    bool m_InsideFrame = false;
    int m_ActiveCubemapFace = -1;
    int m_ActiveMipLevel = 0;
    int m_ActiveDepthSlice = 0;
    int m_StereoActiveEye = 0;
    SinglePassStereo m_SinglePassStereo = kSinglePassStereoNone;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    int m_ForceCullMode = -1;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    // End of the context block.

    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_IsRecording = false;
    bool m_ThreadableShaderPath = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    GfxBuffer* m_DefaultVertexBuffers[kDefaultVertexBufferTypeCount] = {};
    int m_StencilRefWhenSkipped = 0;
    uint32_t m_TransformChanged = 0; // TransformChangedBits
    int m_MaxBufferedFrames = 2;
    DepthBufferFormat m_DefaultDepthFormat = kDepthFormatNone;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    RectInt m_Viewport;
    // Written under the creation mutex; read without it once set.
    DynamicVBO* volatile m_DynamicVBO = nullptr;
    // The sentinel of the circular buffer list.
    GfxBuffer m_BufferList{GfxBufferDesc()};

    // -- Geometry jobs, asynchronous commands and immediate drawing.
    struct DrawImmediateDeleter
    {
        void operator()(DrawImmediate* drawer) const;
    };
    // The identifiers of the tasks' fence slots; the tasks' destructor
    // waits for the jobs still writing.
    UniqueIDGenerator m_GeometryJobIDs{kMemGfxDevice};
    GeometryJobTasks m_GeometryJobs{kMemGfxDevice};
    // This frame's asynchronous jobs, in scheduling order.
    dynamic_array<JobFence> m_AsyncJobFences{kMemGfxDevice};
    std::unique_ptr<DrawImmediate, DrawImmediateDeleter> m_DrawImmediate;
};

// The context block of a device, as one record.
struct GfxContextData
{
    BuiltinShaderParamValues builtinParamValues;
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    Matrix4x4f projectionMatrix = Matrix4x4f::identity;
    Matrix4x4f worldViewMatrix = Matrix4x4f::identity;
    bool worldViewMatrixStale = false;
    bool insideFrame = false;
    int activeCubemapFace = -1;
    int activeMipLevel = 0;
    int activeDepthSlice = 0;
    int stereoActiveEye = 0;
    SinglePassStereo singlePassStereo = kSinglePassStereoNone;
    bool invertProjectionMatrix = false;
    bool userBackfaceMode = false;
    int forceCullMode = -1;
    float globalDepthBias = 0.0f;
    float globalSlopeDepthBias = 0.0f;
};

// The three device records: the main device (what start-up installed,
// normally a client), each thread's own device, and the real device behind
// a client with the thread that owns it. Plain globals without a lock: they
// are written at start-up, shut-down and thread hand-over while the other
// threads are quiescent; a thread's own slot only by that thread.
//
// GetGfxDevice: the calling thread's device (asserts that it has one).
// GetThreadedGfxDevice: the same, null when the thread has none.
// GetUncheckedGfxDevice: the thread's device, else the main device, else
// null. IsGfxDevice: whether a main device is installed.
GfxDevice& GetGfxDevice();
GfxDevice* GetThreadedGfxDevice();
void SetThreadedGfxDevice(GfxDevice* device);
GfxDevice* GetUncheckedGfxDevice();
bool IsGfxDevice();
// Installs the main device and the calling thread's device and returns the
// main device installed before (callers that stand in a device of their
// own put it back). The caller keeps ownership of what it installs.
GfxDevice* SetGfxDevice(GfxDevice* device);

// The real device when one is recorded, else the main device; the Unchecked
// form answers null when there is neither.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
// Records the real device and the calling thread as its owner. The NoAssert
// form replaces the device whoever owns it (test fixtures clear it so).
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceNoAssert(GfxDevice* device);
// Records the calling thread as the owner, keeping the device.
void SetRealGfxDeviceThreadOwnership();
// True without a real device; else whether the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
// Deletes the real device (kMemGfxDevice) and clears it; the owner record
// stays. Nothing without one.
void DestroyRealGfxDevice();

// 0 direct, 1 threaded client, 2 single-threaded client; the client creator
// writes it, nobody on the direct path.
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);

// Returns once the render thread has executed all queued work.
void GfxDeviceWaitForAllRenderJobsToComplete();

// The plugin layer sits above the device and installs these at start-up;
// a null entry is not called. Returns the hooks installed before.
struct GfxDevicePluginHooks
{
    void (*renderMarker)(int eventId);
    void (*setGraphicsDevice)(void* nativeDevice, int renderer, KavexGfxDeviceEventType event);
    void (*gfxInited)();
};
GfxDevicePluginHooks SetGfxDevicePluginHooks(const GfxDevicePluginHooks& hooks);
const GfxDevicePluginHooks& GetGfxDevicePluginHooks();
// Tells plugins that a device came (event 0) or is going (event 1) through
// the installed hook; nothing without one. For devices made outside
// InitializeGfxDevice.
void AnnounceGfxDeviceToPlugins(void* nativeDevice, GfxDeviceRenderer renderer, int event);

// Texture and render-texture reloads belong to the graphics layer above
// the device, which installs them at start-up for CommonReloadResources; a
// null entry is not called. Returns the hooks installed before.
struct GfxDeviceReloadHooks
{
    void (*reloadAllTextures)();
    void (*releaseAllRenderTextures)();
};
GfxDeviceReloadHooks SetGfxDeviceReloadHooks(const GfxDeviceReloadHooks& hooks);

// Whether the display surfaces leave out depth and stencil buffers: a
// player setting, which the settings install a query for since the device
// layer cannot read them. False while none is installed. Null uninstalls;
// returns the query it replaced.
typedef bool (*DisableDepthAndStencilBuffersQuery)();
DisableDepthAndStencilBuffersQuery SetDisableDepthAndStencilBuffersQuery(DisableDepthAndStencilBuffersQuery query);
bool GetDisableDepthAndStencilBuffers();
