#include "Modules/Input/InputModule.h"

#include "Modules/Input/InputSystemState.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gNewInputBeginFrameMarker("EarlyUpdate.NewInputBeginFrame", kProfilerPlayerLoop);
ProfilerInformation gNewInputBeginFixedUpdateMarker("FixedUpdate.NewInputBeginFixedUpdate", kProfilerPlayerLoop);
ProfilerInformation gNewInputEndFixedUpdateMarker("FixedUpdate.NewInputEndFixedUpdate", kProfilerPlayerLoop);
ProfilerInformation gNewInputUpdateMarker("PreUpdate.NewInputUpdate", kProfilerPlayerLoop);
ProfilerInformation gNewInputBeforeRenderMarker("FrameEvents.NewInputSystemBeforeRenderSendEvents",
                                                kProfilerPlayerLoop);

// The update codes the managed side tells apart.
enum NewInputUpdateType
{
    kNewInputUpdateBeginFixed = 0,
    kNewInputUpdateEndFixed = 1,
    kNewInputUpdateBeginFrame = 2,
    kNewInputUpdateFrame = 3,
    kNewInputUpdateBeforeRender = 4,
    kNewInputUpdateAfterBeforeRender = 5
};

struct InputStepSample
{
    explicit InputStepSample(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&marker, 0); }
    ~InputStepSample() { profiler_end(&m_Marker); }
    ProfilerInformation& m_Marker;
};

const struct
{
    int slot;
    PlayerLoopCallbacks::StepFunction step;
} kNewInputSteps[] = {
    {kPlayerLoopEarlyUpdateNewInputBeginFrame, NewInputBeginFrame},
    {kPlayerLoopFixedUpdateNewInputBeginFixedUpdate, NewInputBeginFixedUpdate},
    {kPlayerLoopFixedUpdateNewInputEndFixedUpdate, NewInputEndFixedUpdate},
    {kPlayerLoopPreUpdateNewInputUpdate, NewInputUpdate},
    {kPlayerLoopFrameEventsNewInputSystemBeforeRenderSendEvents, NewInputSystemBeforeRenderSendEvents},
};

} // namespace

void NewInputBeginFrame()
{
    InputStepSample sample(gNewInputBeginFrameMarker);
    InputUpdate(kNewInputUpdateBeginFrame);
}

void NewInputBeginFixedUpdate()
{
    InputStepSample sample(gNewInputBeginFixedUpdateMarker);
    InputUpdate(kNewInputUpdateBeginFixed);
}

void NewInputEndFixedUpdate()
{
    InputStepSample sample(gNewInputEndFixedUpdateMarker);
    InputSendEvents();
    InputUpdate(kNewInputUpdateEndFixed);
}

void NewInputUpdate()
{
    InputStepSample sample(gNewInputUpdateMarker);
    InputSendEvents();
    InputUpdate(kNewInputUpdateFrame);
}

void NewInputSystemBeforeRenderSendEvents()
{
    InputStepSample sample(gNewInputBeforeRenderMarker);
    InputUpdate(kNewInputUpdateBeforeRender);
    InputSendEvents();
    InputUpdate(kNewInputUpdateAfterBeforeRender);
}

namespace
{
// Zero-initialised, so a static object may set it before any constructor
// of this file runs.
void (*gInputModuleBindingsExporter)();
} // namespace

void SetInputModuleBindingsExporter(void (*exporter)())
{
    gInputModuleBindingsExporter = exporter;
}

void RegisterModuleICalls_Input()
{
    if (gInputModuleBindingsExporter != nullptr)
        gInputModuleBindingsExporter();
}

void InitializeModule_Input()
{
    for (const auto& entry : kNewInputSteps)
        gPlayerLoopCallbacks.slots[entry.slot] = entry.step;
}

void CleanupModule_Input()
{
    for (const auto& entry : kNewInputSteps)
        gPlayerLoopCallbacks.slots[entry.slot] = nullptr;
}

extern "C" void RegisterModule_Input()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_Input);
    manager.m_InitializeCallbacks.Register(InitializeModule_Input);
    manager.m_CleanupCallbacks.Register(CleanupModule_Input);
}
