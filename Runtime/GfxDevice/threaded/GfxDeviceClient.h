#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GfxDeviceWorker;
class ThreadedChainedStreamBuffer;
class ThreadedDisplayList;
struct ClientDeviceRenderSurface;
class GpuProgramParameters;
class ThreadedVertexDeclarationCache;


// The creation flags only the client reads, beside GfxCreateDeviceFlags'
// named ones: a client without worker or real device (answers as the null
// renderer), and a worker set up without a render thread of its own.
const GfxCreateDeviceFlags kGfxCreateDeviceNoWorker = static_cast<GfxCreateDeviceFlags>(0x8);
const GfxCreateDeviceFlags kGfxCreateDeviceNoRenderThread = static_cast<GfxCreateDeviceFlags>(0x10);
// Passed on to CreateRealGfxDevice as its flag; no effect on this platform.
const GfxCreateDeviceFlags kGfxCreateDeviceRealDeviceOption = static_cast<GfxCreateDeviceFlags>(0x2);

// The client's state objects: the description, then the real device's
// object, which the render thread fills when the client records.
struct ClientDeviceBlendState : DeviceBlendState
{
    const DeviceBlendState* internalState = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    const DeviceDepthState* internalState = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    const DeviceStencilState* internalState = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    const DeviceRasterState* internalState = nullptr;
};

// The recording state of one command queue: the live queue (the ring the
// worker reads) or the queue of a display list being recorded. The client
// fills it while it writes commands; a display list copies what it needs
// when the recording ends.
struct DisplayListContext
{
    enum
    {
        kShaderStageCount = 6
    };
    // Bits of frameDebuggerStateMask: which copies below were set.
    enum FrameDebuggerStateBits : uint32_t
    {
        kFrameDebuggerBlendState = 1,
        kFrameDebuggerRasterState = 2,
        kFrameDebuggerDepthState = 4
    };

    ThreadedStreamBuffer* commandQueue = nullptr; // owned by the client
    // The recording cannot be replayed later (it uploaded, destroyed or
    // fell back to a default texture): it runs once and is dropped.
    bool notReusable = false;
    bool hasShaderState = false;
    bool shadersActive[kShaderStageCount] = {};
    int stencilRefWhenSkipped = 0;
    // Per stage: the parameters of the program set and the queue offset of
    // its parameter block.
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
    uint32_t stageParameterOffsets[kShaderStageCount] = {};
    // Queue offsets of copied and of shared shader-property blocks.
    dynamic_array<uint32_t> copiedPropertyBlockOffsets;
    dynamic_array<uint32_t> sharedPropertyBlockOffsets;
    GfxPatchInfo patchInfo;
    // The display lists called while recording, one reference each; the
    // list the recording becomes takes them over.
    dynamic_array<ThreadedDisplayList*> calledDisplayLists;
    // The frame debugger's copy of the last states selected, by their
    // descriptions' bytes.
    uint32_t frameDebuggerStateMask = 0;
    GfxBlendState frameDebuggerBlendState;
    GfxRasterState frameDebuggerRasterState;
    GfxDepthState frameDebuggerDepthState;

    // Forgets what was recorded (patches, offsets, flags); keeps the queue.
    void ResetRecordedData();
};

// The device the engine talks to when a renderer may run behind a render
// thread. Each operation first updates what the client keeps itself (so
// getters never wait), then either forwards to the real device on the
// calling thread (m_Serialize clear) or appends a command to the current
// queue (m_Serialize set), which the worker runs on the real device.
//
// Modes, fixed at creation: threaded (a ring read by the worker's render
// thread), single-threaded (forwarded at once; the worker runs no thread)
// and reserve (chained buffers run by the worker of the process's client).
//
// Thread contract: one thread drives a client (the main thread for the
// process's client); the render thread only writes into objects a command
// points at. Nothing here locks.
class GfxDeviceClient : public GfxDevice
{
public:
    // Size of the process's client's ring.
    static const size_t kDefaultQueueSize = 0x800000;
    // Display lists the worker can have executing inside one another.
    static const int kWorkerCallDepthCapacity = 4;

