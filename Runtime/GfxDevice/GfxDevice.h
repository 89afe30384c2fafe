#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDynamicChunkSource.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
class DrawImmediate;
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1
};
class ImageReference;
class JobBatchDispatcher;
class ProfilerInformation;
enum KavexGfxDeviceEventType : int32_t;

// The graphics device: the player's view of whatever executes rendering.
// The base implements every operation as the null device does (nothing is
// drawn, every query answers the idle value); a device overrides what it
// does for real. Main thread, or the render thread for the real device of a
// threaded client (there is no render thread in this build).
class GfxDevice
{
public:
    // Where a drawn frame is presented.
    enum PresentMode : int
    {
        kPresentBeforeUpdate = 0, // at the start of the next frame
        kPresentAfterDraw = 1     // right after drawing
    };

    explicit GfxDevice(GfxDeviceRenderer renderer);
    // Deletes the default vertex streams; buffers still listed are unlisted.
    virtual ~GfxDevice();

    // Forgets cached state: the user back-face flip and the forced cull
    // mode are cleared, so the next change is applied in full. The plugin
    // render bracket runs it on both sides.
    virtual void InvalidateState();
    // The OpenGL level of an OpenGL device; 0 on the others.
    virtual GfxDeviceLevelGL GetDeviceLevel() const { return kGfxLevelNone; }
    // Stores the tier as the capabilities' active tier.
    virtual void SetActiveTier(int tier);
    virtual void SetUserBackfaceMode(bool enable) { m_UserBackfaceMode = enable; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    // -1 lets the render state's cull mode through.
    virtual void SetForceCullMode(int cullMode) { m_ForceCullMode = cullMode; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    // Added to every raster state's depth bias.
    virtual void SetGlobalDepthBias(float bias, float slopeBias)
    {
        m_GlobalDepthBias = bias;
        m_GlobalSlopeDepthBias = slopeBias;
    }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }

    // Buffers. The base device makes none (null); a device that does lists
    // each in its registry (OnCreateBuffer) until it is deleted.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData);
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size)
    {
        (void)buffer;
        (void)data;
        (void)size;
    }
    // Unlists and deletes the buffer; null is ignored.
    virtual void DeleteBuffer(GfxBuffer* buffer);
    // The registry: buffers made by this device, the device's own streams
    // not counted in the totals.
    void OnCreateBuffer(GfxBuffer* buffer);
    void OnDeleteBuffer(GfxBuffer* buffer);
    int GetTotalBufferCount() const;
    size_t GetTotalBufferBytes() const;

    // The default vertex streams for channels a mesh lacks: 0 white colour
    // words (8 bytes), 1 normal and tangent words (8 bytes, swapped when
    // vertex colours are swizzled), 2 seven floats (28 bytes). The buffer
    // holds at least vertexCount (and at least one) vertices; a larger ask
    // makes a new one of the next power of two. Null when the device makes
    // no buffers. stride receives the vertex size.
    enum DefaultVertexBufferType
    {
        kDefaultVertexBufferColor = 0,
        kDefaultVertexBufferNormalTangent = 1,
        kDefaultVertexBufferFloats = 2,
        kDefaultVertexBufferTypeCount = 3
    };
    GfxBuffer* GetDefaultVertexBuffer(DefaultVertexBufferType type, size_t vertexCount, int* stride);

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    // The number of frames the device may queue ahead of the GPU; the
    // quality settings read back what they stored.
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    virtual PresentMode GetPresentMode() { return kPresentAfterDraw; }

