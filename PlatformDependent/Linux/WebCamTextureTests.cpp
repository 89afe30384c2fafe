#include "PlatformDependent/Linux/WebCamTexture.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include "PlatformDependent/Linux/WebCamCaptureV4L2.h"
#include "PlatformDependent/Linux/WebCamController.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A device whose formats, rates and frames the test sets; it remembers what
// the controller asked of it. Frames are delivered by the test, from any
// thread, while the device runs.
class FakeWebCamDevice : public WebCamCaptureDevice
{
public:
    WebCamDevicePosition position = kWebCamPositionUnspecified;
    bool lockable = true;
    bool durations = true;
    bool maxDuration = true;
    std::vector<WebCamFrameRateRange> ranges;
    std::vector<WebCamResolution> sizes;
    WebCamFrameDuration minSet = {0, 0}, maxSet = {0, 0};
    WebCamResolution sizeSet = {0, 0};
    int* destroyed = nullptr;

    FrameCallback callback = nullptr;
    void* userData = nullptr;

    ~FakeWebCamDevice() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    WebCamDevicePosition GetPosition() const override { return position; }
    bool LockForConfiguration() override { return lockable; }
    void UnlockForConfiguration() override {}
    bool SupportsActiveFrameDurations() const override { return durations; }
    bool SupportsActiveMaxFrameDuration() const override { return maxDuration; }
    void GetFrameRateRanges(std::vector<WebCamFrameRateRange>& out) override { out = ranges; }
    void SetActiveMinFrameDuration(WebCamFrameDuration d) override { minSet = d; }
    void SetActiveMaxFrameDuration(WebCamFrameDuration d) override { maxSet = d; }
    bool CanSetFrameSize(uint32_t width, uint32_t height) override
    {
        for (const WebCamResolution& size : sizes)
            if (size.width == width && size.height == height)
                return true;
        return false;
    }
    void SetFrameSize(uint32_t width, uint32_t height) override { sizeSet = {width, height}; }
    bool StartRunning(FrameCallback cb, void* data) override
    {
        callback = cb;
        userData = data;
        return true;
    }
    void StopRunning() override { callback = nullptr; }

    void Deliver(const WebCamPixelBuffer& frame)
    {
        if (callback != nullptr)
            callback(frame, userData);
    }
};

// Lists the devices it is given and opens a fresh FakeWebCamDevice made by
// `configure`; the last one opened stays in view.
class FakeWebCamSource : public WebCamCaptureSource
{
public:
    bool available = true;
    bool openable = true;
    std::vector<WebCamCaptureDeviceInfo> devices;
    void (*configure)(FakeWebCamDevice&) = nullptr;
    FakeWebCamDevice* lastOpened = nullptr;
    int lastIndex = -1;
    int opened = 0;
    int destroyed = 0;

    bool IsAvailable() override { return available; }
    void GetDevices(std::vector<WebCamCaptureDeviceInfo>& out) override { out = devices; }
    WebCamCaptureDevice* OpenDevice(int index) override
    {
        lastIndex = index;
        if (!openable || index < 0 || static_cast<size_t>(index) >= devices.size())
            return nullptr;
        FakeWebCamDevice* device = new FakeWebCamDevice();
        device->position = devices[index].position;
        device->sizes.assign(kAvailableResolutions, kAvailableResolutions + kWebCamResolutionCount);
        device->destroyed = &destroyed;
        if (configure != nullptr)
            configure(*device);
        lastOpened = device;
        ++opened;
        return device;
    }
};

struct WebCamFixture
{
    FakeWebCamSource source;
    WebCamCaptureSource* previous = SetWebCamCaptureSource(&source);
    int uploads = 0;
    std::vector<uint8_t> uploaded;
    int uploadedWidth = 0, uploadedHeight = 0;

    ~WebCamFixture() { SetWebCamCaptureSource(previous); }

    static void Upload(WebCamTexture&, const uint8_t* pixels, int width, int height, void* userData)
    {
        WebCamFixture& self = *static_cast<WebCamFixture*>(userData);
        ++self.uploads;
        self.uploaded.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        self.uploadedWidth = width;
        self.uploadedHeight = height;
    }