    GfxDeviceClient(MemLabelId label, bool threaded, GfxCreateDeviceFlags flags, size_t queueSize);
    // Sends the quit command to a worker it owns and waits for it to leave
    // its loop, then deletes the worker (and with it the real device).
    ~GfxDeviceClient() override;

    // The command queues: the live context's (a ring of `size` bytes when
    // threaded, a chained buffer for reserve clients, an unused queue
    // otherwise) and the recording context's growable queue. Current queue
    // = the live one.
    void AllocCommandQueue(size_t size);
    // Frees both queues' memory; no queue is current afterwards.
    void ReleaseCommandQueue();
    // Publishes what was written to the current queue to its reader.
    void SubmitCommands();
    // Waits once on the worker's reply semaphore; nothing without a worker
    // or for a reserve client.
    void WaitForSignal();
    // Runs the base's shared-buffer clean-up with `queue` current.
    void SubmitCleanupToQueue(ThreadedStreamBuffer* queue);

    // Adopts the real device: its renderer, buffered frames, GPU and
    // back-buffer surfaces. Null gives the no-device defaults (renderer
    // Null, one buffered frame).
    void SetRealGfxDevice(GfxThreadableDevice* device);
    GfxThreadableDevice* GetRealGfxDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetGfxDeviceWorker() const { return m_DeviceWorker; }
    // Takes another device's context data; clears the active targets and
    // takes its sRGB-write flag. Nothing for itself.
    void CopyContextDataFrom(const GfxDevice* other) override;

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    GfxCreateDeviceFlags GetCreateFlags() const { return m_Flags; }

    // The clients share one cache of vertex declarations; reference
    // counted, the first client makes it and the last one destroys it.
    static ThreadedVertexDeclarationCache* GetVertexDeclarationCache() { return s_VertDeclCache; }
    static ThreadedStreamBuffer* GetMainThreadCommandQueue() { return m_MainThreadCommandQueue; }

    void BeforePluginRender() override {}
    void AfterPluginRender() override {}

    // Render state objects: one client object per distinct description
    // (compared byte by byte, padding included), kept until the client
    // goes; its real object is made at once, or by the render thread when
    // recording. What the Set calls take back are these client objects.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    // Kept here and in the current recording context; sends nothing.
    void SetStencilRefWhenStencilWasSkipped(int stencilRef) override;
    size_t GetStateObjectCount() const
    {
        return m_BlendStateMap.size() + m_DepthStateMap.size() + m_StencilStateMap.size() + m_RasterStateMap.size();
    }

    // Render state. Setters keep the client's copy first, then forward or
    // record; getters answer from the copy and never wait.
    void InvalidateState() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetBackfaceMode(bool backface) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    // Only a change is applied and sent.
    void SetInvertProjectionMatrix(bool invert) override;
    void SendInvertProjectionMatrixCommand(bool invert);
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    // False until a scissor rectangle is set (the state starts unknown).
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    RectInt GetScissorRect() const override { return m_ScissorRect; }
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    // The real device's OpenGL level; none without a real device.
    GfxDeviceLevelGL GetDeviceLevel() const override;
    // The kind of the next DrawBuffers (GfxDrawCallType).
    void SetNextDrawCallType(GfxDrawCallType type) override { m_NextDrawCallType = type; }