    // The frame bracket: BeginFrame sets the inside-frame flag, EndFrame
    // clears it.
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }

    // A lost device is invalid until HandleInvalidState restores it (true).
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }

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
    // One more set-pass call, counted also while the statistics are off.
    void AddSetPassStat() { m_Stats.AddSetPassStat(); }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }

    virtual void SetDisplayTarget(int displayIndex) { (void)displayIndex; }
    virtual bool ActivateDisplay(unsigned displayIndex)
    {
        (void)displayIndex;
        return false;
    }
    virtual bool GetSRGBWrite() { return m_SRGBWrite; }
    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    virtual void SetStereoTarget(int eye) { (void)eye; }

    // Transforms. The projection a camera hands over is in the engine's
    // convention (OpenGL clip space, z from -1 to 1, y up); the device keeps
    // it and the device projection of its API. Column-major matrices acting
    // on column vectors. On the thread that owns the device; not locked.
    //
    // Stores the world matrix; the world-view matrix is recomputed on the
    // next read.
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    // SetWorldMatrix, then back faces swapped when the transform mirrors
    // (kTransformTypeOddNegativeScale).
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type);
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
    // Adjusts a projection to the API: with the GL convention only reversed
    // z (the z row negated); otherwise the y row negated when invertY, then
    // clip z mapped from [-1, 1] to [0, 1] ([1, 0] with reversed z).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool useGLConvention, bool invertY) const;
    // Flips rendering vertically (render textures on APIs whose textures
    // start at the top): the device projection's y scale and offset change
    // sign. Nothing when the flag has that value already.
    virtual void SetInvertProjectionMatrix(bool invert);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Swaps front and back faces (a mirroring transform).
    virtual void SetBackfaceMode(bool backface) { (void)backface; }

    // View * world, recomputed only after a change.
    const Matrix4x4f& GetWorldViewMatrix() const;
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const { return m_ViewMatrix; }
    const Matrix4x4f& GetInverseViewMatrix() const { return m_InverseViewMatrix; }
    const Matrix4x4f& GetViewProjectionMatrix() const { return m_ViewProjectionMatrix; }
    // As last given to SetProjectionMatrix, before the device's adjustment.
    const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const { return m_DeviceProjectionMatrix; }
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

    // The end of the frame's graphics jobs.
    // Puts every geometry-job fence slot, then forgets every fence
    // identifier (GeometryJobs.h).
    virtual void EndGeometryJobFrame();
    virtual bool ShouldJobsSyncAtEndOfFrame() { return false; }
    virtual bool IsPureThreaded() { return false; }
    // Waits for this frame's asynchronous jobs, last scheduled first, and
    // frees their fence array; commits the vertex declarations when the
    // player runs graphics jobs.
    virtual void EndAsyncJobFrame();
    virtual void SwapDynamicVBOBuffers(uint32_t frameIndex) { (void)frameIndex; }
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
                                                        GfxPrimitiveType primitive, DynamicChunkHandle* handle);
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
    // The dynamic buffer as the immediate drawer and the geometry jobs use
    // it; null when the device has none.
    virtual DynamicChunkSource* GetDynamicChunkSource();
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
    // Interim forms of operations the full interface brings.
    virtual bool IsShaderActive(ShaderType stage) const
    {
        (void)stage;
        return false;
    }
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
    {
        (void)buffer;
        (void)offset;
        (void)size;
        return nullptr;
    }
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
    {
        (void)buffer;
        (void)bytesWritten;
    }
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels)
    {
        (void)channels;
        return nullptr;
    }
    virtual void CommitVertexDecls() {}

    // Shows the back buffer; pass is the blit material's pass, -1 for none.
    virtual void PresentFrame(int pass) { (void)pass; }
    // Returns once everything submitted has executed.
    virtual void FinishRendering() {}
    virtual void BeginProfileEvent(ProfilerInformation* marker) { (void)marker; }
    virtual void EndProfileEvent(ProfilerInformation* marker) { (void)marker; }
    // Copies the rectangle of the back buffer as RGBA bytes; false when the
    // device has no pixels to give.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba);
    // Copies the rectangle of the active target into image at (destX,
    // destY); false when the device has no pixels to give.
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY);

    // Lets a thread other than the render thread use the real device in
    // between.
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // The native device object handed to plugins (null when there is none).
    virtual void* GetNativeGfxDevice() { return nullptr; }
    // Bracket plugin rendering, so the device's state survives it.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    // Hands the event id to every native plugin's render event.
    virtual void InsertCustomMarker(int eventId);
    // callback(eventId) inside the plugin-render bracket.
    virtual void InsertCustomMarkerCallback(void (*callback)(int eventId), int eventId);
    // callback(eventId, data) inside the plugin-render bracket; size is the
    // byte count a recording device copies (0: the pointer as it is).
    virtual void InsertCustomMarkerCallbackAndData(void (*callback)(int eventId, void* data), int eventId, void* data,
                                                   int size);

    // Render targets. The back buffer is the pair of surfaces drawn to when
    // no render texture is active; the device does not own them. The null
    // device keeps what it is given and draws nothing.
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        m_BackBufferColor = color;
        m_BackBufferDepth = depth;
    }
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    // Makes the listed surfaces the targets of the next draws: refused with
    // an error (the previous targets stay) when a colour slot holds a depth
    // surface or the depth slot a colour surface; else the set-up's mip
    // level, cube face and depth slice are recorded and the device's
    // SetRenderTargetsImpl runs.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    int GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int GetActiveCubemapFace() const { return m_ActiveCubemapFace; }
    int GetActiveDepthSlice() const { return m_ActiveDepthSlice; }

    // Texture and compute buffer identifiers: process-wide, from any thread,
    // never reused (textures from 11, compute buffers from 1).
    static TextureID CreateTextureID();
    static void FreeTextureID(TextureID texture) { (void)texture; }
    static ComputeBufferID CreateComputeBufferID();
    static void FreeComputeBufferID(ComputeBufferID buffer) { (void)buffer; }
    // The native texture of an identifier in TextureIdMap; the dimension is
    // for devices that keep more.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    void UnregisterNativeTexture(TextureID texture);
    virtual void SetViewport(const RectInt& rect) { m_Viewport = rect; }
    virtual RectInt GetViewport() const { return m_Viewport; }
    // Releases the texture's GPU object; an unknown id is ignored.
    virtual void DeleteTexture(TextureID texture) { (void)texture; }
    // The device's own record of a surface (the surface itself on devices
    // whose records derive from RenderSurfaceBase); null for null.
    virtual void* GetNativeRenderSurfacePointer(RenderSurfaceBase* surface) { return surface; }
    // Unless the surface is the back buffer, releases its GPU objects and
    // frees the record; clears the handle either way. Null is ignored.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    // Frees a surface record without touching the GPU objects it names.
    // Null is ignored.
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    // A new record of the device's kind for a colour or depth surface:
    // nothing set but samples 1 and the kind (kMemGfxDevice).
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface);
    // The size of the device's record of a surface kind.
    virtual size_t RenderSurfaceStructMemorySize(bool colorSurface) const;
    // Copies the common description (the device's part too, on devices that
    // keep one).
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase& dst, const RenderSurfaceBase& src);
    // A new record describing the same surface; Alias gives it another
    // texture identifier and lets the device share the GPU objects.
    RenderSurfaceBase* CloneRenderSurface(const RenderSurfaceBase& src);
    RenderSurfaceBase* AliasRenderSurface(TextureID texture, const RenderSurfaceBase& src);
    // A surface of that description, made on the device by the Platform
    // calls; when they fail the surface still comes back, flagged
    // kSurfaceCreateNeverUsed. A memoryless surface on a device that can
    // render without memory loads nothing and stores nothing.
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                TextureDimension dim, int32_t format, uint32_t createFlags);
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                TextureDimension dim, DepthBufferFormat depthFormat,
                                                uint32_t createFlags);
    // Whether a render target of that size fits the device.
    bool IsRenderTargetConfigValid(int width, int height, int32_t format, DepthBufferFormat depthFormat) const;
    // Wrappers: records that stand for surfaces made elsewhere (a display
    // manager's colour and depth). Create gives a new empty record, Update
    // copies the surface's description into it (null leaves it alone),
    // Cleanup frees it and clears the handle.
    virtual RenderSurfaceBase* CreateRenderSurfaceWrapper();
    virtual void UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                            DepthBufferFormat depthFormat);
    virtual void CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper);

