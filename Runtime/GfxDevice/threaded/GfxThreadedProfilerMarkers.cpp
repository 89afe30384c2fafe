#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"

ProfilerInformation gGfxWaitForPresentProf("Gfx.WaitForPresent", kProfilerRender);
ProfilerInformation gFinishRendering("Gfx.FinishRendering", kProfilerRender);
ProfilerInformation gCaptureScreenshot("Gfx.CaptureScreenshot", kProfilerRender);
ProfilerInformation gReadbackImage("Gfx.ReadbackImage", kProfilerRender);
ProfilerInformation gGetComputeBufferDataRequest("Gfx.GetComputeBufferData_Request", kProfilerRender);
ProfilerInformation kProfileCreateClientDevice("Create Client Gfx Device", kProfilerRender);
ProfilerInformation gGfxDraw("Gfx.Draw", kProfilerRender);
ProfilerInformation gGfxDrawDynamic("Gfx.DrawDynamic", kProfilerRender);
ProfilerInformation gGfxDrawStaticBatch("Gfx.DrawStaticBatch", kProfilerRender);
ProfilerInformation gGfxDrawDynamicBatch("Gfx.DrawDynamicBatch", kProfilerRender);
ProfilerInformation gGfxSetRenderTarget("Gfx.SetRenderTarget", kProfilerRender);
ProfilerInformation gGfxPresentFrame("Gfx.PresentFrame", kProfilerRender);
ProfilerInformation gGPUProfilerBeginQueries("GPUProfiler.BeginQueries", kProfilerRender);
ProfilerInformation gGPUProfilerEndQueries("GPUProfiler.EndQueries", kProfilerRender);
ProfilerInformation gGfxUploadGPUProgram("Gfx.UploadGPUProgram", kProfilerRender);
ProfilerInformation gGfxUploadTexture("Gfx.UploadTexture", kProfilerRender);
ProfilerInformation gGfxVBOUpdateVertexData("Gfx.VBOUpdateVertexData", kProfilerRender);
ProfilerInformation gGfxVBOUpdateIndexData("Gfx.VBOUpdateIndexData", kProfilerRender);
ProfilerInformation gGfxConsumeCommand("Gfx.ConsumeCommand", kProfilerRender);
ProfilerInformation gGfxProcessCommands("Gfx.ProcessCommands", kProfilerRender);
ProfilerInformation gGfxWaitForCommands("Gfx.WaitForCommands", kProfilerRender);
ProfilerInformation gGfxBeginSkinning("Gfx.BeginSkinning", kProfilerRender);
ProfilerInformation gGfxEndSkinning("Gfx.ENdSkinning", kProfilerRender);
ProfilerInformation gGfxScheduleSkinning("Gfx.ScheduleSkinning", kProfilerRender);
ProfilerInformation gGfxProcessCommand("Gfx.ProcessCommand", kProfilerRender);