    // Frames and presentation. BeginFrame waits while the last recorded
    // present has not run, so the caller runs at most one present ahead.
    void SetMaxBufferedFrames(int frames) override;
    PresentMode GetPresentMode() override;
    void BeginFrame() override;
    // Nothing outside a frame.
    void EndFrame() override;
    // pass -1: the present without a channel mask.
    void PresentFrame(int pass) override;
    void WaitForPendingPresent();
    bool IsPresentPending() const { return m_PresentPending; }
    int GetPresentFrameID() const { return m_PresentFrameID; }
    // The device is invalid once the worker stopped on an unreadable stream.
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    // Returns once every command recorded before has run.
    void FinishRendering() override;
    // CPU fences: 1 is the first, 0 is never issued. Single-threaded
    // clients issue none (0) and never wait.
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void CommitVertexDecls() override;
    // Calls the process's real device directly.
    void ResetDynamicResources() override;
    // The pixels and result of the real device; the caller's memory is
    // written before these return.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // Statistics: the client's own counters, and the render thread's as of
    // the last SynchronizeStats.
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;

    // The real device's native objects, asked with thread ownership.
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // The real device's object behind a client buffer, asked while this
    // thread holds the device; null asks nothing and answers null.
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    // The GPU the real device drew the current frame on.
    int GetCurrentGPU() override { return m_CurrentGPU; }
    // Switches the real device's context and repoints the back-buffer
    // surfaces at its back buffer; waits.
    void SetActiveContext(void* context) override;
    // Copies into the surfaces' real surfaces.
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    // Immediate mode, forwarded or recorded for the real device's own
    // drawer; only vertices, Begin and End publish.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType primitive, ShaderChannelMask channels) override;
    void ImmediateEnd() override;

    // Native textures and the test command, forwarded or recorded.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void PerformTestWithData(const void* data, size_t size) override;

    // Thread ownership, counted: the outermost acquire has the render
    // thread give the real device up (threaded) and forwards every later
    // call until the matching release hands it back. Nothing when not
    // threaded.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // -- Shader programs and properties

    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetSamplers(ShaderType stage, int count, const GfxSamplerParam* samplers) override;
    // Records (and publishes) while threaded or recording.
    void SetTextureSamplingParams(TextureID texture, const GfxTextureSamplingParams& params) override;
    // Threaded and without thread ownership: a request to the render
    // thread, and a wait for its answer (null once the render thread
    // stopped); else the real device at once. The caller owns the program.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;
    // Deferred to the render thread in command order on the same test as
    // CreateGpuProgram; makes the recording not reusable.
    void DestroyGpuProgram(const GpuProgram* program) override;
    // Makes the recording not reusable.
    void DestroySubProgram(Trexel::SubProgram* subProgram) override;
    // The current context's flag of the stage (false for an unknown stage).
    bool IsShaderActive(ShaderType stage) const override;
    // The data is copied inline; null data passes null.
    void UpdateConstantBuffer(int name, size_t size, const void* data) override;

protected:
    bool RequestsProgramsFromRenderThread() const;

public:

    // -- Buffers and draws

