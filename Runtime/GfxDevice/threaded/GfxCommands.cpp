#include "Runtime/GfxDevice/threaded/GfxCommands.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const GfxCommandInfo kGfxCommandRows[] = {
    {kGfxCmd_InvalidateState, "InvalidateState", kGfxCommandNoFlags},
    {kGfxCmd_SetMaxBufferedFrames, "SetMaxBufferedFrames", kGfxCommandNoFlags},
    {kGfxCmd_Clear, "Clear", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SetUserBackfaceMode, "SetUserBackfaceMode", kGfxCommandNoFlags},
    {kGfxCmd_SetForceCullMode, "SetForceCullMode", kGfxCommandNoFlags},
    {kGfxCmd_SetInvertProjectionMatrix, "SetInvertProjectionMatrix", kGfxCommandNoFlags},
    {kGfxCmd_RenderTargetBarrier, "RenderTargetBarrier", kGfxCommandNoFlags},
    {kGfxCmd_CreateBlendState, "CreateBlendState", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CreateDepthState, "CreateDepthState", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CreateStencilState, "CreateStencilState", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CreateRasterState, "CreateRasterState", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SetBlendState, "SetBlendState", kGfxCommandNoFlags},
    {kGfxCmd_SetDepthState, "SetDepthState", kGfxCommandNoFlags},
    {kGfxCmd_SetStencilState, "SetStencilState", kGfxCommandNoFlags},
    {kGfxCmd_SetRasterState, "SetRasterState", kGfxCommandNoFlags},
    {kGfxCmd_SetSRGBWrite, "SetSRGBWrite", kGfxCommandNoFlags},
    {kGfxCmd_SetWorldMatrix, "SetWorldMatrix", kGfxCommandNoFlags},
    {kGfxCmd_SetViewMatrix, "SetViewMatrix", kGfxCommandNoFlags},
    {kGfxCmd_SetProjectionMatrix, "SetProjectionMatrix", kGfxCommandNoFlags},
    {kGfxCmd_UpdateViewProjectionMatrix, "UpdateViewProjectionMatrix", kGfxCommandNoFlags},
    {kGfxCmd_SetBackfaceMode, "SetBackfaceMode", kGfxCommandNoFlags},
    {kGfxCmd_SetViewport, "SetViewport", kGfxCommandNoFlags},
    {kGfxCmd_SetScissorRect, "SetScissorRect", kGfxCommandNoFlags},
    {kGfxCmd_DisableScissor, "DisableScissor", kGfxCommandNoFlags},
    {kGfxCmd_SetTextures, "SetTextures", kGfxCommandNoFlags},
    {kGfxCmd_SetSamplers, "SetSamplers", kGfxCommandNoFlags},
    {kGfxCmd_SetTextureSamplingParams, "SetTextureSamplingParams", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SetShaderPropertiesCopied, "SetShaderPropertiesCopied", kGfxCommandNoFlags},
    {kGfxCmd_SetShaderPropertiesShared, "SetShaderPropertiesShared", kGfxCommandNoFlags},
    {kGfxCmd_SetShadersThreadable, "SetShadersThreadable", kGfxCommandSubmits},
    {kGfxCmd_DestroySubProgram, "DestroySubProgram", kGfxCommandNoFlags},
    {kGfxCmd_UpdateConstantBuffer, "UpdateConstantBuffer", kGfxCommandReleases},
    {kGfxCmd_EndGeometryJobFrame, "EndGeometryJobFrame", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_PutGeometryJobFence, "PutGeometryJobFence", kGfxCommandNoFlags},
    {kGfxCmd_ScheduleGeometryJobs, "ScheduleGeometryJobs", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_ScheduleDynamicVBOGeometryJobs, "ScheduleDynamicVBOGeometryJobs",
     kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_AddBatchStats, "AddBatchStats", kGfxCommandReleases},
    {kGfxCmd_BeginDynamicBatching, "BeginDynamicBatching", kGfxCommandNoFlags},
    {kGfxCmd_DynamicBatchMesh, "DynamicBatchMesh", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_EndDynamicBatching, "EndDynamicBatching", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_AddSetPassStat, "AddSetPassStat", kGfxCommandNoFlags},
    {kGfxCmd_ReleaseSharedMeshData, "ReleaseSharedMeshData", kGfxCommandNoFlags},
    {kGfxCmd_ReleaseSharedTextureData, "ReleaseSharedTextureData", kGfxCommandNoFlags},
    {kGfxCmd_ReleaseAsyncCommandHeader, "ReleaseAsyncCommandHeader", kGfxCommandNoFlags},
    {kGfxCmd_CreateGPUSkinPoseBuffer, "CreateGPUSkinPoseBuffer", kGfxCommandSubmits},
    {kGfxCmd_DeleteGPUSkinPoseBuffer, "DeleteGPUSkinPoseBuffer", kGfxCommandSubmits},
    {kGfxCmd_UpdateSkinPoseBuffer, "UpdateSkinPoseBuffer", kGfxCommandSubmits},
    {kGfxCmd_SkinOnGPU, "SkinOnGPU", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CreateColorRenderSurfacePlatform, "CreateColorRenderSurfacePlatform", kGfxCommandReleases},
    {kGfxCmd_CreateDepthRenderSurfacePlatform, "CreateDepthRenderSurfacePlatform", kGfxCommandReleases},
    {kGfxCmd_SwitchColorRenderSurfaceOutOfFastMemoryPlatform, "SwitchColorRenderSurfaceOutOfFastMemoryPlatform",
     kGfxCommandReleases},
    {kGfxCmd_SwitchDepthRenderSurfaceOutOfFastMemoryPlatform, "SwitchDepthRenderSurfaceOutOfFastMemoryPlatform",
     kGfxCommandReleases},
    {kGfxCmd_SwitchColorRenderSurfaceIntoFastMemoryPlatform, "SwitchColorRenderSurfaceIntoFastMemoryPlatform",
     kGfxCommandReleases},
    {kGfxCmd_SwitchDepthRenderSurfaceIntoFastMemoryPlatform, "SwitchDepthRenderSurfaceIntoFastMemoryPlatform",
     kGfxCommandReleases},
    {kGfxCmd_AliasRenderSurfacePlatform, "AliasRenderSurfacePlatform", kGfxCommandReleases},
    {kGfxCmd_DestroyRenderSurfacePlatform, "DestroyRenderSurfacePlatform", kGfxCommandReleases},
    {kGfxCmd_DiscardContents, "DiscardContents", kGfxCommandReleases},
    {kGfxCmd_SetRenderTargets, "SetRenderTargets", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_ResolveColorSurface, "ResolveColorSurface", kGfxCommandReleases},
    {kGfxCmd_ResolveDepthIntoTexture, "ResolveDepthIntoTexture", kGfxCommandReleases},
    {kGfxCmd_SetBackBufferColorDepthSurface, "SetBackBufferColorDepthSurface", kGfxCommandSubmits},
    {kGfxCmd_SetSurfaceFlags, "SetSurfaceFlags", kGfxCommandReleases},
    {kGfxCmd_GenerateRenderSurfaceMips, "GenerateRenderSurfaceMips", kGfxCommandReleases},
    {kGfxCmd_RegisterNativeTexture, "RegisterNativeTexture", kGfxCommandSubmits},
    {kGfxCmd_UnregisterNativeTexture, "UnregisterNativeTexture", kGfxCommandSubmits},
    {kGfxCmd_UploadTexture2D, "UploadTexture2D", kGfxCommandReleases},
    {kGfxCmd_UploadTextureSubData2D, "UploadTextureSubData2D", kGfxCommandReleases},
    {kGfxCmd_UploadTextureCube, "UploadTextureCube", kGfxCommandReleases},
    {kGfxCmd_UploadTexture3D, "UploadTexture3D", kGfxCommandReleases},
    {kGfxCmd_UploadTexture2DArray, "UploadTexture2DArray", kGfxCommandReleases},
    {kGfxCmd_UploadTextureCubeArray, "UploadTextureCubeArray", kGfxCommandReleases},
    {kGfxCmd_DeleteTexture, "DeleteTexture", kGfxCommandReleases},
    {kGfxCmd_CreateSparseTexture, "CreateSparseTexture", kGfxCommandSubmits | kGfxCommandWaits | kGfxCommandReleases},
    {kGfxCmd_UploadSparseTextureTile, "UploadSparseTextureTile", kGfxCommandReleases},
    {kGfxCmd_CopyTexture, "CopyTexture", kGfxCommandReleases},
    {kGfxCmd_CopyTextureElementMip, "CopyTextureElementMip", kGfxCommandReleases},
    {kGfxCmd_CopyTextureRegion, "CopyTextureRegion", kGfxCommandReleases},
    {kGfxCmd_BeginFrame, "BeginFrame", kGfxCommandNoFlags},
    {kGfxCmd_EndFrame, "EndFrame", kGfxCommandNoFlags},
    {kGfxCmd_PresentFrame, "PresentFrame", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_HandleInvalidState, "HandleInvalidState", kGfxCommandNoFlags},
    {kGfxCmd_Flush, "Flush", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_FinishRendering, "FinishRendering", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_InsertCPUFence, "InsertCPUFence", kGfxCommandSubmits},
    {kGfxCmd_ImmediateVertex, "ImmediateVertex", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_ImmediateNormal, "ImmediateNormal", kGfxCommandReleases},
    {kGfxCmd_ImmediateColor, "ImmediateColor", kGfxCommandReleases},
    {kGfxCmd_ImmediateTexCoordAll, "ImmediateTexCoordAll", kGfxCommandReleases},
    {kGfxCmd_ImmediateTexCoord, "ImmediateTexCoord", kGfxCommandReleases},
    {kGfxCmd_ImmediateBegin, "ImmediateBegin", kGfxCommandSubmits},
    {kGfxCmd_ImmediateEnd, "ImmediateEnd", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CaptureScreenshot, "CaptureScreenshot", kGfxCommandSubmits | kGfxCommandWaits | kGfxCommandReleases},
    {kGfxCmd_ReadbackImage, "ReadbackImage", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_GrabIntoRenderTexture, "GrabIntoRenderTexture", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SetActiveContext, "SetActiveContext", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_ResetFrameStats, "ResetFrameStats", kGfxCommandNoFlags},
    {kGfxCmd_BeginFrameStats, "BeginFrameStats", kGfxCommandNoFlags},
    {kGfxCmd_EndFrameStats, "EndFrameStats", kGfxCommandNoFlags},
    {kGfxCmd_SaveDrawStats, "SaveDrawStats", kGfxCommandNoFlags},
    {kGfxCmd_RestoreDrawStats, "RestoreDrawStats", kGfxCommandNoFlags},
    {kGfxCmd_SynchronizeStats, "SynchronizeStats", kGfxCommandNoFlags},
    {kGfxCmd_SetGlobalDepthBias, "SetGlobalDepthBias", kGfxCommandReleases},
    {kGfxCmd_SetWireframe, "SetWireframe", kGfxCommandNoFlags},
    {kGfxCmd_Quit, "Quit", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_CreateBuffer, "CreateBuffer", kGfxCommandSubmits},
    {kGfxCmd_DeleteBuffer, "DeleteBuffer", kGfxCommandSubmits},
    {kGfxCmd_UpdateBuffer, "UpdateBuffer", kGfxCommandNoFlags},
    {kGfxCmd_EndBufferWrite, "EndBufferWrite", kGfxCommandNoFlags},
    {kGfxCmd_DrawBuffers, "DrawBuffers", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_DrawBuffersIndirect, "DrawBuffersIndirect", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_ReleaseChunk, "ReleaseChunk", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_DrawChunk, "DrawChunk", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SwapDynamicVBOBuffers, "SwapDynamicVBOBuffers", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CallDisplayList, "CallDisplayList", kGfxCommandNoFlags},
    {kGfxCmd_ReturnFromDisplayList, "ReturnFromDisplayList", kGfxCommandNoFlags},
    {kGfxCmd_AllocRenderSurface, "AllocRenderSurface", kGfxCommandReleases},
    {kGfxCmd_CopyRenderSurfaceDesc, "CopyRenderSurfaceDesc", kGfxCommandReleases},
    {kGfxCmd_DeallocRenderSurface, "DeallocRenderSurface", kGfxCommandReleases},
    {kGfxCmd_AcquireOwnershipOnRenderThread, "AcquireOwnershipOnRenderThread", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_ReleaseOwnershipOnRenderThread, "ReleaseOwnershipOnRenderThread", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_BeginProfileEvent, "BeginProfileEvent", kGfxCommandNoFlags},
    {kGfxCmd_EndProfileEvent, "EndProfileEvent", kGfxCommandNoFlags},
    {kGfxCmd_ProfileControl, "ProfileControl", kGfxCommandSubmits},
    {kGfxCmd_BeginTimerQueries, "BeginTimerQueries", kGfxCommandNoFlags},
    {kGfxCmd_EndTimerQueries, "EndTimerQueries", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_CreateTimerQuery, "CreateTimerQuery", kGfxCommandNoFlags},
    {kGfxCmd_DeleteTimerQuery, "DeleteTimerQuery", kGfxCommandNoFlags},
    {kGfxCmd_Measure, "Measure", kGfxCommandNoFlags},
    {kGfxCmd_GetElapsed, "GetElapsed", kGfxCommandSubmits | kGfxCommandWaitsWhenAsked},
    {kGfxCmd_InsertCustomMarker, "InsertCustomMarker", kGfxCommandNoFlags},
    {kGfxCmd_InsertCustomBlitCallbackAndData, "InsertCustomBlitCallbackAndData", kGfxCommandSubmits},
    {kGfxCmd_InsertCustomMarkerCallbackAndData, "InsertCustomMarkerCallbackAndData", kGfxCommandSubmits},
    {kGfxCmd_InsertCustomMarkerCallback, "InsertCustomMarkerCallback", kGfxCommandNoFlags},
    {kGfxCmd_SetComputeBufferData, "SetComputeBufferData", kGfxCommandNoFlags},
    {kGfxCmd_GetComputeBufferData, "GetComputeBufferData", kGfxCommandSubmits | kGfxCommandWaits | kGfxCommandReleases},
    {kGfxCmd_SetComputeBufferCounterValue, "SetComputeBufferCounterValue", kGfxCommandNoFlags},
    {kGfxCmd_CopyComputeBufferCount, "CopyComputeBufferCount", kGfxCommandNoFlags},
    {kGfxCmd_SetRandomWriteTargetTexture, "SetRandomWriteTargetTexture", kGfxCommandNoFlags},
    {kGfxCmd_SetRandomWriteTargetBuffer, "SetRandomWriteTargetBuffer", kGfxCommandNoFlags},
    {kGfxCmd_ClearRandomWriteTargets, "ClearRandomWriteTargets", kGfxCommandNoFlags},
    {kGfxCmd_CreateComputeProgram, "CreateComputeProgram", kGfxCommandNoFlags},
    {kGfxCmd_DestroyComputeProgram, "DestroyComputeProgram", kGfxCommandNoFlags},
    {kGfxCmd_ResolveComputeProgramResources, "ResolveComputeProgramResources", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_CreateComputeConstantBuffers, "CreateComputeConstantBuffers", kGfxCommandReleases},
    {kGfxCmd_DestroyComputeConstantBuffers, "DestroyComputeConstantBuffers", kGfxCommandReleases},
    {kGfxCmd_UpdateComputeConstantBuffers, "UpdateComputeConstantBuffers", kGfxCommandReleases},
    {kGfxCmd_SetComputeProgram, "SetComputeProgram", kGfxCommandNoFlags},
    {kGfxCmd_UpdateComputeResources, "UpdateComputeResources", kGfxCommandReleases},
    {kGfxCmd_DispatchComputeProgram, "DispatchComputeProgram", kGfxCommandNoFlags},
    {kGfxCmd_DispatchComputeProgramIndirect, "DispatchComputeProgramIndirect", kGfxCommandNoFlags},
    {kGfxCmd_DrawNullGeometry, "DrawNullGeometry", kGfxCommandNoFlags},
    {kGfxCmd_DrawNullGeometryIndirect, "DrawNullGeometryIndirect", kGfxCommandNoFlags},
    {kGfxCmd_DrawIndexedNullGeometry, "DrawIndexedNullGeometry", kGfxCommandNoFlags},
    {kGfxCmd_DrawIndexedNullGeometryIndirect, "DrawIndexedNullGeometryIndirect", kGfxCommandNoFlags},
    {kGfxCmd_DestroyGpuProgram, "DestroyGpuProgram", kGfxCommandNoFlags},
    {kGfxCmd_SetStereoTarget, "SetStereoTarget", kGfxCommandNoFlags},
    {kGfxCmd_SetSinglePassStereo, "SetSinglePassStereo", kGfxCommandNoFlags},
    {kGfxCmd_SendVRDeviceEvent, "SendVRDeviceEvent", kGfxCommandNoFlags},
    {kGfxCmd_SwitchToAsyncStream, "SwitchToAsyncStream", kGfxCommandSubmits},
    {kGfxCmd_EndOfAsyncStream, "EndOfAsyncStream", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_Chain, "Chain", kGfxCommandNoFlags},
    {kGfxCmd_CreateGpuProgram, "CreateGpuProgram", kGfxCommandSubmits | kGfxCommandWaits},
    {kGfxCmd_SetTextureName, "SetTextureName", kGfxCommandNoFlags},
    {kGfxCmd_SetRenderSurfaceName, "SetRenderSurfaceName", kGfxCommandNoFlags},
    {kGfxCmd_SetBufferName, "SetBufferName", kGfxCommandNoFlags},
    {kGfxCmd_SetGpuProgramName, "SetGpuProgramName", kGfxCommandNoFlags},
    {kGfxCmd_SetDisplayTarget, "SetDisplayTarget", kGfxCommandSubmits},
    {kGfxCmd_AsyncResourceUpload, "AsyncResourceUpload", kGfxCommandSubmits | kGfxCommandReleases},
    {kGfxCmd_SyncAsyncResourceUpload, "SyncAsyncResourceUpload", kGfxCommandSubmits},
    {kGfxCmd_PerformTestWithData, "PerformTestWithData", kGfxCommandSubmits},
};

