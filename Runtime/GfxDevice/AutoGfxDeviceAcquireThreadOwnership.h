#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Holds the real device for the calling thread for the scope's lifetime:
// acquires its thread ownership when this thread does not own it, and gives
// it back at the end of the scope only in that case. Nothing without a
// device.
class AutoGfxDeviceAcquireThreadOwnership
{
public:
    AutoGfxDeviceAcquireThreadOwnership()
    {
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
        {
            if (!IsRealGfxDeviceThreadOwner())
            {
                device->AcquireThreadOwnership();
                m_Device = device;
            }
        }
    }
    ~AutoGfxDeviceAcquireThreadOwnership()
    {
        if (m_Device != nullptr)
            m_Device->ReleaseThreadOwnership();
    }
    AutoGfxDeviceAcquireThreadOwnership(const AutoGfxDeviceAcquireThreadOwnership&) = delete;
    AutoGfxDeviceAcquireThreadOwnership& operator=(const AutoGfxDeviceAcquireThreadOwnership&) = delete;

private:
    GfxDevice* m_Device = nullptr; // the device acquired here, given back at the end
};