    // Buffers are ThreadedBuffer wrappers, handed out at once and listed in
    // the client's registry; the real buffer is made at once (not
    // serializing) or when the render thread runs the command. Data is
    // copied or streamed, never kept by address.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    // Null data records the command and publishes nothing.
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) override;
    // Recording: a staging block of size bytes (offset 0 and size 0: the
    // whole buffer) that EndBufferWrite copies into the stream and frees;
    // writing more than the block holds is refused with
    // kIllegalBufferWriteMessage. Else the real device's mapping.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    // The wrapper is freed at once (not serializing) or by the render
    // thread with the real buffer.
    void DeleteBuffer(GfxBuffer* buffer) override;
    // From the clients' shared cache, without the render thread.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    // At most kMaxDrawStreams streams (more is refused with
    // kTooManyDrawStreamsMessage). Recorded only when threaded.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     ShaderChannelMask channels) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             VertexDeclaration* declaration, ShaderChannelMask channels, GfxPrimitiveType topology,
                             ComputeBufferID argsBuffer, uint32_t argsOffset) override;
    void AddBatchStats(GfxBatchStatsType type, int primitives, int vertices, int objects, uint64_t time) override;
    void AddSetPassStat() override;
    // Threaded: the render thread drops the reference after the commands
    // before it ran.
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void ReleaseAsyncCommandHeader(GfxDeviceAsyncCommand::Arg* arg) override;
    // Buffer geometry jobs run on the real device's geometry-job tasks,
    // which exchange the instructions' client buffers for their real ones;
    // recorded only when threaded. The fence identifiers are the client's:
    // an identifier it does not know is not put. The frame's end also
    // finishes the client's own dynamic-buffer jobs.
    void ScheduleGeometryJobsInternal(GeometryJobFunc job, const GeometryJobInstruction* instructions,
                                      unsigned count) override;
    void PutGeometryJobFence(UniqueSmallID id) override;
    void EndGeometryJobFrame() override;
    // ThreadedGPUSkinPoseBuffer wrappers, like buffers; recorded only when
    // threaded.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinMeshInfo* skin) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skinBuffer, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, ShaderChannelMask channels,
                   bool lastThisFrame) override;

    // The most vertex streams one draw takes.
    static const int kMaxDrawStreams = 4;
    static const char kIllegalBufferWriteMessage[];
    static const char kTooManyDrawStreamsMessage[];
    // The real device's declaration of a client declaration's layout; null
    // for null.
    static VertexDeclaration* GetRealVertexDeclaration(GfxThreadableDevice& device, VertexDeclaration* declaration);

protected:
    // For a reserve client writing its live chained queue: reserves one
    // block for a buffer command (id, pointer, headerItems 4-byte items)
    // and its data, and returns the queue to close the group on; null for
    // any other queue.
    ThreadedChainedStreamBuffer* BeginBufferFillGroup(unsigned headerItems, uint32_t dataSize, bool hasData);

public:


    // -- Render surfaces and targets

    // Client surfaces (ClientDeviceRenderSurface, kMemGfxThread) are handed
    // out at once; the real surface behind one is made by the real device
    // at once (not serializing) or by the render thread in command order,
    // which also frees both on DeallocRenderSurface. Failures to create it
    // show as kSurfaceCreateNeverUsed in the flags (later, when threaded).
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    // Nothing for null or a back buffer; else the real surface's objects
    // and record go (in command order), then the client surface; the handle
    // is cleared either way.
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    size_t RenderSurfaceStructMemorySize(bool colorSurface) const override;
    // The description, depth format and unresolve state; not the real
    // surface.
    void CopyRenderSurfaceDesc(RenderSurfaceBase& dst, const RenderSurfaceBase& src) override;
    // Null does nothing; else the contents are not reloaded (load action
    // don't-care, no unresolve warning).
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void RenderTargetBarrier() override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface) override;
    // Unresolve tracking, and the tiled-GPU warning (logged once per text)
    // when a target's old contents are reloaded.
    void BeforeDrawCall() override;
    // Answered from the client's own record of the active targets.
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveRenderDepthSurface; }
    int GetActiveRenderTargetCount() const override { return m_ActiveRenderTargetCount; }
    // Of colour slot 0; a back buffer (size 0 on the client) answers its
    // real surface's size.
    int GetActiveRenderSurfaceWidth() const override;
    int GetActiveRenderSurfaceHeight() const override;
    bool IsRenderingToBackBuffer() const override;
    bool HasActiveRandomWriteTarget() const override;
    // Asks the real device on the calling thread.
    bool IsRenderTargetConfigValid(int width, int height, int32_t format,
                                   DepthBufferFormat depthFormat) const override;
    // Repeats SetRenderTargets' size check on the active targets.
    void AfterRenderTargetChange();

