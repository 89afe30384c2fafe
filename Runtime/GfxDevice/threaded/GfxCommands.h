#pragma once

#include <cstddef>
#include <cstdint>

// The commands of the render-thread stream. A command is its id (one 4-byte
// item) followed by its payload items; the ids run from 10001 to 10188 with
// gaps (10021-10025, 10028, 10029, 10040, 10117, 10125-10132, 10172), which
// a reader reports as not handled. The stream carries raw addresses of one
// process and is never stored or sent. GfxCommandStream.h has the item
// encodings and the payload records.
enum GfxCommand : int32_t
{
    kGfxCmd_InvalidateState = 10001,
    kGfxCmd_SetMaxBufferedFrames = 10002,
    kGfxCmd_Clear = 10003,
    kGfxCmd_SetUserBackfaceMode = 10004,
    kGfxCmd_SetForceCullMode = 10005,
    kGfxCmd_SetInvertProjectionMatrix = 10006,
    kGfxCmd_RenderTargetBarrier = 10007,
    kGfxCmd_CreateBlendState = 10008,
    kGfxCmd_CreateDepthState = 10009,
    kGfxCmd_CreateStencilState = 10010,
    kGfxCmd_CreateRasterState = 10011,
    kGfxCmd_SetBlendState = 10012,
    kGfxCmd_SetDepthState = 10013,
    kGfxCmd_SetStencilState = 10014,
    kGfxCmd_SetRasterState = 10015,
    kGfxCmd_SetSRGBWrite = 10016,
    kGfxCmd_SetWorldMatrix = 10017,
    kGfxCmd_SetViewMatrix = 10018,
    kGfxCmd_SetProjectionMatrix = 10019,
    kGfxCmd_UpdateViewProjectionMatrix = 10020,
    kGfxCmd_SetBackfaceMode = 10026,
    kGfxCmd_SetViewport = 10027,
    kGfxCmd_SetScissorRect = 10030,
    kGfxCmd_DisableScissor = 10031,
    kGfxCmd_SetTextures = 10032,
    kGfxCmd_SetSamplers = 10033,
    kGfxCmd_SetTextureSamplingParams = 10034,
    kGfxCmd_SetShaderPropertiesCopied = 10035,
    kGfxCmd_SetShaderPropertiesShared = 10036,
    kGfxCmd_SetShadersThreadable = 10037,
    kGfxCmd_DestroySubProgram = 10038,
    kGfxCmd_UpdateConstantBuffer = 10039,
    kGfxCmd_EndGeometryJobFrame = 10041,
    kGfxCmd_PutGeometryJobFence = 10042,
    kGfxCmd_ScheduleGeometryJobs = 10043,
    kGfxCmd_ScheduleDynamicVBOGeometryJobs = 10044,
    kGfxCmd_AddBatchStats = 10045,
    kGfxCmd_BeginDynamicBatching = 10046,
    kGfxCmd_DynamicBatchMesh = 10047,
    kGfxCmd_EndDynamicBatching = 10048,
    kGfxCmd_AddSetPassStat = 10049,
    kGfxCmd_ReleaseSharedMeshData = 10050,
    kGfxCmd_ReleaseSharedTextureData = 10051,
    kGfxCmd_ReleaseAsyncCommandHeader = 10052,
    kGfxCmd_CreateGPUSkinPoseBuffer = 10053,
    kGfxCmd_DeleteGPUSkinPoseBuffer = 10054,
    kGfxCmd_UpdateSkinPoseBuffer = 10055,
    kGfxCmd_SkinOnGPU = 10056,
    kGfxCmd_CreateColorRenderSurfacePlatform = 10057,
    kGfxCmd_CreateDepthRenderSurfacePlatform = 10058,
    kGfxCmd_SwitchColorRenderSurfaceOutOfFastMemoryPlatform = 10059,
    kGfxCmd_SwitchDepthRenderSurfaceOutOfFastMemoryPlatform = 10060,
    kGfxCmd_SwitchColorRenderSurfaceIntoFastMemoryPlatform = 10061,
    kGfxCmd_SwitchDepthRenderSurfaceIntoFastMemoryPlatform = 10062,
    kGfxCmd_AliasRenderSurfacePlatform = 10063,
    kGfxCmd_DestroyRenderSurfacePlatform = 10064,
    kGfxCmd_DiscardContents = 10065,
    kGfxCmd_SetRenderTargets = 10066,
    kGfxCmd_ResolveColorSurface = 10067,
    kGfxCmd_ResolveDepthIntoTexture = 10068,
    kGfxCmd_SetBackBufferColorDepthSurface = 10069,
    kGfxCmd_SetSurfaceFlags = 10070,
    kGfxCmd_GenerateRenderSurfaceMips = 10071,
    kGfxCmd_RegisterNativeTexture = 10072,
    kGfxCmd_UnregisterNativeTexture = 10073,
    kGfxCmd_UploadTexture2D = 10074,
    kGfxCmd_UploadTextureSubData2D = 10075,
    kGfxCmd_UploadTextureCube = 10076,
    kGfxCmd_UploadTexture3D = 10077,
    kGfxCmd_UploadTexture2DArray = 10078,
    kGfxCmd_UploadTextureCubeArray = 10079,
    kGfxCmd_DeleteTexture = 10080,
    kGfxCmd_CreateSparseTexture = 10081,
    kGfxCmd_UploadSparseTextureTile = 10082,
    kGfxCmd_CopyTexture = 10083,
    kGfxCmd_CopyTextureElementMip = 10084,
    kGfxCmd_CopyTextureRegion = 10085,
    kGfxCmd_BeginFrame = 10086,
    kGfxCmd_EndFrame = 10087,
    kGfxCmd_PresentFrame = 10088,
    kGfxCmd_HandleInvalidState = 10089,
    kGfxCmd_Flush = 10090,
    kGfxCmd_FinishRendering = 10091,
    kGfxCmd_InsertCPUFence = 10092,
    kGfxCmd_ImmediateVertex = 10093,
    kGfxCmd_ImmediateNormal = 10094,
    kGfxCmd_ImmediateColor = 10095,
    kGfxCmd_ImmediateTexCoordAll = 10096,
    kGfxCmd_ImmediateTexCoord = 10097,
    kGfxCmd_ImmediateBegin = 10098,
    kGfxCmd_ImmediateEnd = 10099,
    kGfxCmd_CaptureScreenshot = 10100,
    kGfxCmd_ReadbackImage = 10101,
    kGfxCmd_GrabIntoRenderTexture = 10102,
    kGfxCmd_SetActiveContext = 10103,
    kGfxCmd_ResetFrameStats = 10104,
    kGfxCmd_BeginFrameStats = 10105,
    kGfxCmd_EndFrameStats = 10106,
    kGfxCmd_SaveDrawStats = 10107,
    kGfxCmd_RestoreDrawStats = 10108,
    kGfxCmd_SynchronizeStats = 10109,
    kGfxCmd_SetGlobalDepthBias = 10110,
    kGfxCmd_SetWireframe = 10111,
    kGfxCmd_Quit = 10112,
    kGfxCmd_CreateBuffer = 10113,
    kGfxCmd_DeleteBuffer = 10114,
    kGfxCmd_UpdateBuffer = 10115,
    kGfxCmd_EndBufferWrite = 10116,
    kGfxCmd_DrawBuffers = 10118,
    kGfxCmd_DrawBuffersIndirect = 10119,
    kGfxCmd_ReleaseChunk = 10120,
    kGfxCmd_DrawChunk = 10121,
    kGfxCmd_SwapDynamicVBOBuffers = 10122,
    kGfxCmd_CallDisplayList = 10123,
    kGfxCmd_ReturnFromDisplayList = 10124,
    kGfxCmd_AllocRenderSurface = 10133,
    kGfxCmd_CopyRenderSurfaceDesc = 10134,
    kGfxCmd_DeallocRenderSurface = 10135,
    kGfxCmd_AcquireOwnershipOnRenderThread = 10136,
    kGfxCmd_ReleaseOwnershipOnRenderThread = 10137,
    kGfxCmd_BeginProfileEvent = 10138,
    kGfxCmd_EndProfileEvent = 10139,
    kGfxCmd_ProfileControl = 10140,
    kGfxCmd_BeginTimerQueries = 10141,
    kGfxCmd_EndTimerQueries = 10142,
    kGfxCmd_CreateTimerQuery = 10143,
    kGfxCmd_DeleteTimerQuery = 10144,
    kGfxCmd_Measure = 10145,
    kGfxCmd_GetElapsed = 10146,
    kGfxCmd_InsertCustomMarker = 10147,
    kGfxCmd_InsertCustomBlitCallbackAndData = 10148,
    kGfxCmd_InsertCustomMarkerCallbackAndData = 10149,
    kGfxCmd_InsertCustomMarkerCallback = 10150,
    kGfxCmd_SetComputeBufferData = 10151,
    kGfxCmd_GetComputeBufferData = 10152,
    kGfxCmd_SetComputeBufferCounterValue = 10153,
    kGfxCmd_CopyComputeBufferCount = 10154,
    kGfxCmd_SetRandomWriteTargetTexture = 10155,
    kGfxCmd_SetRandomWriteTargetBuffer = 10156,
    kGfxCmd_ClearRandomWriteTargets = 10157,
    kGfxCmd_CreateComputeProgram = 10158,
    kGfxCmd_DestroyComputeProgram = 10159,
    kGfxCmd_ResolveComputeProgramResources = 10160,
    kGfxCmd_CreateComputeConstantBuffers = 10161,
    kGfxCmd_DestroyComputeConstantBuffers = 10162,
    kGfxCmd_UpdateComputeConstantBuffers = 10163,
    kGfxCmd_SetComputeProgram = 10164,
    kGfxCmd_UpdateComputeResources = 10165,
    kGfxCmd_DispatchComputeProgram = 10166,
    kGfxCmd_DispatchComputeProgramIndirect = 10167,
    kGfxCmd_DrawNullGeometry = 10168,
    kGfxCmd_DrawNullGeometryIndirect = 10169,
    kGfxCmd_DrawIndexedNullGeometry = 10170,
    kGfxCmd_DrawIndexedNullGeometryIndirect = 10171,
    kGfxCmd_DestroyGpuProgram = 10173,
    kGfxCmd_SetStereoTarget = 10174,
    kGfxCmd_SetSinglePassStereo = 10175,
    kGfxCmd_SendVRDeviceEvent = 10176,
    kGfxCmd_SwitchToAsyncStream = 10177,
    kGfxCmd_EndOfAsyncStream = 10178,
    kGfxCmd_Chain = 10179,
    kGfxCmd_CreateGpuProgram = 10180,
    kGfxCmd_SetTextureName = 10181,
    kGfxCmd_SetRenderSurfaceName = 10182,
    kGfxCmd_SetBufferName = 10183,
    kGfxCmd_SetGpuProgramName = 10184,
    kGfxCmd_SetDisplayTarget = 10185,
    kGfxCmd_AsyncResourceUpload = 10186,
    kGfxCmd_SyncAsyncResourceUpload = 10187,
    kGfxCmd_PerformTestWithData = 10188,
};