    void Listen(WebCamTexture& texture) { texture.SetUploadFunction(&Upload, this); }
    void AddCamera(const char* name, WebCamDevicePosition position = kWebCamPositionUnspecified)
    {
        source.devices.push_back({name, position});
    }
};

// A frame of width x height whose pixel (x, y) holds (row y, x, y + x, 7) in
// its four bytes, rows `pitch` bytes apart, the padding filled with 0xEE.
struct TestFrame
{
    std::vector<uint8_t> bytes;
    WebCamPixelBuffer buffer;

    TestFrame(uint32_t width, uint32_t height, size_t pitch, uint8_t salt = 0)
        : bytes(pitch * height, 0xEE), buffer{nullptr, width, height, pitch}
    {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                uint8_t* p = &bytes[y * pitch + x * 4];
                p[0] = static_cast<uint8_t>(y);
                p[1] = static_cast<uint8_t>(x);
                p[2] = static_cast<uint8_t>(y + x + salt);
                p[3] = 7;
            }
        buffer.baseAddress = bytes.data();
    }

    // The bottom-up copy that textures expect.
    std::vector<uint8_t> Flipped() const
    {
        std::vector<uint8_t> out;
        for (uint32_t row = 0; row < buffer.height; ++row)
        {
            const uint8_t* source = bytes.data() + (buffer.height - 1 - row) * buffer.bytesPerRow;
            out.insert(out.end(), source, source + buffer.width * 4);
        }
        return out;
    }
};

void DeliverFramesWhileUpdating(FakeWebCamDevice* device, const TestFrame* frame, int count, WebCamTexture& texture);
} // namespace