protected:
    // What a device does with targets SetRenderTargets accepted.
    virtual void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) { (void)setup; }
    // The device's objects of a new surface (format: RenderTextureFormat);
    // false when it could not make them. The base has none to make.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
    {
        (void)surface;
        (void)format;
        return true;
    }
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
    {
        (void)surface;
        (void)format;
        return true;
    }
    // Shares the GPU objects the surface had under its previous texture.
    virtual void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous)
    {
        (void)surface;
        (void)previous;
    }

    GfxDeviceRenderer m_Renderer;
    bool m_UserBackfaceMode = false;
    int m_ForceCullMode = -1;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    // The sentinel of the circular buffer list.
    GfxBuffer m_BufferList{GfxBufferDesc()};
    GfxBuffer* m_DefaultVertexBuffers[kDefaultVertexBufferTypeCount] = {};
    int m_ActiveMipLevel = 0;
    int m_ActiveCubemapFace = -1;
    int m_ActiveDepthSlice = 0;
    int m_MaxBufferedFrames = 2;
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    RectInt m_Viewport;

    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ViewMatrix = Matrix4x4f::identity;
    Matrix4x4f m_InverseViewMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    Matrix4x4f m_DeviceProjectionMatrix = Matrix4x4f::identity;
    Matrix4x4f m_ViewProjectionMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldViewMatrix = Matrix4x4f::identity;
    mutable bool m_WorldViewMatrixStale = false;
    bool m_InvertProjectionMatrix = false;
    uint32_t m_TransformChanged = 0; // TransformChangedBits

    // -- Geometry jobs, asynchronous commands and immediate drawing.
    struct DrawImmediateDeleter
    {
        void operator()(DrawImmediate* drawer) const;
    };
    // Declared before the tasks, so that they are destroyed first: their
    // destructor waits for the jobs still writing.
    UniqueIDGenerator m_GeometryJobIDs{kMemGfxDevice};
    GeometryJobTasks m_GeometryJobs{kMemGfxDevice};
    // This frame's asynchronous jobs, in scheduling order.
    dynamic_array<JobFence> m_AsyncJobFences{kMemGfxDevice};
    std::unique_ptr<DrawImmediate, DrawImmediateDeleter> m_DrawImmediate;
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

// Whether the display surfaces leave out depth and stencil buffers: a
// player setting, which the settings install a query for since the device
// layer cannot read them. False while none is installed. Null uninstalls;
// returns the query it replaced.
typedef bool (*DisableDepthAndStencilBuffersQuery)();
DisableDepthAndStencilBuffersQuery SetDisableDepthAndStencilBuffersQuery(DisableDepthAndStencilBuffersQuery query);
bool GetDisableDepthAndStencilBuffers();