enum : int32_t
{
    kGfxCommandFirst = kGfxCmd_InvalidateState,
    kGfxCommandLast = kGfxCmd_PerformTestWithData,
    // The ids the table defines.
    kGfxCommandCount = 170
};

// How the writer and reader treat a command.
enum GfxCommandFlags : uint32_t
{
    kGfxCommandNoFlags = 0,
    // The writer publishes at once.
    kGfxCommandSubmits = 1u << 0,
    // The writer blocks on the reply semaphore (or the request's own).
    kGfxCommandWaits = 1u << 1,
    // The writer blocks only when the command's flag word asks it (10146,
    // bit 1).
    kGfxCommandWaitsWhenAsked = 1u << 2,
    // The reader hands its read position back right after the command.
    kGfxCommandReleases = 1u << 3
};

// One row of the command table.
struct GfxCommandInfo
{
    GfxCommand id;
    const char* name; // the device operation the command carries
    uint32_t flags;   // GfxCommandFlags
};

// The row of an id, or null for an id the table does not define (a gap, or
// anything outside 10001-10188). Any thread.
const GfxCommandInfo* FindGfxCommandInfo(int32_t id);
// The command's name, or null for an id the table does not define.
const char* GetGfxCommandName(int32_t id);
// Every row, in id order; kGfxCommandCount of them.
const GfxCommandInfo* GetGfxCommandTable();

// Logs the error "Gfx command not handled: %d (Last command: %d)" with an
// id the table does not define and the id of the command before it (0
// before the first). The reader then reads nothing more of the stream for
// the command: what follows is not known to be commands.
void ReportGfxCommandNotHandled(int32_t id, int32_t lastCommand);
