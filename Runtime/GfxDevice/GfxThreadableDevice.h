#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

class GpuProgramParameters;

// The base of the real devices (OpenGL, Metal, null): a device a render
// thread can drive from behind a client. It adds what the client and its
// worker call on the real device only.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(GfxDeviceRenderer renderer) : GfxDevice(renderer) {}

    // Called once the device is made and handed over: on the render thread
    // (true) by the worker, or on the creating thread (false) by a client
    // without one. Makes the device's context current on that thread.
    virtual void OnDeviceCreated(bool callingFromRenderThread) { (void)callingFromRenderThread; }
    // Binds the program of each stage (kShaderTypeCount slots indexed by
    // ShaderType, null for an absent stage) with its parameters and the
    // values a caller prepared for it (GpuProgramParameters::PrepareValues).
    // The arrays are read during the call; the buffers while the program is
    // bound. A device that takes this path sets m_ThreadableShaderPath.
    // Prepares each stage's values from the two sheets (either may be null:
    // no values) and this device's built-ins into temporary memory, then
    // binds them through SetShadersThreadable.
    void SetShadersMainThread(const Trexel::SubPrograms& programs, const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                      const uint8_t* const* preparedValues)
    {
        (void)programs;
        (void)parameters;
        (void)preparedValues;
    }
};