UNIT_TEST_SUITE(WebCam)
{
    TEST_FIXTURE(WebCamFixture, DeviceNames_AreMadeUnique_AndOnlyBackCamerasFaceAway)
    {
        AddCamera("Cam", kWebCamPositionUnspecified);
        AddCamera("Cam", kWebCamPositionBack);
        AddCamera("Cam", kWebCamPositionFront);
        AddCamera("Cam 1");
        AddCamera("Other", kWebCamPositionBack);
        std::vector<WebCamDeviceDescription> devices(3, WebCamDeviceDescription{"stale", 9});
        WebCamTexture::GetDeviceNames(devices);
        const WebCamDeviceDescription expected[] = {
            {"Cam", 1}, {"Cam 1", 0}, {"Cam 1 2", 1}, {"Cam 1 1", 1}, {"Other", 0}};
        CHECK_EQUAL(5u, devices.size());
        for (size_t i = 0; i < devices.size() && i < 5; ++i)
        {
            CHECK_EQUAL(expected[i].name, devices[i].name);
            CHECK_EQUAL(expected[i].flags, devices[i].flags);
        }
    }

    TEST_FIXTURE(WebCamFixture, DeviceNames_WithoutACameraInterface_AreEmptyWithAnError)
    {
        AddCamera("Cam");
        source.available = false;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Video Capture is not available on this device.");
        std::vector<WebCamDeviceDescription> devices(1);
        WebCamTexture::GetDeviceNames(devices);
        CHECK(devices.empty());
    }

    TEST_FIXTURE(WebCamFixture, DeviceId_ByNameOrFirst)
    {
        AddCamera("Cam");
        AddCamera("Cam");
        CHECK_EQUAL(0, WebCamTexture::GetDeviceIdFromDeviceList(""));
        CHECK_EQUAL(1, WebCamTexture::GetDeviceIdFromDeviceList("Cam 1"));
        CHECK_EQUAL(0, WebCamTexture::GetDeviceIdFromDeviceList("Cam"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Cannot find webcam device cam.");
        CHECK_EQUAL(-1, WebCamTexture::GetDeviceIdFromDeviceList("cam"));
    }

    TEST_FIXTURE(WebCamFixture, NoCamera_LeavesTheTextureNotCreatedButPlaying)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "No available webcams are found.");
        WebCamTexture texture;
        texture.Play();
        CHECK(!texture.IsRunning());
        CHECK(texture.IsPlaying());
        CHECK(texture.GetController() == nullptr);
        CHECK_EQUAL(0, source.opened);
    }

    TEST_FIXTURE(WebCamFixture, DeviceThatCannotBeOpened_StopsTheTexture)
    {
        AddCamera("Cam");
        source.openable = false;
        WebCamTexture texture;
        CHECK_EQUAL(-1, texture.Create());
        CHECK(!texture.IsRunning());
        CHECK(texture.GetController() == nullptr);
    }

    TEST_FIXTURE(WebCamFixture, Preset_IsTheNearestWidthTheDeviceTakes_EarlierOnATie)
    {
        AddCamera("Cam");
        struct Case
        {
            int width;
            bool without640;
            uint32_t expectedWidth, expectedHeight;
        };
        const Case cases[] = {
            {700, false, 640, 480},   {100, false, 192, 144}, {1000, false, 960, 540}, {400, false, 320, 240},
            {5000, false, 1280, 720}, {-50, false, 192, 144}, {700, true, 480, 360},
        };
        for (const Case& c : cases)
        {
            source.configure = c.without640
                                   ? +[](FakeWebCamDevice& device) { device.sizes.erase(device.sizes.begin() + 3); }
                                   : nullptr;
            MyAVController controller;
            CHECK(controller.initCapture(0, c.width, 1, 30, true));
            CHECK_EQUAL(c.expectedWidth, source.lastOpened->sizeSet.width);
            CHECK_EQUAL(c.expectedHeight, source.lastOpened->sizeSet.height);
        }
        // A device that takes none of the presets keeps its own size.
        source.configure = +[](FakeWebCamDevice& device) { device.sizes.clear(); };
        MyAVController controller;
        CHECK(controller.initCapture(0, 640, 480, 30, true));
        CHECK_EQUAL(-1, controller.GetChosenResolution());
        CHECK_EQUAL(0u, source.lastOpened->sizeSet.width);
    }

    TEST_FIXTURE(WebCamFixture, FrameRate_TheNearestRangeSetsTheDurations)
    {
        AddCamera("Cam", kWebCamPositionFront);
        struct Case
        {
            int fps;
            bool lockable, maxDuration;
            WebCamFrameDuration min, max;
        };
        const Case cases[] = {
            {30, true, true, {1, 60}, {1, 15}},  // the second range holds 30
            {10, true, true, {1, 15}, {1, 1}},   // the first range holds 10
            {120, true, true, {1, 60}, {1, 15}}, // both clamp to their maximum; 60 is nearer
            {30, true, false, {1, 60}, {0, 0}},  // no maximum duration to set
            {30, false, true, {0, 0}, {0, 0}},   // not lockable: nothing set
        };
        for (const Case& c : cases)
        {
            static bool s_Lockable, s_MaxDuration;
            s_Lockable = c.lockable;
            s_MaxDuration = c.maxDuration;
            source.configure = +[](FakeWebCamDevice& device)
            {
                device.lockable = s_Lockable;
                device.maxDuration = s_MaxDuration;
                device.ranges = {{1, 15, {1, 15}, {1, 1}}, {15, 60, {1, 60}, {1, 15}}};
            };
            MyAVController controller;
            CHECK(controller.initCapture(0, 640, 480, c.fps, true));
            CHECK(controller.IsFrontFacing());
            CHECK_EQUAL(c.min.numerator, source.lastOpened->minSet.numerator);
            CHECK_EQUAL(c.min.denominator, source.lastOpened->minSet.denominator);
            CHECK_EQUAL(c.max.numerator, source.lastOpened->maxSet.numerator);
            CHECK_EQUAL(c.max.denominator, source.lastOpened->maxSet.denominator);
        }
    }

    TEST(Decode_CopiesRowsBottomUpByTheSourcePitch)
    {
        struct Case
        {
            uint32_t width, height;
            size_t pitch;
        };
        const Case cases[] = {{640, 480, 2560}, {640, 480, 2600}, {3, 2, 64}, {1, 1, 4}, {5, 0, 20}};
        for (const Case& c : cases)
        {
            const TestFrame frame(c.width, c.height, c.pitch);
            std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 4 + 8, 0x55);
            unsigned long width = 0, height = 0;
            DecodeCVImageBufferFrame(frame.buffer, width, height, out.data());
            CHECK_EQUAL(c.width, width);
            CHECK_EQUAL(c.height, height);
            const std::vector<uint8_t> expected = frame.Flipped();
            CHECK(std::equal(expected.begin(), expected.end(), out.begin()));
            CHECK_EQUAL(0x55, out[expected.size()]); // nothing past the rows
        }
        // Without a destination only the size is read.
        const TestFrame frame(8, 4, 32);
        unsigned long width = 0, height = 0;
        DecodeCVImageBufferFrame(frame.buffer, width, height, nullptr);
        CHECK_EQUAL(8u, width);
        CHECK_EQUAL(4u, height);
    }

    TEST_FIXTURE(WebCamFixture, Frames_AreUploadedFlipped_AndANewSizeMakesANewBuffer)
    {
        AddCamera("Cam");
        WebCamTexture texture;
        Listen(texture);
        texture.SetRequestedWidth(640);
        texture.Play();
        CHECK(texture.IsRunning());
        FakeWebCamDevice& device = *source.lastOpened;

        texture.Update();
        CHECK_EQUAL(0, uploads); // no frame yet

        // The first frame only sizes the buffer.
        const TestFrame small(4, 2, 20);
        device.Deliver(small.buffer);
        texture.Update();
        CHECK_EQUAL(4, texture.GetVideoWidth());
        CHECK_EQUAL(2, texture.GetVideoHeight());
        device.Deliver(small.buffer);
        texture.Update();
        CHECK(uploaded == small.Flipped());
        const int afterSmall = uploads;
        texture.Update();
        CHECK_EQUAL(afterSmall, uploads); // one upload a frame

        // A larger frame must not be written into the small buffer.
        const TestFrame large(6, 3, 24, 1);
        device.Deliver(large.buffer);
        CHECK(!texture.GetController()->hasTexture());
        texture.Update();
        CHECK_EQUAL(6, texture.GetVideoWidth());
        CHECK_EQUAL(3, texture.GetVideoHeight());
        device.Deliver(large.buffer);
        texture.Update();
        CHECK_EQUAL(6, uploadedWidth);
        CHECK(uploaded == large.Flipped());

        texture.Stop();
        CHECK(!texture.IsRunning());
        CHECK(texture.GetImageBuffer() == nullptr);
        CHECK_EQUAL(1, source.destroyed);
    }

    TEST_FIXTURE(WebCamFixture, PauseKeepsTheController_StopBuildsANewOne)
    {
        AddCamera("Cam");
        WebCamTexture texture;
        texture.Play();
        MyAVController* first = texture.GetController();
        CHECK(first != nullptr && first->IsRunning());
        texture.Pause();
        CHECK(!texture.IsPlaying() && !first->IsRunning());
        texture.Play();
        CHECK(texture.GetController() == first && first->IsRunning());
        CHECK_EQUAL(1, source.opened);
        texture.Stop();
        CHECK(!texture.IsPlaying());
        CHECK_EQUAL(1, source.destroyed);
        texture.Play();
        CHECK_EQUAL(2, source.opened);
        CHECK(texture.IsRunning());
    }

    TEST_FIXTURE(WebCamFixture, CaptureThread_DeliversWhileTheMainThreadUploads)
    {
        AddCamera("Cam");
        WebCamTexture texture;
        Listen(texture);
        texture.Play();
        const TestFrame frame(16, 8, 80);
        FakeWebCamDevice* device = source.lastOpened;
        device->Deliver(frame.buffer);
        texture.Update();
        DeliverFramesWhileUpdating(device, &frame, 300, texture);
        texture.Update();
        CHECK(uploads >= 2);
        CHECK(uploaded == frame.Flipped());
    }

    TEST(V4L2_FolderWithoutVideoDevices_ListsNone)
    {
        char folder[] = "/tmp/kavex-webcam-XXXXXX";
        CHECK(mkdtemp(folder) != nullptr);
        // Names that look like devices but are not character devices.
        for (const char* name : {"video0", "video", "videoX", "video-1"})
        {
            const std::string path = std::string(folder) + "/" + name;
            const int descriptor = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
            if (descriptor >= 0)
                close(descriptor);
        }
        WebCamCaptureV4L2 source(folder);
        std::vector<WebCamCaptureDeviceInfo> devices(2);
        source.GetDevices(devices);
        CHECK(devices.empty());
        CHECK(source.OpenDevice(0) == nullptr);
        CHECK(source.OpenDevice(-1) == nullptr);
        for (const char* name : {"video0", "video", "videoX", "video-1"})
            unlink((std::string(folder) + "/" + name).c_str());
        rmdir(folder);

        WebCamCaptureV4L2 missing("/nonexistent-kavex-folder");
        missing.GetDevices(devices);
        CHECK(devices.empty());
    }

    TEST(V4L2_Frames_AreWidenedToBGRAByTheirPitch)
    {
        // Two rows of two pixels, each row padded to 8 bytes.
        const uint8_t bgr[] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
        uint8_t bgra[16] = {};
        WebCamWidenBGR24ToBGRA(bgr, 8, 2, 2, bgra);
        const uint8_t expected[] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
        CHECK(memcmp(expected, bgra, sizeof(expected)) == 0);
    }

    TEST(V4L2_ThisMachine_ListsOnlyItsCaptureDevices)
    {
        glob_t found = {};
        const bool any = glob("/dev/video*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        WebCamCaptureV4L2 source;
        std::vector<WebCamCaptureDeviceInfo> devices;
        source.GetDevices(devices);
        if (!any)
        {
            CHECK(devices.empty());
            CHECK(source.OpenDevice(0) == nullptr);
        }
        for (const WebCamCaptureDeviceInfo& device : devices)
            CHECK_EQUAL(static_cast<int>(kWebCamPositionUnspecified), static_cast<int>(device.position));
    }
}

