#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// Holds the real device for the calling thread for the scope's lifetime:
// when a real device is recorded and another thread owns it, asks the
// calling thread's device (the client in front of it, or the main device)
// to hand the ownership over, and gives it back at the end of the scope,
// only in that case. Nothing without a device.
class AutoGfxDeviceAcquireThreadOwnership
{
public:
    AutoGfxDeviceAcquireThreadOwnership()
    {
        if (IsRealGfxDeviceThreadOwner())
            return;
        if (GfxDevice* device = GetUncheckedGfxDevice())
        {
            device->AcquireThreadOwnership();
            m_Device = device;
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
    GfxDevice* m_Device = nullptr; // the device asked here, given back at the end
};
