#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/WebCamCaptureSource.h"

// The capture devices of V4L2: every "video<N>" character device of the
// device folder that captures video and streams, in the order of N, named
// by its card name. libv4l2 converts whatever the device delivers into
// 24-bit BGR, which the capture thread ("cameraQueue") widens into the
// 32-bit BGRA frames of the interface. V4L2 does not tell where a camera
// faces, so every device is unspecified.
// Widens width x height 24-bit BGR pixels, rows sourcePitch bytes apart,
// into packed 32-bit BGRA with alpha 255 (rows width x 4 bytes apart).
void WebCamWidenBGR24ToBGRA(const uint8_t* source, size_t sourcePitch, uint32_t width, uint32_t height,
                            uint8_t* destination);

class WebCamCaptureV4L2 : public WebCamCaptureSource
{
public:
    explicit WebCamCaptureV4L2(const char* deviceFolder = "/dev");

    bool IsAvailable() override { return true; }
    void GetDevices(std::vector<WebCamCaptureDeviceInfo>& devices) override;
    WebCamCaptureDevice* OpenDevice(int index) override;

private:
    // The capture devices' paths and names, in order.
    void Scan(std::vector<core::string>& paths, std::vector<WebCamCaptureDeviceInfo>* devices);

    core::string m_DeviceFolder;
};
