#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <vector>

#include "Runtime/GfxDevice/GfxAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/GfxDevice/threaded/ClientWorkerChainAllocator.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

namespace
{
// Remembers the markers that reached it, in order; written by the render
// thread, read by the test after Finish.
class MarkerDevice : public ThreadedClientTestDevice
{
public:
    std::vector<int> markers;
    void InsertCustomMarker(int eventId) override { markers.push_back(eventId); }
};

struct ChainClientFixture : ThreadedClientTestFixture<MarkerDevice>
{
    GfxDeviceClient* reserve = nullptr;

    ChainClientFixture()
    {
        Start(true);
        GfxDevice* made = CreateClientGfxDevice(kGfxRendererNull, static_cast<GfxCreateDeviceFlags>(
                                                                     kGfxCreateDeviceReserve | kGfxCreateDeviceThreaded));
        reserve = dynamic_cast<GfxDeviceClient*>(made);
    }
    ~ChainClientFixture()
    {
        if (reserve == nullptr)
            return;
        // The blocks are the allocator's, not the queue's.
        reserve->DetachJobChain();
        KAVEX_DELETE(reserve, kMemGfxDevice);
    }

    // Makes the render thread read the reserve client's queue here.
    void SwitchRingToReserveQueue()
    {
        ThreadedStreamBuffer& ring = *client->GetCommandQueue();
        WriteGfxCommand(ring, kGfxCmd_SwitchToAsyncStream);
        WriteGfxPointer(ring, reserve->GetCommandQueue());
        client->SubmitCommands();
    }
};

// A graphics job: markers 0 to count-1 through the reserve client, published
// now and then, then the end of its stream.
struct MarkerJob
{
    GfxDeviceClient* reserve;
    int count;
    static void* Run(void* self)
    {
        MarkerJob& job = *static_cast<MarkerJob*>(self);
        for (int i = 0; i < job.count; ++i)
        {
            job.reserve->InsertCustomMarker(i);
            if (i % 997 == 0)
                job.reserve->SubmitCommands();
        }
        ThreadedStreamBuffer& queue = *job.reserve->GetCommandQueue();
        WriteGfxCommand(queue, kGfxCmd_EndOfAsyncStream);
        WriteGfxPointer(queue, static_cast<GfxDevice*>(job.reserve));
        job.reserve->SubmitCommands();
        return nullptr;
    }
};
// Makes the pool's reserve clients without the device selection: each one
// a reserve client sharing the current client's worker.
int g_ReserveClientsMade;
GfxDevice* MakeReserveClient(GfxDeviceRenderer, uint32_t flags)
{
    ++g_ReserveClientsMade;
    const uint32_t reserveFlags = (flags & ~uint32_t(kGfxCreateDeviceDirect)) | kGfxCreateDeviceThreaded;
    return CreateClientGfxDevice(kGfxRendererNull, static_cast<GfxCreateDeviceFlags>(reserveFlags));
}

struct PoolFixture : ThreadedClientTestFixture<MarkerDevice>
{
    GfxClientDeviceCreator savedCreator;
    PoolFixture()
    {
        Start(true);
        g_ReserveClientsMade = 0;
        savedCreator = SetGfxClientDeviceCreator(MakeReserveClient);
    }
    ~PoolFixture()
    {
        GfxDeviceClient::ReleaseThreadedDevices(client);
        SetGfxClientDeviceCreator(savedCreator);
    }
};

struct ReleaseCall
{
    GfxDevice* device;
    static void* Run(void* self)
    {
        GfxDeviceClient::ReleaseClientDevice(static_cast<ReleaseCall*>(self)->device);
        return nullptr;
    }
};

// Releases `device` as the render thread does: off the main thread.
void ReleaseOffTheMainThread(GfxDevice* device)
{
    ReleaseCall call = {device};
    Thread thread;
    CHECK(thread.Run(ReleaseCall::Run, &call));
    thread.WaitForExit(false);
}
// A job's scratch: the first of its three markers, and whether its
// clean-up ran on the device the job recorded into.
struct MarkerScratch : GfxDeviceAsyncCommand::ArgScratch
{
    int firstMarker = 0;
    GfxDevice* ranOn = nullptr;
    bool cleanedUpOnItsDevice = false;
    void ThreadedCleanup() override { cleanedUpOnItsDevice = device == ranOn && device != nullptr; }
};

void ThreeMarkers(GfxDeviceAsyncCommand::ArgScratch* raw, const GfxDeviceAsyncCommand::Arg*)
{
    MarkerScratch* scratch = static_cast<MarkerScratch*>(raw);
    scratch->ranOn = scratch->device;
    for (int k = 0; k < 3; ++k)
        scratch->device->InsertCustomMarker(scratch->firstMarker + k);
}

// Graphics jobs on or off for one test.
struct GraphicsJobsSetting
{
    ShaderPassContext context;
    ShaderPassContext* saved = g_SharedPassContext;
    explicit GraphicsJobsSetting(bool on)
    {
        context.graphicsJobs = on;
        g_SharedPassContext = &context;
    }
    ~GraphicsJobsSetting() { g_SharedPassContext = saved; }
};
} // namespace

