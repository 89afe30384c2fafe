#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The client's compute program handle points at one of these (graphics-
// thread memory, 16-byte aligned): the device program, set at once when the
// client forwards, by the render thread when it records. Freed with the
// program (by the render thread when recording).
struct ClientComputeProgram
{
    ComputeProgramHandle device;
};

// The client's constant-buffer handle points at one of these (graphics-
// thread memory, 16-byte aligned): the device buffer, set at once when the
// client forwards, by the render thread when it records, and the size the
// buffer was asked with.
struct ClientConstantBuffer
{
    ConstantBufferHandle device;
    uint32_t size;
};

// The most constant buffers one call creates, destroys or updates.
const unsigned kMaxComputeConstantBuffers = 16;

// The plugin blit event: its id, and the size of the plugin interface's
// parameter record (five 32-bit fields) that its command carries.
const int kGfxCustomBlitEventId = 6;
const unsigned kGfxCustomBlitParamsSize = 20;