INTEGRATION_TEST_SUITE(WebCamScripting)
{
    TEST(DeviceRecord_MatchesTheManagedWebCamDeviceLayout)
    {
        CHECK(TestScripts::GetImage() != nullptr);
        ScriptingClassPtr klass = scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "WebCamDevice");
        CHECK(klass != nullptr);
        if (klass == nullptr)
            return;
        // Field offsets of a value type count the object header in front.
        const int header = static_cast<int>(sizeof(void*) * 2);
        ScriptingFieldPtr name = scripting_class_get_field_from_name(klass, "m_Name");
        ScriptingFieldPtr flags = scripting_class_get_field_from_name(klass, "m_Flags");
        CHECK(name != nullptr && flags != nullptr);
        if (name == nullptr || flags == nullptr)
            return;
        CHECK_EQUAL(static_cast<int>(offsetof(MonoWebCamDevice, m_Name)), scripting_field_get_offset(name) - header);
        CHECK_EQUAL(static_cast<int>(offsetof(MonoWebCamDevice, m_Flags)), scripting_field_get_offset(flags) - header);
        CHECK_EQUAL(static_cast<int>(sizeof(MonoWebCamDevice)), scripting_class_instance_size(klass) - header);

        const MonoWebCamDevice record = MakeMonoWebCamDevice({"Cam 1", kWebCamFrontFacing});
        CHECK_EQUAL("Cam 1", scripting_cpp_string_for(record.m_Name));
        CHECK_EQUAL(1, record.m_Flags);
    }
}

namespace
{
struct FrameDelivery
{
    FakeWebCamDevice* device;
    const TestFrame* frame;
    int count;
};

void* DeliverFrames(void* data)
{
    FrameDelivery& delivery = *static_cast<FrameDelivery*>(data);
    for (int i = 0; i < delivery.count; ++i)
        delivery.device->Deliver(delivery.frame->buffer);
    return nullptr;
}

// Frames from a thread of their own, the capture thread's part, while the
// caller keeps updating the texture they feed.
void DeliverFramesWhileUpdating(FakeWebCamDevice* device, const TestFrame* frame, int count, WebCamTexture& texture)
{
    FrameDelivery delivery = {device, frame, count};
    Thread thread;
    thread.SetName("cameraQueue");
    CHECK(thread.Run(&DeliverFrames, &delivery));
    while (thread.IsRunning())
        texture.Update();
    thread.WaitForExit(false);
}
} // namespace