static_assert(sizeof(kGfxCommandRows) / sizeof(kGfxCommandRows[0]) == kGfxCommandCount, "one row per command id");

// Row index of each id of the range, -1 for a gap; built from the rows so
// the two cannot disagree.
struct GfxCommandIndex
{
    int16_t rowOfId[kGfxCommandLast - kGfxCommandFirst + 1];
    GfxCommandIndex()
    {
        for (int16_t& row : rowOfId)
            row = -1;
        for (int row = 0; row < kGfxCommandCount; ++row)
            rowOfId[kGfxCommandRows[row].id - kGfxCommandFirst] = static_cast<int16_t>(row);
    }
};

const GfxCommandIndex& GetGfxCommandIndex()
{
    static const GfxCommandIndex index;
    return index;
}
} // namespace

const GfxCommandInfo* FindGfxCommandInfo(int32_t id)
{
    if (id < kGfxCommandFirst || id > kGfxCommandLast)
        return nullptr;
    const int row = GetGfxCommandIndex().rowOfId[id - kGfxCommandFirst];
    return row < 0 ? nullptr : &kGfxCommandRows[row];
}

const char* GetGfxCommandName(int32_t id)
{
    const GfxCommandInfo* info = FindGfxCommandInfo(id);
    return info != nullptr ? info->name : nullptr;
}

const GfxCommandInfo* GetGfxCommandTable()
{
    return kGfxCommandRows;
}

void ReportGfxCommandNotHandled(int32_t id, int32_t lastCommand)
{
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", id, lastCommand));
}
