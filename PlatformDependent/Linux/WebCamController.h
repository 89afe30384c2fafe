#pragma once

#include <cstddef>
#include <cstdint>

#include "PlatformDependent/Linux/WebCamCaptureSource.h"
#include "Runtime/Threads/Mutex.h"

// The capture session presets by their frame size, tried in this order for
// the requested width.
struct WebCamResolution
{
    uint32_t width;
    uint32_t height;
};
enum
{
    kWebCamResolutionCount = 6
};
extern const WebCamResolution kAvailableResolutions[kWebCamResolutionCount];

// Copies a frame into destination (unless null) bottom-up, the last source
// row first, so that it lies as textures do: each destination row is
// width x 4 bytes, taken from the start of its source row, source rows
// bytesPerRow apart. Sets width and height to the frame's size.
void DecodeCVImageBufferFrame(const WebCamPixelBuffer& buffer, unsigned long& width, unsigned long& height,
                              void* destination);

// Runs one device's capture session and copies each frame, flipped, into
// the image buffer the texture gave it.
//
// Threads: frames arrive on the capture thread; the copy, the frame size and
// the new-frame flag are written under m_ImageBufferMutex (recursive), which
// the main thread holds while it reads them, sizes the buffer and uploads.
// A frame whose size differs from the buffer's is not copied: the buffer is
// dropped (hasTexture false) and the new-frame flag set, so the texture
// sizes a new buffer before the next frame.
class MyAVController
{
public:
    MyAVController();
    ~MyAVController();
    MyAVController(const MyAVController&) = delete;
    MyAVController& operator=(const MyAVController&) = delete;

    // Opens the device at deviceIndex, asks for the frame rate nearest fps
    // and the preset of the width nearest width (height is not used). False
    // when the device cannot be opened. Main thread, session stopped.
    bool initCapture(int deviceIndex, int width, int height, int fps, bool readable);
    // The capture thread's delivery of one frame.
    void captureOutput(const WebCamPixelBuffer& frame);

    bool hasTexture();
    // The destination of the frames, width x height x 4 bytes; null for none.
    void setTexture(void* buffer, uint32_t width, uint32_t height);

    void start();
    void pause();
    // Stops the session and closes the device.
    void stop();

    // Under the mutex, main thread.
    Mutex& GetImageBufferMutex() { return m_ImageBufferMutex; }
    bool IsUpdated() const { return m_IsUpdated; }
    void ClearUpdated() { m_IsUpdated = false; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    bool IsFrontFacing() const { return m_isFrontFacing; }
    // The preset chosen by initCapture; -1 for none.
    int GetChosenResolution() const { return m_ChosenResolution; }
    bool IsRunning() const { return m_Running; }

private:
    static void FrameArrived(const WebCamPixelBuffer& frame, void* userData);

    WebCamCaptureDevice* m_CaptureDevice;
    Mutex m_ImageBufferMutex;
    void* m_ImageBuffer;
    uint32_t m_BufferWidth;
    uint32_t m_BufferHeight;
    uint32_t m_Width;
    uint32_t m_Height;
    bool m_IsUpdated;
    bool m_isFrontFacing;
    bool m_Running;
    int m_ChosenResolution;
};
