#include "PlatformDependent/Linux/WebCamController.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Logging/Assertions.h"

const WebCamResolution kAvailableResolutions[kWebCamResolutionCount] = {
    {192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720},
};

void DecodeCVImageBufferFrame(const WebCamPixelBuffer& buffer, unsigned long& width, unsigned long& height,
                              void* destination)
{
    width = buffer.width;
    height = buffer.height;
    if (destination == nullptr || buffer.baseAddress == nullptr)
        return;
    const size_t rowBytes = static_cast<size_t>(buffer.width) * 4u;
    Assert(buffer.bytesPerRow >= rowBytes);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t row = 0; row < buffer.height; ++row)
    {
        const uint8_t* source = buffer.baseAddress + static_cast<size_t>(buffer.height - 1 - row) * buffer.bytesPerRow;
        memcpy(out + static_cast<size_t>(row) * rowBytes, source, rowBytes);
    }
}

MyAVController::MyAVController()
    : m_CaptureDevice(nullptr), m_ImageBuffer(nullptr), m_BufferWidth(0), m_BufferHeight(0), m_Width(0), m_Height(0),
      m_IsUpdated(false), m_isFrontFacing(false), m_Running(false), m_ChosenResolution(-1)
{
}

MyAVController::~MyAVController()
{
    stop();
}

bool MyAVController::initCapture(int deviceIndex, int width, int height, int fps, bool readable)
{
    (void)height; // the preset follows the width alone
    // Frames always arrive on the capture thread; the texture's update holds
    // the same mutex, so an unreadable texture gains nothing from delivery
    // on the main thread.
    (void)readable;
    // Before the lock: stopping waits for the capture thread, which takes it.
    stop();
    Mutex::AutoLock lock(m_ImageBufferMutex);
    m_ImageBuffer = nullptr;
    m_BufferWidth = m_BufferHeight = 0;
    m_Width = m_Height = 0;
    m_IsUpdated = false;
    m_ChosenResolution = -1;

    m_CaptureDevice = GetWebCamCaptureSource().OpenDevice(deviceIndex);
    if (m_CaptureDevice == nullptr)
        return false;
    m_isFrontFacing = m_CaptureDevice->GetPosition() == kWebCamPositionFront;

    // The frame rate nearest the request: each range offers the request
    // clamped into it; the first range with the smallest distance wins.
    if (m_CaptureDevice->LockForConfiguration())
    {
        if (m_CaptureDevice->SupportsActiveFrameDurations())
        {
            std::vector<WebCamFrameRateRange> ranges;
            m_CaptureDevice->GetFrameRateRanges(ranges);
            const double requested = fps;
            double best = std::numeric_limits<double>::infinity();
            for (const WebCamFrameRateRange& range : ranges)
            {
                double offered;
                if (requested > range.maxFrameRate)
                    offered = range.maxFrameRate;
                else if (requested > range.minFrameRate)
                    offered = requested;
                else
                    offered = range.minFrameRate;
                const double distance = std::fabs(requested - offered);
                if (distance < best)
                {
                    best = distance;
                    m_CaptureDevice->SetActiveMinFrameDuration(range.minFrameDuration);
                    if (m_CaptureDevice->SupportsActiveMaxFrameDuration())
                        m_CaptureDevice->SetActiveMaxFrameDuration(range.maxFrameDuration);
                }
            }
        }
        m_CaptureDevice->UnlockForConfiguration();
    }

    // The preset of the width nearest the request that the session takes;
    // on a tie the earlier row stays.
    for (int i = 0; i < kWebCamResolutionCount; ++i)
    {
        const WebCamResolution& row = kAvailableResolutions[i];
        if (m_ChosenResolution >= 0 &&
            std::abs(width - static_cast<int>(row.width)) >=
                std::abs(width - static_cast<int>(kAvailableResolutions[m_ChosenResolution].width)))
            continue;
        if (m_CaptureDevice->CanSetFrameSize(row.width, row.height))
            m_ChosenResolution = i;
    }
    if (m_ChosenResolution >= 0)
        m_CaptureDevice->SetFrameSize(kAvailableResolutions[m_ChosenResolution].width,
                                      kAvailableResolutions[m_ChosenResolution].height);
    return true;
}

void MyAVController::FrameArrived(const WebCamPixelBuffer& frame, void* userData)
{
    static_cast<MyAVController*>(userData)->captureOutput(frame);
}

void MyAVController::captureOutput(const WebCamPixelBuffer& frame)
{
    Mutex::AutoLock lock(m_ImageBufferMutex);
    // A frame of another size than the buffer would overrun it: the buffer
    // is given up and the texture sizes a new one at its next update.
    if (m_ImageBuffer != nullptr && (frame.width != m_BufferWidth || frame.height != m_BufferHeight))
        m_ImageBuffer = nullptr;
    const bool copyable = frame.bytesPerRow >= static_cast<size_t>(frame.width) * 4u;
    unsigned long width = 0, height = 0;
    DecodeCVImageBufferFrame(frame, width, height, copyable ? m_ImageBuffer : nullptr);
    m_Width = static_cast<uint32_t>(width);
    m_Height = static_cast<uint32_t>(height);
    m_IsUpdated = true;
}

bool MyAVController::hasTexture()
{
    Mutex::AutoLock lock(m_ImageBufferMutex);
    return m_ImageBuffer != nullptr;
}

void MyAVController::setTexture(void* buffer, uint32_t width, uint32_t height)
{
    Mutex::AutoLock lock(m_ImageBufferMutex);
    m_ImageBuffer = buffer;
    m_BufferWidth = buffer != nullptr ? width : 0;
    m_BufferHeight = buffer != nullptr ? height : 0;
}

void MyAVController::start()
{
    if (m_CaptureDevice == nullptr || m_Running)
        return;
    m_Running = m_CaptureDevice->StartRunning(&FrameArrived, this);
}

void MyAVController::pause()
{
    if (m_CaptureDevice == nullptr || !m_Running)
        return;
    // Not under the mutex: the capture thread may be waiting for it.
    m_CaptureDevice->StopRunning();
    m_Running = false;
}

void MyAVController::stop()
{
    pause();
    delete m_CaptureDevice;
    m_CaptureDevice = nullptr;
}
