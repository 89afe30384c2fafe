#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// The camera interface the web camera texture captures through, in place
// of the camera framework of other platforms: the capture devices in the
// system's order, each opened as one capture session that delivers 32-bit
// BGRA frames on a capture thread of its own ("cameraQueue"). The player's
// source is V4L2 (WebCamCaptureV4L2); tests install a fake one.

// Where a device faces; V4L2 never says, which counts as unspecified.
enum WebCamDevicePosition
{
    kWebCamPositionUnspecified = 0,
    kWebCamPositionBack = 1,
    kWebCamPositionFront = 2
};

struct WebCamCaptureDeviceInfo
{
    core::string name;
    WebCamDevicePosition position;
};

// A frame duration in seconds, numerator / denominator (1/30 for 30 frames
// per second).
struct WebCamFrameDuration
{
    uint32_t numerator;
    uint32_t denominator;
};

// One range of frame rates a device's active format offers.
struct WebCamFrameRateRange
{
    double minFrameRate;
    double maxFrameRate;
    WebCamFrameDuration minFrameDuration; // of the highest rate
    WebCamFrameDuration maxFrameDuration; // of the lowest rate
};

// A frame as the device delivers it: width x height 32-bit BGRA pixels, top
// row first, rows bytesPerRow apart (at least width x 4). Valid during the
// delivery only.
struct WebCamPixelBuffer
{
    const uint8_t* baseAddress;
    uint32_t width;
    uint32_t height;
    size_t bytesPerRow;
};

// One opened capture device and its session. Configuration runs on the
// main thread while the session is stopped; frames arrive on the capture
// thread between StartRunning and StopRunning.
class WebCamCaptureDevice
{
public:
    typedef void (*FrameCallback)(const WebCamPixelBuffer& frame, void* userData);

    virtual ~WebCamCaptureDevice() {}

    virtual WebCamDevicePosition GetPosition() const = 0;

    // Frame rates: the ranges of the active format, in the device's order,
    // set while the device is locked for configuration.
    virtual bool LockForConfiguration() = 0;
    virtual void UnlockForConfiguration() = 0;
    virtual bool SupportsActiveFrameDurations() const = 0;
    virtual bool SupportsActiveMaxFrameDuration() const = 0;
    virtual void GetFrameRateRanges(std::vector<WebCamFrameRateRange>& ranges) = 0;
    virtual void SetActiveMinFrameDuration(WebCamFrameDuration duration) = 0;
    virtual void SetActiveMaxFrameDuration(WebCamFrameDuration duration) = 0;

    // Frame sizes the session can be given.
    virtual bool CanSetFrameSize(uint32_t width, uint32_t height) = 0;
    virtual void SetFrameSize(uint32_t width, uint32_t height) = 0;

    // Starts delivering frames to callback on the capture thread; false when
    // the device cannot stream. Running again after a stop is allowed.
    virtual bool StartRunning(FrameCallback callback, void* userData) = 0;
    // Returns once the capture thread has ended: no callback runs after it.
    virtual void StopRunning() = 0;
};

class WebCamCaptureSource
{
public:
    virtual ~WebCamCaptureSource() {}
    // Whether the system has a camera interface at all.
    virtual bool IsAvailable() = 0;
    // The capture devices, in the system's order.
    virtual void GetDevices(std::vector<WebCamCaptureDeviceInfo>& devices) = 0;
    // Opens the device at that index of GetDevices; null when it cannot be
    // opened for capture. The caller owns the device.
    virtual WebCamCaptureDevice* OpenDevice(int index) = 0;
};

// The installed source, else the V4L2 one. Main thread.
WebCamCaptureSource& GetWebCamCaptureSource();
// Installs a source (null: the V4L2 one again); returns the one before.
WebCamCaptureSource* SetWebCamCaptureSource(WebCamCaptureSource* source);