UNIT_TEST_SUITE(GfxDeviceClientChains)
{
    TEST_FIXTURE(ChainClientFixture, JobWritingSeveralChains_IsRunInOrderThenTheRingGoesOn)
    {
        CHECK(reserve != nullptr);
        if (reserve == nullptr)
            return;
        InitializeForJobChaining(reserve);
        const ThreadedChainedStreamBuffer& queue =
            *static_cast<const ThreadedChainedStreamBuffer*>(reserve->GetCommandQueue());
        CHECK_EQUAL(g_CWCA.GetChainSize(), queue.m_WriterBufferSize);
        CHECK(queue.m_ChainFunction == ChainingFunction);

        SwitchRingToReserveQueue();
        client->InsertCustomMarker(-1); // after the job's stream, from the ring

        // Three chain sizes of 8-byte markers: the render thread follows the
        // chain while the job writes, and waits where the job has not yet
        // published.
        MarkerJob job = {reserve, int(3 * g_CWCA.GetChainSize() / 8)};
        Thread thread;
        CHECK(thread.Run(MarkerJob::Run, &job));
        thread.WaitForExit(false);
        Finish();

        CHECK_EQUAL(size_t(job.count + 1), device->markers.size());
        bool inOrder = device->markers.size() == size_t(job.count + 1);
        for (int i = 0; inOrder && i < job.count; ++i)
            inOrder = device->markers[i] == i;
        CHECK(inOrder);
        if (!device->markers.empty())
            CHECK_EQUAL(-1, device->markers.back());
        // The render thread gave back every block it left.
        CHECK_EQUAL(1, g_CWCA.GetUnitsInUse());
    }

    TEST_FIXTURE(ChainClientFixture, InitializeForJobChaining_LeavesAQueueThatIsNotChainedAlone)
    {
        const ThreadedStreamBuffer& ring = *client->GetCommandQueue();
        const unsigned size = ring.GetCurrentSize();
        InitializeForJobChaining(client);
        CHECK_EQUAL(0u, ring.m_WriterReserve);
        CHECK_EQUAL(size, ring.GetCurrentSize());
    }
    TEST_FIXTURE(PoolFixture, ReserveClients_AreReusedLastReleasedFirst)
    {
        GfxDeviceClient* first = GfxDeviceClient::ReserveClientDevice();
        GfxDeviceClient* second = GfxDeviceClient::ReserveClientDevice();
        CHECK(first != nullptr && second != nullptr && first != second);
        if (first == nullptr || second == nullptr)
            return;
        CHECK_EQUAL(2, g_ReserveClientsMade);
        CHECK_EQUAL(2u, GfxDeviceClient::GetReservedClientCount());
        CHECK(first->GetCommandQueue()->GetMode() == ThreadedStreamBuffer::kModeChained);

        // On the main thread a release does nothing.
        GfxDeviceClient::ReleaseClientDevice(first);
        CHECK_EQUAL(2u, GfxDeviceClient::GetReservedClientCount());
        // Nor does the release of a device that is not reserved.
        ReleaseOffTheMainThread(client);
        CHECK_EQUAL(2u, GfxDeviceClient::GetReservedClientCount());

        InitializeForJobChaining(first);
        CHECK_EQUAL(1, g_CWCA.GetUnitsInUse());
        ReleaseOffTheMainThread(first);
        ReleaseOffTheMainThread(second);
        CHECK_EQUAL(0u, GfxDeviceClient::GetReservedClientCount());
        CHECK_EQUAL(2u, GfxDeviceClient::GetReleasedClientCount());
        // The chain went back with the client.
        CHECK_EQUAL(0, g_CWCA.GetUnitsInUse());
        CHECK(first->GetCommandQueue()->m_WriterBuffer == nullptr);

        CHECK(second == GfxDeviceClient::ReserveClientDevice());
        CHECK(first == GfxDeviceClient::ReserveClientDevice());
        CHECK_EQUAL(2, g_ReserveClientsMade);
        // A reused client starts a new chain.
        InitializeForJobChaining(first);
        CHECK(first->GetCommandQueue()->m_WriterBuffer != nullptr);
        CHECK_EQUAL(1, g_CWCA.GetUnitsInUse());

        GfxDeviceClient::ReleaseThreadedDevices(client);
        CHECK_EQUAL(0u, GfxDeviceClient::GetReservedClientCount());
        CHECK_EQUAL(0u, GfxDeviceClient::GetReleasedClientCount());
        CHECK_EQUAL(0, g_CWCA.GetUnitsInUse());
        CHECK_EQUAL(0, g_CWCA.GetChainBufferCount());
    }
    TEST_FIXTURE(PoolFixture, ExecuteAsync_WithGraphicsJobs_RunsEachJobOnAReserveClientInScratchOrder)
    {
        GraphicsJobsSetting jobs(true);
        CHECK(!client->ShouldJobsSyncAtEndOfFrame());
        MarkerScratch scratches[3];
        GfxDeviceAsyncCommand::ArgScratch* list[3];
        for (int i = 0; i < 3; ++i)
        {
            scratches[i].firstMarker = 10 * (i + 1);
            list[i] = &scratches[i];
        }
        GfxDeviceAsyncCommand::Arg* arg = KAVEX_NEW(GfxDeviceAsyncCommand::Arg, kMemTempAlloc)(kMemTempAlloc);
        client->ExecuteAsync(3, ThreeMarkers, list, arg, JobFence());
        client->InsertCustomMarker(-1);
        client->EndAsyncJobFrame(); // waits for the jobs
        Finish();

        const std::vector<int> expected = {10, 11, 12, 20, 21, 22, 30, 31, 32, -1};
        CHECK(expected == device->markers);
        for (const MarkerScratch& scratch : scratches)
        {
            CHECK(scratch.ranOn != nullptr && scratch.ranOn != client);
            CHECK(scratch.cleanedUpOnItsDevice);
            CHECK(scratch.device == nullptr);
        }
        // Each job's reference was dropped; the render thread released the
        // three clients.
        CHECK_EQUAL(1, arg->GetRefCount());
        CHECK_EQUAL(0u, GfxDeviceClient::GetReservedClientCount());
        CHECK_EQUAL(3u, GfxDeviceClient::GetReleasedClientCount());
        KAVEX_DELETE(arg, kMemTempAlloc);
    }

    TEST_FIXTURE(PoolFixture, ExecuteAsync_WithoutGraphicsJobs_RunsHereOnTheClient)
    {
        GraphicsJobsSetting jobs(false);
        CHECK(client->ShouldJobsSyncAtEndOfFrame());
        MarkerScratch scratch;
        scratch.firstMarker = 5;
        GfxDeviceAsyncCommand::ArgScratch* list[] = {&scratch};
        client->ExecuteAsync(1, ThreeMarkers, list, nullptr, JobFence());
        CHECK(scratch.ranOn == client);
        CHECK(scratch.cleanedUpOnItsDevice);
        Finish();
        CHECK(std::vector<int>({5, 6, 7}) == device->markers);
        CHECK_EQUAL(0, g_ReserveClientsMade);
    }
}