protected:
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SwitchColorRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* surface, bool copyContents) override;
    void SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* surface, bool copyContents) override;
    void SwitchColorRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* surface, SurfaceUsage usage,
                                                        uint32_t flags, bool copyContents, float residency) override;
    void SwitchDepthRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* surface, bool sampleable,
                                                        SurfaceUsage usage, uint32_t flags, bool copyContents,
                                                        float residency) override;
    // Marks targets about to be unbound that still hold contents.
    void BeforeRenderTargetChange(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth);
    // "Dimensions of color surface does not match ..." for a mismatched
    // colour 0 and depth pair; the change goes on.
    void CheckActiveTargetDimensions() const;
    // Unresolve states change only while frame statistics are gathered.
    bool IsTrackingUnresolves() const;
    void ForgetBackBufferUnresolves();

public:

    // -- Texture uploads and copies

    // Uploads and copies record while threaded or recording, and make the
    // recording not reusable; pixel data crosses by address when the upload
    // flags say kUploadTextureDataByPointer (the caller keeps it valid and
    // unchanged until the upload ran), else streamed or copied. None waits.
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, int32_t format, int mipCount, uint32_t uploadFlags,
                         TextureUsageMode usageMode) override;
    // The data is always copied or streamed.
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           int32_t format, int mipCount, uint32_t uploadFlags) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int32_t format, int mipCount, uint32_t uploadFlags) override;
    // elementSize * sliceCount bytes.
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int sliceCount, int32_t format, int mipCount, uint32_t uploadFlags) override;
    // faceDataSize * cubeCount * 6 bytes.
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int cubeCount,
                                int32_t format, int mipCount, uint32_t uploadFlags) override;
    // Waits for every render job first (they may sample the texture).
    void DeleteTexture(TextureID texture) override;
    void GenerateRenderSurfaceMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID src, TextureID dst) override;
    void CopyTexture(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst, int dstElement,
                     int dstMip, int dstMipCount) override;
    void CopyTexture(TextureID src, int srcElement, int srcMip, int srcMipCount, int srcX, int srcY, int srcWidth,
                     int srcHeight, TextureID dst, int dstElement, int dstMip, int dstMipCount, int dstX,
                     int dstY) override;
    // Blocks for the render thread's answer when threaded; (1, 1) without a
    // real device. Never captured by a recording (its result slot is the
    // caller's).
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int32_t format,
                                              int mipCount) override;
    // Null data or size 0 sends the command without data (unloads the tile).
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int dataPitch) override;

protected:
    // Texture uploads and copies record on either flag.
    bool RecordsTextureWork() const;

public:

    // -- Display lists

    // Records every following call into the recording context's growable
    // queue, even when not threaded, until EndRecording. Recordings do not
    // nest: false (and nothing changes) while one is open.
    bool BeginRecording() override;
    // Ends the recording and replays it once with `props`, so what was
    // recorded also happens now. Stores the new list (one reference, the
    // caller's) in `out` and returns true; when the recording did something
    // that must happen only once, stores null and returns false. False and
    // null without an open recording.
    bool EndRecording(GfxDisplayList** out, const ShaderPropertySheet& props) override;

    // -- Timer queries

    // A ThreadedTimerQuery bound to this client; delete it with
    // DeleteTimerQuery on the same client.
    GfxTimerQuery* CreateTimerQuery() override;
    void DeleteTimerQuery(GfxTimerQuery* query) override;
    // Recorded (EndTimerQueries publishes) or forwarded. The render thread
    // collects the results of earlier measurements at every begin.
    void BeginTimerQueries() override;
    void EndTimerQueries() override;

    // -- Dynamic vertex buffer

    // Ends the frame of the real device's dynamic buffer: recorded (and
    // published) for the render thread, or forwarded.
    void SwapDynamicVBOBuffers(uint32_t frameIndex) override;

protected:
    // A ThreadedDynamicVBO bound to this client and the calling thread.
    DynamicVBO* CreateDynamicVBO() override;

public:

protected:
    // The write helpers every recording override uses, on the current
    // queue. A command is its id, then its items in the order of its
    // payload; nothing reaches the worker before a publish.
    void WriteCommand(GfxCommand id) { WriteGfxCommand(*m_CommandQueue, id); }
    template<typename T>
    void WriteItem(const T& value)
    {
        WriteGfxItem(*m_CommandQueue, value);
    }
    void WriteBool(bool value) { WriteGfxBool(*m_CommandQueue, value); }
    template<typename P>
    void WritePointer(P pointer)
    {
        WriteGfxPointer(*m_CommandQueue, pointer);
    }
    template<typename T>
    void WriteArray(const T* elements, uint32_t count)
    {
        WriteGfxInlineArray(*m_CommandQueue, elements, count);
    }
    void WriteBlob(const void* data, uint32_t size) { WriteGfxInlineBlob(*m_CommandQueue, data, size); }
    void WriteText(const char* text) { WriteGfxText(*m_CommandQueue, text); }
    // Bulk data: by address (the caller's memory must stay valid and
    // unchanged until the command ran), streamed in chunks outside a
    // recording, or copied inline while recording; publishes.
    void WriteBufferData(const void* source, uint32_t size, bool byPointer);
    // Publishes the current queue (WriteSubmitData).
    void Publish() { m_CommandQueue->WriteSubmitData(); }
    // Whether the worker can still be waited for: false once it stopped on
    // a stream it could not read (the device is then invalid).
    bool IsWorkerRunning() const;
    // The waits on the worker's semaphores; each returns at once when the
    // worker stopped.
    void WaitForWorkerEvent(int eventType);

    GfxCreateDeviceFlags m_Flags;
    GfxDeviceWorker* m_DeviceWorker = nullptr;     // owned unless m_SharesWorker
    GfxThreadableDevice* m_RealDevice = nullptr;   // not owned
    bool m_Threaded;                               // fixed at construction
    bool m_Serialize;                              // record instead of forward
    int m_RecordDepth = 0;                         // display lists being recorded (0 or 1)
    ThreadedStreamBuffer* m_CommandQueue = nullptr; // the queue written now
    DisplayListContext m_DisplayListStack[2];      // 0 live, 1 recording
    DisplayListContext* m_CurrentContext = nullptr; // m_DisplayListStack[m_RecordDepth]

    template<typename Description>
    struct MemcmpLess
    {
        bool operator()(const Description& a, const Description& b) const
        {
            return memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    std::map<GfxBlendState, ClientDeviceBlendState, MemcmpLess<GfxBlendState>> m_BlendStateMap;
    std::map<GfxDepthState, ClientDeviceDepthState, MemcmpLess<GfxDepthState>> m_DepthStateMap;
    std::map<GfxStencilState, ClientDeviceStencilState, MemcmpLess<GfxStencilState>> m_StencilStateMap;
    std::map<GfxRasterState, ClientDeviceRasterState, MemcmpLess<GfxRasterState>> m_RasterStateMap;

    RectInt m_ScissorRect;
    int m_ScissorEnabled = -1; // -1 unknown, 0 disabled, 1 enabled
    RenderSurfaceBase* m_ActiveRenderColorSurfaces[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveRenderDepthSurface = nullptr;
    int m_ActiveRenderTargetCount = 1;
    bool m_RandomWriteTargetActive = false;
    int m_ThreadOwnershipCount = 0;
    uint32_t m_CurrentCPUFence = 0; // last fence issued; 0 is never issued
    int m_CurrentGPU = 0;
    int m_PresentFrameID = 0;
    bool m_PresentPending = false;
    bool m_SharesWorker = false; // reserve clients use the process's worker
    GfxDrawCallType m_NextDrawCallType = static_cast<GfxDrawCallType>(0); // of the next DrawBuffers

    static ThreadedStreamBuffer* m_MainThreadCommandQueue;
    static ThreadedVertexDeclarationCache* s_VertDeclCache;
    static int s_VertDeclCacheRefCount;

private:
    MemLabelId m_MemLabel;
    void ApplyNoDeviceDefaults();
    // The transforms as a new client has them: identity, marked changed.
    void ResetTransformsToIdentity();

    friend GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, GfxCreateDeviceFlags flags);

public:
    // -- Shaders and property sheets

    // A sheet without properties does nothing. Else forwarded, or recorded:
    // Copied serializes the sheet into the queue (the caller may change it
    // at once); Shared records its address and adds one reference, which
    // the render thread drops once it ran the command, so the sheet must
    // have been made with KAVEX_NEW when its creator releases it early. A
    // shared sheet recorded into a display list makes the recording not
    // reusable: each replay would drop a reference the list took once.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    // Binds a pass's stages with their values from `localProperties`, then
    // `globalProperties` (either may be null: no values) and the client's
    // built-ins, and sets the current context's shaders-active flags.
    // Recorded: each stage's values are prepared straight into the queue,
    // with patch points while recording (a texture that fell back to a
    // default then makes the recording not reusable); published. Else
    // forwarded, through SetShadersThreadable with values prepared here
    // when the real device takes that path. Each stage's block is its
    // parameters' maximum prepared size, zeros past the values. The real
    // device's transform changes count as applied afterwards.
    void SetShadersMainThread(const Trexel::SubPrograms& programs, const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;
    // -- Compute, markers, plugin callbacks and chains
public:
    // Compute buffers. Data is copied during the call (streamed when
    // recording); GetComputeBufferData waits for the render thread.
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;

    // Compute programs. The handle is a client box (graphics-thread memory)
    // holding the device program: set at once when forwarding, by the render
    // thread when recording. Operations on a null handle do nothing.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    // Clears the caller's handle; the box goes with the program (on the
    // render thread when recording).
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void SetComputeProgram(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned threadGroupsX, unsigned threadGroupsY,
                                unsigned threadGroupsZ) override;
    void DispatchComputeProgram(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                uint32_t argsOffset) override;
    // The device fills the caller's kernel and vectors (the recording path
    // waits for the render thread).
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        std::vector<ComputeShaderCB>& constantBuffers,
                                        std::vector<ComputeShaderParam>& uniforms, bool preResolved) override;
    // Constant buffers: one client node per buffer holds its device buffer
    // and size. At most kMaxComputeConstantBuffers a call: more is refused
    // with an error and nothing is made, destroyed or updated. Destroy
    // zeroes the caller's handles on both paths.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const TextureDimension* textureDims,
                                const int* textureBindPoints, unsigned samplerCount, const uint32_t* samplers,
                                unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, const ComputeBufferCounter* inBufferCounters,
                                unsigned outputCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const TextureDimension* outTextureDims,
                                const uint32_t* outBindPoints, const ComputeBufferCounter* outBufferCounters) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                  uint32_t argsOffset) override;
    // `indexBuffer` is a client buffer; the device draws with its own.
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int baseVertex) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                         uint32_t argsOffset) override;

    // Markers and plugin callbacks. A callback address that lies in no
    // loaded shared object (the player's executable counts) is logged and
    // dropped: such an address can only come from a script's bad value.
    void InsertCustomMarker(int eventId) override;
    void InsertCustomMarkerCallback(void (*callback)(int eventId), int eventId) override;
    // size > 0: the bytes are copied, so the caller may reuse its buffer at
    // once; 0: the pointer travels. The device receives size 0 either way.
    void InsertCustomMarkerCallbackAndData(void (*callback)(int eventId, void* data), int eventId, void* data,
                                           int size) override;
    // The parameters are copied into the command; they pass unchanged (their
    // 32-bit fields hold no surface pointer on this platform).
    void InsertCustomBlitCallbackAndData(void (*callback)(int eventId, void* data),
                                         KavexRenderingExtCustomBlitParams& params) override;
    // Whether `callback` may run as a plugin callback (see above).
    static bool IsPluginCallbackAddress(const void* callback);

    // Stereo, VR, displays and GPUs.
    void SetStereoTarget(int eye) override;
    // An unchanged value records nothing; a change marks the render state
    // changed.
    void SetSinglePassStereo(SinglePassStereo mode) override;
    bool SendVRDeviceEvent(uint32_t event, uint32_t value) override;
    void SetDisplayTarget(int displayIndex) override;
    int GetMultiGPUCount() override;

    // Profiler events and controls (recorded; the render thread opens and
    // closes the matching samples).
    void BeginProfileEvent(ProfilerInformation* marker) override;
    void EndProfileEvent(ProfilerInformation* marker) override;
    // Recorded and published.
    void ProfileControl(GfxProfileControl control, uint32_t param) override;
    // Asynchronous texture uploads: recorded and published for the render
    // thread, or forwarded.
    void AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture) override;
    void SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize) override;

    // Debug names: the text is copied into the command.
    void SetTextureName(TextureID texture, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // `buffer` is a client buffer; the device names its own.
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // `surface` is a client surface record; the device names its own.
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // Client surface records: the real device gets their device surfaces
    // (recorded and published, or at once); then the client's own back-
    // buffer records take the two records' contents.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Wakes a render thread that waits for commands, publishing nothing.
    void WakeRenderThread() override;
    int32_t GetDefaultRTFormat() const override;
    int32_t GetDefaultHDRRTFormat() const override;
    // Copies the six per-stage flags into the current context.
    void UpdateShadersActive(const bool shadersActive[DisplayListContext::kShaderStageCount]);
    // Wrappers of surfaces made elsewhere: client surface records
    // (graphics-device memory) whose device surface is the wrapped one.
    RenderSurfaceBase* CreateRenderSurfaceWrapper() override;
    void UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                    DepthBufferFormat depthFormat) override;
    void CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper) override;
    unsigned GetNumGraphicsJobs(unsigned long nodeCount) override;
    unsigned GetMinimumNodesPerGraphicsJob() override;

    // The pool of reserve clients that graphics jobs record on (process-wide,
    // one mutex; creation happens outside it). Reserve takes the most
    // recently released client or makes a new one; Release (not on the main
    // thread, where it does nothing) detaches its chain and moves it from
    // the reserved to the released clients; a client not reserved is left
    // alone. ReleaseThreadedDevices destroys them all, recording their
    // shared-buffer clean-up into `device`'s queue, and returns every chain
    // block to the system.
    static GfxDeviceClient* ReserveClientDevice();
    static void ReleaseClientDevice(GfxDevice* device);
    static void ReleaseThreadedDevices(GfxDevice* device);
    // Counts of the pool, for tests.
    static size_t GetReservedClientCount();
    static size_t GetReleasedClientCount();
    // Gives the chain's blocks back to the allocator and leaves the queue
    // without a block (a reserve client between two jobs).
    void DetachJobChain();

    // Asynchronous commands: while recording with graphics jobs on, each
    // scratch gets a reserve client and a job (after dependsOn) that runs
    // func on it; the render thread reads the jobs' queues at this point of
    // the stream, in scratch order. Otherwise the base runs them here.
    void ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::ArgScratch** scratches,
                      const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependsOn) override;
    // One asynchronous command on its job thread (see ExecuteAsync).
    static void ExecuteAsyncSetup(GfxDeviceAsyncCommand* command);
    // Re-sends the cached state a reader that comes back from elsewhere
    // must see again: invert-projection flag, user backface mode, force
    // cull mode, global depth bias and sRGB write.
    void RestoreCommandQueueValues();
    // True when graphics jobs are off.
    bool ShouldJobsSyncAtEndOfFrame() override;
};

// The client device for a renderer: with kGfxCreateDeviceDirect the real
// device itself; else a client (threaded with kGfxCreateDeviceThreaded)
// whose worker made the real device; null when it could not be made (the
// threading mode is then direct again).
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, GfxCreateDeviceFlags flags);
