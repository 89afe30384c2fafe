#include "PlatformDependent/Linux/WebCamTexture.h"

#include "PlatformDependent/Linux/WebCamController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

namespace
{
ProfilerInformation gWebcamUpdate("Webcam.Update", kProfilerVideo);
ProfilerInformation gWebcamUploadTexture("Webcam.UploadTexture", kProfilerVideo);

bool HasDeviceNamed(const std::vector<WebCamDeviceDescription>& devices, const core::string& name)
{
    for (const WebCamDeviceDescription& device : devices)
        if (device.name == name)
            return true;
    return false;
}
} // namespace

MonoWebCamDevice MakeMonoWebCamDevice(const WebCamDeviceDescription& device)
{
    MonoWebCamDevice record;
    record.m_Name = scripting_string_new(device.name.c_str());
    record.m_Flags = device.flags;
    return record;
}

WebCamTexture::WebCamTexture()
    : m_RequestedWidth(0), m_RequestedHeight(0), m_RequestedFPS(0.0f), m_IsReadable(true), m_IsPlaying(false),
      m_Created(false), m_Controller(nullptr), m_VideoWidth(0), m_VideoHeight(0), m_Upload(nullptr),
      m_UploadUserData(nullptr)
{
}

WebCamTexture::~WebCamTexture()
{
    if (m_Controller != nullptr)
    {
        m_Controller->setTexture(nullptr, 0, 0);
        m_Controller->stop();
        delete m_Controller;
        m_Controller = nullptr;
    }
}

void WebCamTexture::GetDeviceNames(std::vector<WebCamDeviceDescription>& devices, bool unused)
{
    (void)unused;
    devices.clear();
    WebCamCaptureSource& source = GetWebCamCaptureSource();
    if (!source.IsAvailable())
    {
        ErrorString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    std::vector<WebCamCaptureDeviceInfo> found;
    source.GetDevices(found);
    for (const WebCamCaptureDeviceInfo& info : found)
    {
        WebCamDeviceDescription device;
        device.name = info.name;
        device.flags = info.position != kWebCamPositionBack ? kWebCamFrontFacing : 0;
        EnsureUniqueName(device, devices);
        devices.push_back(device);
    }
}

void WebCamTexture::EnsureUniqueName(WebCamDeviceDescription& device,
                                     const std::vector<WebCamDeviceDescription>& devices)
{
    core::string name = device.name;
    for (int i = 0;; ++i)
    {
        if (i > 0)
            name += Format(" %d", i);
        if (!HasDeviceNamed(devices, name))
            break;
    }
    device.name = name;
}

int WebCamTexture::GetDeviceIdFromDeviceList(const core::string& name)
{
    std::vector<WebCamDeviceDescription> devices;
    GetDeviceNames(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return static_cast<int>(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (devices.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    return 0;
}

int WebCamTexture::Create()
{
    const int index = GetDeviceIdFromDeviceList(m_DeviceName);
    if (index == -1)
        return -1;
    m_Controller = new MyAVController();
    m_Created = m_Controller->initCapture(index, m_RequestedWidth, m_RequestedHeight, static_cast<int>(m_RequestedFPS),
                                          m_IsReadable);
    if (!m_Created)
    {
        Stop();
        // Stop releases only a created controller.
        delete m_Controller;
        m_Controller = nullptr;
        return -1;
    }
    return index;
}

void WebCamTexture::Play()
{
    if (!m_Created)
        Create();
    if (m_Created)
        m_Controller->start();
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    if (m_Created)
        m_Controller->pause();
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_Created)
    {
        // The capture thread must stop writing before the buffer goes.
        m_Controller->setTexture(nullptr, 0, 0);
        m_Controller->stop();
        delete m_Controller;
        m_Controller = nullptr;
        m_Created = false;
        ReleaseVideoMemory();
    }
    m_IsPlaying = false;
}

void WebCamTexture::Update()
{
    profiler_begin_object(&gWebcamUpdate, 0);
    if (m_Controller != nullptr)
    {
        Mutex::AutoLock lock(m_Controller->GetImageBufferMutex());
        if (m_Controller->IsUpdated())
        {
            if (!m_Controller->hasTexture())
            {
                InitVideoMemory(static_cast<int>(m_Controller->GetWidth()),
                                static_cast<int>(m_Controller->GetHeight()));
                m_Controller->setTexture(GetImageBuffer(), m_Controller->GetWidth(), m_Controller->GetHeight());
            }
            profiler_begin_object(&gWebcamUploadTexture, 0);
            UploadTextureData();
            profiler_end(&gWebcamUploadTexture);
            m_Controller->ClearUpdated();
        }
    }
    profiler_end(&gWebcamUpdate);
}

void WebCamTexture::InitVideoMemory(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ReleaseVideoMemory();
        return;
    }
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_ImageBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
}

void WebCamTexture::ReleaseVideoMemory()
{
    std::vector<uint8_t>().swap(m_ImageBuffer);
    m_VideoWidth = m_VideoHeight = 0;
}

void WebCamTexture::UploadTextureData()
{
    if (m_Upload != nullptr && GetImageBuffer() != nullptr)
        m_Upload(*this, GetImageBuffer(), m_VideoWidth, m_VideoHeight, m_UploadUserData);
}
