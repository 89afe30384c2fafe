#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MyAVController;

// A capture device as the device list gives it: its unique name and flags
// (kWebCamFrontFacing).
struct WebCamDeviceDescription
{
    core::string name;
    int flags;
};

enum
{
    kWebCamFrontFacing = 1
};

// The device record handed to scripts (KavexEngine.WebCamDevice, a
// sequential value type): the managed layout of 64-bit Mono, a string
// reference and an int, padded to 16 bytes.
struct MonoWebCamDevice
{
    ScriptingStringPtr m_Name;
    int32_t m_Flags;
};
static_assert(offsetof(MonoWebCamDevice, m_Name) == 0, "managed WebCamDevice: m_Name at 0");
static_assert(offsetof(MonoWebCamDevice, m_Flags) == 8, "managed WebCamDevice: m_Flags at 8 on 64-bit");
static_assert(sizeof(MonoWebCamDevice) == 16, "managed WebCamDevice is 16 bytes on 64-bit");

// The script's record of a device: a new managed string of the name. Needs
// the script runtime.
MonoWebCamDevice MakeMonoWebCamDevice(const WebCamDeviceDescription& device);

// The texture fed by a capture device: it lists the devices, runs a capture
// controller for the chosen one and uploads each new frame once per update.
//
// The video texture base this stands on (requested size and rate, device
// name, the image buffer and its upload) is kept here in its least form: the
// image buffer is owned memory of width x height 32-bit BGRA pixels,
// bottom-up, and the upload hands it to the installed upload function.
//
// Main thread; frames arrive on the controller's capture thread.
class WebCamTexture
{
public:
    // Called by UploadTextureData with the image buffer.
    typedef void (*UploadFunction)(WebCamTexture& texture, const uint8_t* pixels, int width, int height,
                                   void* userData);

    WebCamTexture();
    ~WebCamTexture();
    WebCamTexture(const WebCamTexture&) = delete;
    WebCamTexture& operator=(const WebCamTexture&) = delete;

    // --- The video texture's operations ---
    int GetStorageMemorySize() const { return 0; }
    // Uploads a new frame; sizes the image buffer first when the controller
    // has none (the first frame, or a frame of a new size).
    void Update();
    void Play();
    void Pause();
    void Stop();
    // The engine's 32-bit BGRA texture format.
    int GetBufferTextureFormat() const { return 14; }
    bool IsRunning() const { return m_Created; }
    bool CaptureNextFrame() { return false; }
    void HandleCaptureRequests() {}
    Matrix4x4f GetWorldOffset() const { return Matrix4x4f::identity; }
    Matrix4x4f GetCameraProjection() const { return Matrix4x4f::identity; }

    // The capture devices with unique names; flags 1 unless the device
    // faces away (an unspecified position counts as front facing). Logs an
    // error when the system has no camera interface.
    static void GetDeviceNames(std::vector<WebCamDeviceDescription>& devices, bool unused = false);
    // Appends " 1", " 2" ... cumulatively ("Cam", "Cam 1", "Cam 1 2") until
    // no listed device has the name.
    static void EnsureUniqueName(WebCamDeviceDescription& device, const std::vector<WebCamDeviceDescription>& devices);
    // The index of the device with that name (the first device for an empty
    // name); -1, with an error logged, when there is none.
    static int GetDeviceIdFromDeviceList(const core::string& name);
    // Makes the controller of the chosen device; the device index, or -1
    // when nothing was created.
    int Create();

    // --- Requested settings (of the video texture base) ---
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDevice(const core::string& name) { m_DeviceName = name; }
    const core::string& GetDevice() const { return m_DeviceName; }
    bool IsPlaying() const { return m_IsPlaying; }
    bool IsReadable() const { return m_IsReadable; }

    // --- The image buffer (of the video texture base) ---
    void InitVideoMemory(int width, int height);
    void ReleaseVideoMemory();
    uint8_t* GetImageBuffer() { return m_ImageBuffer.empty() ? nullptr : m_ImageBuffer.data(); }
    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    void UploadTextureData();
    void SetUploadFunction(UploadFunction function, void* userData)
    {
        m_Upload = function;
        m_UploadUserData = userData;
    }

    MyAVController* GetController() const { return m_Controller; }

private:
    int m_RequestedWidth;
    int m_RequestedHeight;
    float m_RequestedFPS;
    core::string m_DeviceName;
    bool m_IsReadable;
    bool m_IsPlaying;
    bool m_Created;
    MyAVController* m_Controller;

    std::vector<uint8_t> m_ImageBuffer;
    int m_VideoWidth;
    int m_VideoHeight;
    UploadFunction m_Upload;
    void* m_UploadUserData;
};
