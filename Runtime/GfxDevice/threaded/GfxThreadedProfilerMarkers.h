#pragma once

#include "Runtime/Profiler/Profiler.h"

// The profiler markers of the client device and its render-thread worker,
// named once at static initialisation; both sides and every command domain
// use these.
extern ProfilerInformation gGfxWaitForPresentProf;   // "Gfx.WaitForPresent"
extern ProfilerInformation gFinishRendering;         // "Gfx.FinishRendering"
extern ProfilerInformation gCaptureScreenshot;       // "Gfx.CaptureScreenshot"
extern ProfilerInformation gReadbackImage;           // "Gfx.ReadbackImage"
extern ProfilerInformation gGetComputeBufferDataRequest; // "Gfx.GetComputeBufferData_Request"
extern ProfilerInformation kProfileCreateClientDevice;   // "Create Client Gfx Device"
extern ProfilerInformation gGfxDraw;                 // "Gfx.Draw"
extern ProfilerInformation gGfxDrawDynamic;          // "Gfx.DrawDynamic"
extern ProfilerInformation gGfxDrawStaticBatch;      // "Gfx.DrawStaticBatch"
extern ProfilerInformation gGfxDrawDynamicBatch;     // "Gfx.DrawDynamicBatch"
extern ProfilerInformation gGfxSetRenderTarget;      // "Gfx.SetRenderTarget"
extern ProfilerInformation gGfxPresentFrame;         // "Gfx.PresentFrame"
extern ProfilerInformation gGPUProfilerBeginQueries; // "GPUProfiler.BeginQueries"
extern ProfilerInformation gGPUProfilerEndQueries;   // "GPUProfiler.EndQueries"
extern ProfilerInformation gGfxUploadGPUProgram;     // "Gfx.UploadGPUProgram"
extern ProfilerInformation gGfxUploadTexture;        // "Gfx.UploadTexture"
extern ProfilerInformation gGfxVBOUpdateVertexData;  // "Gfx.VBOUpdateVertexData"
extern ProfilerInformation gGfxVBOUpdateIndexData;   // "Gfx.VBOUpdateIndexData"
extern ProfilerInformation gGfxConsumeCommand;       // "Gfx.ConsumeCommand"
extern ProfilerInformation gGfxProcessCommands;      // "Gfx.ProcessCommands"
extern ProfilerInformation gGfxWaitForCommands;      // "Gfx.WaitForCommands"
extern ProfilerInformation gGfxBeginSkinning;        // "Gfx.BeginSkinning"
extern ProfilerInformation gGfxEndSkinning;          // "Gfx.ENdSkinning", as the profiler lists it
extern ProfilerInformation gGfxScheduleSkinning;     // "Gfx.ScheduleSkinning"
extern ProfilerInformation gGfxProcessCommand;       // "Gfx.ProcessCommand"
