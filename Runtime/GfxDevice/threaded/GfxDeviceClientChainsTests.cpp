#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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
}
