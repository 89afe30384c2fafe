#include "PlatformDependent/Linux/WebCamCaptureV4L2.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Threads/Thread.h"

namespace
{
const char* const kCameraThreadName = "cameraQueue";
// How long the capture thread waits for a frame before it looks at its
// quit flag again.
const int kCapturePollMilliseconds = 100;

int RetryIoctl(int descriptor, unsigned long request, void* argument)
{
    int result;
    do
        result = v4l2_ioctl(descriptor, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

// "video<N>" gives N; anything else -1.
long VideoDeviceNumber(const char* name)
{
    if (strncmp(name, "video", 5) != 0 || name[5] == '\0')
        return -1;
    char* end = nullptr;
    const long number = strtol(name + 5, &end, 10);
    return (*end == '\0' && number >= 0) ? number : -1;
}

class WebCamCaptureDeviceV4L2 : public WebCamCaptureDevice
{
public:
    explicit WebCamCaptureDeviceV4L2(int descriptor) : m_Descriptor(descriptor) { ApplyFormat(0, 0); }

    ~WebCamCaptureDeviceV4L2() override
    {
        StopRunning();
        v4l2_close(m_Descriptor);
    }

    WebCamDevicePosition GetPosition() const override { return kWebCamPositionUnspecified; }
    bool LockForConfiguration() override { return true; }
    void UnlockForConfiguration() override {}

    bool SupportsActiveFrameDurations() const override
    {
        v4l2_streamparm parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return RetryIoctl(m_Descriptor, VIDIOC_G_PARM, &parameters) == 0 &&
               (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) != 0;
    }
    // V4L2 sets one frame interval, not a range.
    bool SupportsActiveMaxFrameDuration() const override { return false; }

    void GetFrameRateRanges(std::vector<WebCamFrameRateRange>& ranges) override
    {
        ranges.clear();
        v4l2_frmivalenum interval = {};
        interval.pixel_format = V4L2_PIX_FMT_BGR24;
        interval.width = m_Width;
        interval.height = m_Height;
        for (interval.index = 0; RetryIoctl(m_Descriptor, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
        {
            WebCamFrameRateRange range;
            if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE)
            {
                range.minFrameDuration = {interval.discrete.numerator, interval.discrete.denominator};
                range.maxFrameDuration = range.minFrameDuration;
            }
            else
            {
                range.minFrameDuration = {interval.stepwise.min.numerator, interval.stepwise.min.denominator};
                range.maxFrameDuration = {interval.stepwise.max.numerator, interval.stepwise.max.denominator};
            }
            range.maxFrameRate = Rate(range.minFrameDuration);
            range.minFrameRate = Rate(range.maxFrameDuration);
            ranges.push_back(range);
            if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                break;
        }
    }

    void SetActiveMinFrameDuration(WebCamFrameDuration duration) override
    {
        v4l2_streamparm parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parameters.parm.capture.timeperframe.numerator = duration.numerator;
        parameters.parm.capture.timeperframe.denominator = duration.denominator;
        RetryIoctl(m_Descriptor, VIDIOC_S_PARM, &parameters);
    }
    void SetActiveMaxFrameDuration(WebCamFrameDuration) override {}

    bool CanSetFrameSize(uint32_t width, uint32_t height) override
    {
        v4l2_frmsizeenum size = {};
        size.pixel_format = V4L2_PIX_FMT_BGR24;
        for (size.index = 0; RetryIoctl(m_Descriptor, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
        {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
            {
                if (size.discrete.width == width && size.discrete.height == height)
                    return true;
                continue;
            }
            const v4l2_frmsize_stepwise& s = size.stepwise;
            const uint32_t stepWidth = std::max<uint32_t>(s.step_width, 1);
            const uint32_t stepHeight = std::max<uint32_t>(s.step_height, 1);
            return width >= s.min_width && width <= s.max_width && height >= s.min_height && height <= s.max_height &&
                   (width - s.min_width) % stepWidth == 0 && (height - s.min_height) % stepHeight == 0;
        }
        return false;
    }

    void SetFrameSize(uint32_t width, uint32_t height) override { ApplyFormat(width, height); }

    bool StartRunning(FrameCallback callback, void* userData) override
    {
        if (m_Thread.IsRunning() || m_Width == 0 || m_Height == 0 || m_BytesPerRow < m_Width * 3u)
            return false;
        m_Callback = callback;
        m_UserData = userData;
        m_Thread.SetName(kCameraThreadName);
        return m_Thread.Run(&CaptureThread, this);
    }

    void StopRunning() override
    {
        if (m_Thread.IsRunning())
            m_Thread.WaitForExit(true);
    }

private:
    static double Rate(const WebCamFrameDuration& duration)
    {
        return duration.numerator != 0 ? static_cast<double>(duration.denominator) / duration.numerator : 0.0;
    }

    // The device's size (0: the current one) in converted 24-bit BGR; the
    // size and row pitch it settles on are kept.
    void ApplyFormat(uint32_t width, uint32_t height)
    {
        v4l2_format format = {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (RetryIoctl(m_Descriptor, VIDIOC_G_FMT, &format) != 0)
            return;
        if (width != 0 && height != 0)
        {
            format.fmt.pix.width = width;
            format.fmt.pix.height = height;
        }
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (RetryIoctl(m_Descriptor, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24)
            return;
        m_Width = format.fmt.pix.width;
        m_Height = format.fmt.pix.height;
        m_BytesPerRow = std::max<uint32_t>(format.fmt.pix.bytesperline, m_Width * 3u);
        m_FrameBytes = std::max<size_t>(format.fmt.pix.sizeimage, static_cast<size_t>(m_BytesPerRow) * m_Height);
    }

    static void* CaptureThread(void* self)
    {
        static_cast<WebCamCaptureDeviceV4L2*>(self)->Capture();
        return nullptr;
    }

    void Capture()
    {
        std::vector<uint8_t> raw(m_FrameBytes);
        std::vector<uint8_t> pixels(static_cast<size_t>(m_Width) * m_Height * 4u);
        while (!m_Thread.IsQuitSignaled())
        {
            pollfd waiting = {m_Descriptor, POLLIN, 0};
            const int ready = poll(&waiting, 1, kCapturePollMilliseconds);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            const ssize_t count = v4l2_read(m_Descriptor, raw.data(), raw.size());
            if (count < 0)
            {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                break;
            }
            if (static_cast<size_t>(count) < static_cast<size_t>(m_BytesPerRow) * (m_Height - 1) + m_Width * 3u)
                continue; // a short frame
            WebCamWidenBGR24ToBGRA(raw.data(), m_BytesPerRow, m_Width, m_Height, pixels.data());
            const WebCamPixelBuffer frame = {pixels.data(), m_Width, m_Height, static_cast<size_t>(m_Width) * 4u};
            m_Callback(frame, m_UserData);
        }
    }

    int m_Descriptor;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_BytesPerRow = 0;
    size_t m_FrameBytes = 0;
    FrameCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    Thread m_Thread;
};

WebCamCaptureSource* s_InstalledWebCamSource = nullptr;
} // namespace

void WebCamWidenBGR24ToBGRA(const uint8_t* source, size_t sourcePitch, uint32_t width, uint32_t height,
                            uint8_t* destination)
{
    for (uint32_t row = 0; row < height; ++row)
    {
        const uint8_t* in = source + static_cast<size_t>(row) * sourcePitch;
        uint8_t* out = destination + static_cast<size_t>(row) * width * 4u;
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 4)
        {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
}

WebCamCaptureV4L2::WebCamCaptureV4L2(const char* deviceFolder) : m_DeviceFolder(deviceFolder) {}

void WebCamCaptureV4L2::Scan(std::vector<core::string>& paths, std::vector<WebCamCaptureDeviceInfo>* devices)
{
    paths.clear();
    if (devices != nullptr)
        devices->clear();
    DIR* folder = opendir(m_DeviceFolder.c_str());
    if (folder == nullptr)
        return;
    std::vector<std::pair<long, core::string>> candidates;
    while (dirent* entry = readdir(folder))
    {
        const long number = VideoDeviceNumber(entry->d_name);
        if (number >= 0)
            candidates.emplace_back(number, m_DeviceFolder + "/" + entry->d_name);
    }
    closedir(folder);
    std::sort(candidates.begin(), candidates.end());

    for (const auto& candidate : candidates)
    {
        struct stat info;
        if (stat(candidate.second.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            continue;
        const int descriptor = v4l2_open(candidate.second.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        v4l2_capability capability = {};
        const bool queried = RetryIoctl(descriptor, VIDIOC_QUERYCAP, &capability) == 0;
        v4l2_close(descriptor);
        if (!queried)
            continue;
        const uint32_t caps =
            (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & (V4L2_CAP_READWRITE | V4L2_CAP_STREAMING)) == 0)
            continue;
        paths.push_back(candidate.second);
        if (devices != nullptr)
        {
            const char* card = reinterpret_cast<const char*>(capability.card);
            devices->push_back(
                {core::string(card, strnlen(card, sizeof(capability.card))), kWebCamPositionUnspecified});
        }
    }
}

void WebCamCaptureV4L2::GetDevices(std::vector<WebCamCaptureDeviceInfo>& devices)
{
    std::vector<core::string> paths;
    Scan(paths, &devices);
}

WebCamCaptureDevice* WebCamCaptureV4L2::OpenDevice(int index)
{
    std::vector<core::string> paths;
    Scan(paths, nullptr);
    if (index < 0 || static_cast<size_t>(index) >= paths.size())
        return nullptr;
    const int descriptor = v4l2_open(paths[index].c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    return new WebCamCaptureDeviceV4L2(descriptor);
}

WebCamCaptureSource& GetWebCamCaptureSource()
{
    if (s_InstalledWebCamSource != nullptr)
        return *s_InstalledWebCamSource;
    static WebCamCaptureV4L2 s_System;
    return s_System;
}

WebCamCaptureSource* SetWebCamCaptureSource(WebCamCaptureSource* source)
{
    WebCamCaptureSource* previous = s_InstalledWebCamSource;
    s_InstalledWebCamSource = source;
    return previous;
}
