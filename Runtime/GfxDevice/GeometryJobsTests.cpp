#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobsTestFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const unsigned kGeometryJobWaitMs = 10000;

// A buffer job that fills its vertex and index ranges with its own byte,
// after an optional go signal.
struct FillJobData : GeometryJobData
{
    uint8_t value = 0;
    Semaphore* go = nullptr;
    volatile Kavex::atomic_word ran = 0;
    bool goArrived = true;
};

void FillJob(GeometryJobData* base)
{
    FillJobData* data = static_cast<FillJobData*>(base);
    if (data->go != nullptr)
        data->goArrived = data->go->WaitForSignal(kGeometryJobWaitMs);
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, data->value, data->vertexBytes);
    if (data->indexData != nullptr)
        std::memset(data->indexData, data->value, data->indexBytes);
    Kavex::AtomicIncrement(&data->ran);
}

struct GeometryJobsFixture
{
    GeometryJobsTestDevice device;

    GeometryJobsTestDevice::MappedBuffer* AddBuffer(size_t size)
    {
        storage.emplace_back(new GeometryJobsTestDevice::MappedBuffer(size));
        device.buffers.push_back(storage.back().get());
        return storage.back().get();
    }
    GeometryJobInstruction Instruction(UniqueSmallID fence, FillJobData& data,
                                       GeometryJobsTestDevice::MappedBuffer* vertices, uint32_t vertexOffset,
                                       uint32_t vertexSize, GeometryJobsTestDevice::MappedBuffer* indices = nullptr,
                                       uint32_t indexOffset = 0, uint32_t indexSize = 0)
    {
        GeometryJobInstruction instruction;
        instruction.fence = fence;
        instruction.data = &data;
        instruction.vertexBuffer = vertices != nullptr ? &vertices->buffer : nullptr;
        instruction.vertexOffset = vertexOffset;
        instruction.vertexSize = vertexSize;
        instruction.indexBuffer = indices != nullptr ? &indices->buffer : nullptr;
        instruction.indexOffset = indexOffset;
        instruction.indexSize = indexSize;
        return instruction;
    }

    std::vector<std::unique_ptr<GeometryJobsTestDevice::MappedBuffer>> storage;
};

// Dynamic-buffer jobs: each fills its vertex block with its index + 1 and
// writes its indices as 100 * (index + 1) + k; combine checks that every
// job ran before it.
struct RangesJobData : DynamicVBOGeometryJobData
{
    std::vector<DynamicVBOGeometryJobRange> storage;
    volatile Kavex::atomic_word ran = 0;
    volatile Kavex::atomic_word ranBeforeCombine = -1;
    Semaphore* go = nullptr;
    bool goArrived = true;

    explicit RangesJobData(std::initializer_list<DynamicVBOGeometryJobRange> list) : storage(list)
    {
        ranges = storage.data();
    }
};

void RangesJob(DynamicVBOGeometryJobData* base, unsigned index)
{
    RangesJobData* data = static_cast<RangesJobData*>(base);
    if (data->go != nullptr && index == 0)
        data->goArrived = data->go->WaitForSignal(kGeometryJobWaitMs);
    const DynamicVBOGeometryJobRange& range = data->ranges[index];
    if (range.vertexData != nullptr)
        std::memset(range.vertexData, static_cast<int>(index + 1), range.vertexCount * range.stride);
    if (range.indexData != nullptr)
        for (uint32_t k = 0; k < range.indexCount; ++k)
            static_cast<uint16_t*>(range.indexData)[k] = static_cast<uint16_t>(100 * (index + 1) + k);
    Kavex::AtomicIncrement(&data->ran);
}

void RangesCombine(DynamicVBOGeometryJobData* base)
{
    RangesJobData* data = static_cast<RangesJobData*>(base);
    Kavex::AtomicExchange(&data->ranBeforeCombine, Kavex::AtomicAdd(&data->ran, 0));
}

GfxBuffer* g_ClientBuffer = nullptr;
GfxBuffer* g_RealBuffer = nullptr;
GfxBuffer* ResolveClientBuffer(GfxBuffer* buffer)
{
    return buffer == g_ClientBuffer ? g_RealBuffer : buffer;
}

JobFence g_CallbackFence;
void RecordFence(const JobFence& fence)
{
    g_CallbackFence = fence;
}

DynamicVBOGeometryJobRange Range(uint32_t vertexCount, uint32_t indexCount, uint32_t stride)
{
    return DynamicVBOGeometryJobRange{nullptr, nullptr, vertexCount, indexCount, stride};
}
} // namespace

UNIT_TEST_SUITE(GeometryJobs)
{
    // The job writes through the mapped ranges; the put waits for it (the
    // job holds until the test lets it go), ends each write once with the
    // mapped size and the buffer then holds the job's bytes.
    TEST_FIXTURE(GeometryJobsFixture, PutGeometryJobFence_WaitsForTheJobThenEndsEachWriteOnce)
    {
        GeometryJobsTestDevice::MappedBuffer* vertices = AddBuffer(64);
        GeometryJobsTestDevice::MappedBuffer* indices = AddBuffer(32);
        Semaphore go;
        FillJobData data;
        data.value = 0x5A;
        data.go = &go;
        const UniqueSmallID id = device.CreateGeometryJobFence();
        const GeometryJobInstruction instruction = Instruction(id, data, vertices, 16, 24, indices, 4, 8);
        device.ScheduleGeometryJobsInternal(FillJob, &instruction, 1);
        CHECK(data.vertexData == vertices->memory.data() + 16);
        CHECK(data.indexData == indices->memory.data() + 4);
        CHECK_EQUAL(24u, data.vertexBytes);
        CHECK_EQUAL(8u, data.indexBytes);
        CHECK(device.endedWrites.empty());

        go.Signal();
        device.PutGeometryJobFence(id);
        CHECK(data.goArrived);
        CHECK_EQUAL(1, static_cast<int>(data.ran));
        CHECK_EQUAL(2u, device.endedWrites.size());
        if (device.endedWrites.size() == 2)
        {
            CHECK(device.endedWrites[0].buffer == &vertices->buffer);
            CHECK_EQUAL(24u, device.endedWrites[0].bytes);
            CHECK_EQUAL(0x5A, device.endedWrites[0].contents[16 + 23]);
            CHECK_EQUAL(0, device.endedWrites[0].contents[16 + 24]);
            CHECK(device.endedWrites[1].buffer == &indices->buffer);
            CHECK_EQUAL(8u, device.endedWrites[1].bytes);
            CHECK_EQUAL(0x5A, device.endedWrites[1].contents[4]);
        }

        // Put once: again, or with an identifier never made, nothing.
        device.PutGeometryJobFence(id);
        device.PutGeometryJobFence(UniqueSmallID(0x01000063u));
        device.PutGeometryJobFence(UniqueSmallID());
        CHECK_EQUAL(2u, device.endedWrites.size());
    }

    // A range that cannot be mapped reaches the job as null with its size,
    // and is not unmapped; the other range of the same job is.
    TEST_FIXTURE(GeometryJobsFixture, FailedMapping_GivesTheJobNullAndIsNotEnded)
    {
        GeometryJobsTestDevice::MappedBuffer* vertices = AddBuffer(16);
        GeometryJobsTestDevice::MappedBuffer* indices = AddBuffer(16);
        vertices->failMapping = true;
        FillJobData data;
        const UniqueSmallID id = device.CreateGeometryJobFence();
        const GeometryJobInstruction instruction = Instruction(id, data, vertices, 0, 16, indices, 0, 16);
        device.ScheduleGeometryJobsInternal(FillJob, &instruction, 1);
        CHECK(data.vertexData == nullptr);
        CHECK_EQUAL(16u, data.vertexBytes);
        device.PutGeometryJobFence(id);
        CHECK_EQUAL(1, static_cast<int>(data.ran));
        CHECK_EQUAL(1u, device.endedWrites.size());
        if (!device.endedWrites.empty())
            CHECK(device.endedWrites[0].buffer == &indices->buffer);
    }

    // Two jobs on one slot in a single call: the second waits for the
    // first, which must have been queued for that; no deadlock, both run.
    TEST_FIXTURE(GeometryJobsFixture, TwoJobsOnOneSlot_InOneCall_BothRun)
    {
        GeometryJobsTestDevice::MappedBuffer* vertices = AddBuffer(32);
        FillJobData first, second;
        first.value = 1;
        second.value = 2;
        const UniqueSmallID id = device.CreateGeometryJobFence();
        const GeometryJobInstruction instructions[] = {Instruction(id, first, vertices, 0, 16),
                                                       Instruction(id, second, vertices, 16, 16)};
        device.ScheduleGeometryJobsInternal(FillJob, instructions, 2);
        device.PutGeometryJobFence(id);
        CHECK_EQUAL(1, static_cast<int>(first.ran));
        CHECK_EQUAL(1, static_cast<int>(second.ran));
        CHECK_EQUAL(1, vertices->memory[0]);
        CHECK_EQUAL(2, vertices->memory[16]);
    }

    // A client device's instructions name its own buffers: those are
    // exchanged for the real buffers they wrap, which are mapped and later
    // unmapped; a direct device's buffers are used as they are.
    TEST_FIXTURE(GeometryJobsFixture, ClientBuffers_AreExchangedForTheRealBuffers)
    {
        GeometryJobsTestDevice::MappedBuffer* client = AddBuffer(16);
        GeometryJobsTestDevice::MappedBuffer* real = AddBuffer(16);
        g_ClientBuffer = &client->buffer;
        g_RealBuffer = &real->buffer;
        const GeometryJobTasks::ClientBufferResolver saved =
            GeometryJobTasks::SetClientBufferResolver(ResolveClientBuffer);
        FillJobData viaClient, direct;
        viaClient.value = 7;
        direct.value = 9;
        const GeometryJobInstruction first = Instruction(UniqueSmallID(0x01000001u), viaClient, client, 0, 8);
        const GeometryJobInstruction second = Instruction(UniqueSmallID(0x01000002u), direct, client, 8, 8);
        device.Tasks().ScheduleGeometryJobs(device, FillJob, &first, 1, true);
        device.Tasks().ScheduleGeometryJobs(device, FillJob, &second, 1, false);
        device.Tasks().EndGeometryJobFrame(device);
        GeometryJobTasks::SetClientBufferResolver(saved);
        CHECK(viaClient.vertexData == real->memory.data());
        CHECK(direct.vertexData == client->memory.data() + 8);
        CHECK_EQUAL(2u, device.endedWrites.size());
        if (device.endedWrites.size() == 2)
        {
            CHECK(device.endedWrites[0].buffer == &real->buffer);
            CHECK_EQUAL(7, device.endedWrites[0].contents[0]);
            CHECK(device.endedWrites[1].buffer == &client->buffer);
            CHECK_EQUAL(9, device.endedWrites[1].contents[8]);
        }
    }

    // The slot array holds at least 128 slots once used, and a slot index
    // beyond grows it to exactly that index + 1.
    TEST_FIXTURE(GeometryJobsFixture, SlotIndex300_GrowsTheSlotsTo301)
    {
        GeometryJobsTestDevice::MappedBuffer* vertices = AddBuffer(8);
        FillJobData data;
        const GeometryJobInstruction instruction = Instruction(UniqueSmallID(0x0100012Cu), data, vertices, 0, 8);
        device.Tasks().ScheduleGeometryJobs(device, FillJob, &instruction, 1, false);
        CHECK_EQUAL(301u, device.Tasks().GetFenceSlotCount());
        device.Tasks().PutGeometryJobFence(device, 300);
        CHECK_EQUAL(1u, device.endedWrites.size());
        // An index past the slots is nothing to put.
        device.Tasks().PutGeometryJobFence(device, 5000);
        CHECK_EQUAL(1u, device.endedWrites.size());
    }

    // The frame's end puts every slot in index order and retires every
    // identifier, so a later put of one of them does nothing.
    TEST_FIXTURE(GeometryJobsFixture, EndGeometryJobFrame_PutsAllSlotsInIndexOrderAndRetiresTheIdentifiers)
    {
        GeometryJobsTestDevice::MappedBuffer* a = AddBuffer(8);
        GeometryJobsTestDevice::MappedBuffer* b = AddBuffer(8);
        FillJobData dataA, dataB;
        const UniqueSmallID first = device.CreateGeometryJobFence();
        const UniqueSmallID second = device.CreateGeometryJobFence();
        // Scheduled in reverse, ended in slot order.
        const GeometryJobInstruction instructions[] = {Instruction(second, dataB, b, 0, 8),
                                                       Instruction(first, dataA, a, 0, 8)};
        device.ScheduleGeometryJobsInternal(FillJob, instructions, 2);
        device.EndGeometryJobFrame();
        CHECK_EQUAL(2u, device.endedWrites.size());
        if (device.endedWrites.size() == 2)
        {
            CHECK(device.endedWrites[0].buffer == &a->buffer);
            CHECK(device.endedWrites[1].buffer == &b->buffer);
        }
        CHECK_EQUAL(1, static_cast<int>(dataA.ran));
        CHECK_EQUAL(1, static_cast<int>(dataB.ran));

        // The slots of the retired identifiers are used again by new ones.
        FillJobData dataC;
        const UniqueSmallID reused = device.CreateGeometryJobFence();
        CHECK_EQUAL(first.GetIndex() == reused.GetIndex() || second.GetIndex() == reused.GetIndex(), true);
        const GeometryJobInstruction again = Instruction(reused, dataC, a, 0, 8);
        device.ScheduleGeometryJobsInternal(FillJob, &again, 1);
        device.PutGeometryJobFence(first);
        device.PutGeometryJobFence(second);
        CHECK_EQUAL(2u, device.endedWrites.size());
        device.PutGeometryJobFence(reused);
        CHECK_EQUAL(3u, device.endedWrites.size());
    }

    // Strides 12 and 8 share a chunk of stride 24; each block starts on a
    // multiple of its own stride; indices follow one another; the chunk is
    // released with its counts once, when the group is put.
    TEST_FIXTURE(GeometryJobsFixture, DynamicJobs_ShareOneChunkLaidOutByStride)
    {
        RangesJobData data{Range(3, 5, 12), Range(2, 7, 8)};
        DynamicVBOChunkHandle handle;
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, RangesCombine, RecordFence, &data, 2,
                                                      kPrimitiveTriangles, &handle);
        CHECK(!g_CallbackFence.IsEmpty());
        RecordingChunkSource& chunks = device.Chunks();
        CHECK_EQUAL(1u, chunks.requests.size());
        if (chunks.requests.size() == 1)
        {
            CHECK_EQUAL(24u, chunks.requests[0].stride);
            CHECK_EQUAL(3u, chunks.requests[0].vertexCount);
            CHECK_EQUAL(12u, chunks.requests[0].indexCount);
        }
        const uint8_t* base = static_cast<const uint8_t*>(handle.vertexData);
        CHECK(data.ranges[0].vertexData == base);
        CHECK(data.ranges[1].vertexData == base + 40);
        CHECK(data.ranges[0].indexData == handle.indexData);
        CHECK(data.ranges[1].indexData == static_cast<uint16_t*>(handle.indexData) + 5);

        device.PutDynamicVBOGeometryJobFence();
        CHECK_EQUAL(2, static_cast<int>(data.ran));
        CHECK_EQUAL(2, static_cast<int>(data.ranBeforeCombine));
        CHECK_EQUAL(1u, chunks.releases.size());
        if (chunks.releases.size() == 1)
        {
            CHECK_EQUAL(3u, chunks.releases[0].vertexCount);
            CHECK_EQUAL(12u, chunks.releases[0].indexCount);
            const std::vector<uint8_t>& bytes = chunks.releases[0].vertexBytes;
            CHECK_EQUAL(1, bytes[35]);
            CHECK_EQUAL(0xCD, bytes[36]); // the gap before the second block
            CHECK_EQUAL(2, bytes[40]);
            CHECK_EQUAL(2, bytes[55]);
        }
        const uint16_t* indices = chunks.ChunkIndices(handle.chunkId);
        CHECK_EQUAL(104, indices[4]);
        CHECK_EQUAL(200, indices[5]);
        CHECK_EQUAL(206, indices[11]);
        device.PutDynamicVBOGeometryJobFence();
        CHECK_EQUAL(1u, chunks.releases.size());
    }

    // A job with nothing to write asks for no chunk and runs with null
    // pointers; a refused chunk leaves every pointer null and nothing to
    // release. Without a chunk nothing waits for the jobs but the caller,
    // through the fence it is handed.
    TEST_FIXTURE(GeometryJobsFixture, DynamicJobs_WithoutAChunk_RunWithNullPointers)
    {
        RangesJobData empty{Range(0, 0, 12)};
        DynamicVBOChunkHandle handle;
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, nullptr, RecordFence, &empty, 1,
                                                      kPrimitiveTriangles, &handle);
        JobFence emptyFence = g_CallbackFence;
        device.Chunks().refuse = true;
        RangesJobData refused{Range(4, 6, 16)};
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, nullptr, RecordFence, &refused, 1, kPrimitiveLines,
                                                      &handle);
        JobFence refusedFence = g_CallbackFence;
        CHECK(!emptyFence.IsEmpty());
        CHECK(!refusedFence.IsEmpty());
        SyncFence(emptyFence);
        SyncFence(refusedFence);
        device.PutDynamicVBOGeometryJobFence();
        CHECK_EQUAL(1u, device.Chunks().requests.size());
        CHECK_EQUAL(1, static_cast<int>(empty.ran));
        CHECK_EQUAL(1, static_cast<int>(refused.ran));
        CHECK(refused.ranges[0].vertexData == nullptr);
        CHECK(refused.ranges[0].indexData == nullptr);
        CHECK(handle.chunkId == DynamicVBOChunkHandle::kInvalidChunkId);
        CHECK(device.Chunks().releases.empty());
    }

    // The next group finishes the previous first: its chunk is released
    // before the new one is asked for; the frame's end finishes the last.
    TEST_FIXTURE(GeometryJobsFixture, DynamicJobs_NextGroupReleasesThePreviousChunkFirst)
    {
        RangesJobData first{Range(2, 0, 4)}, second{Range(3, 0, 4)};
        DynamicVBOChunkHandle handle;
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, nullptr, nullptr, &first, 1, kPrimitiveTriangles,
                                                      &handle);
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, nullptr, nullptr, &second, 1, kPrimitiveTriangles,
                                                      &handle);
        CHECK_EQUAL(1u, device.Chunks().releases.size());
        CHECK_EQUAL(2u, device.Chunks().requests.size());
        if (!device.Chunks().releases.empty())
            CHECK_EQUAL(2u, device.Chunks().releases[0].vertexCount);
        // The frame's end finishes the last group, before the buffer swaps.
        device.EndGeometryJobFrame();
        CHECK_EQUAL(2u, device.Chunks().releases.size());
        CHECK_EQUAL(1, static_cast<int>(second.ran));
    }

    // On a pure-threaded device the finishing job releases the chunk on a
    // worker once the writers are done; the put waits for it and completes
    // the group exactly once.
    TEST_FIXTURE(GeometryJobsFixture, DynamicJobs_PureThreaded_AJobReleasesTheChunkOnceAfterTheWriters)
    {
        device.pureThreaded = true;
        Semaphore go;
        RangesJobData data{Range(4, 2, 8), Range(4, 2, 8)};
        data.go = &go;
        DynamicVBOChunkHandle handle;
        device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, RangesCombine, nullptr, &data, 2,
                                                      kPrimitiveTriangles, &handle);
        const GeometryJobTasks::DynamicVBOGeometryJobTask& task = device.Tasks().GetDynamicVBOTask();
        CHECK_EQUAL(1u, task.scheduled);
        go.Signal();
        device.PutDynamicVBOGeometryJobFence();
        CHECK(data.goArrived);
        CHECK_EQUAL(task.scheduled, task.completed);
        CHECK(task.handle.chunkId == DynamicVBOChunkHandle::kInvalidChunkId);
        CHECK_EQUAL(1u, device.Chunks().releases.size());
        if (!device.Chunks().releases.empty())
        {
            // Two blocks of 4 vertices of 8 bytes: 8 units of the stride.
            CHECK_EQUAL(8u, device.Chunks().releases[0].vertexCount);
            CHECK_EQUAL(1, device.Chunks().releases[0].vertexBytes[31]);
            CHECK_EQUAL(2, device.Chunks().releases[0].vertexBytes[63]);
        }
        device.PutDynamicVBOGeometryJobFence();
        CHECK_EQUAL(1u, device.Chunks().releases.size());
    }

    // A chunk is neither handed out nor drawn while dynamic-buffer jobs of
    // the real device may still write into the buffer: both wait for them.
    TEST_FIXTURE(GeometryJobsFixture, DynamicVBO_GetChunkAndDrawChunk_WaitForTheRealDevicesJobs)
    {
        struct NoRoomVBO : DynamicVBO
        {
            void* AllocateVB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
            void* AllocateIB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
            void DrawChunkInternal(const DynamicVBOChunkHandle&, ShaderChannelMask, ShaderChannelMask,
                                   VertexDeclaration*, DrawBuffersRange*, int, uint32_t) override
            {
            }
            void ReleaseChunkInternal(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
        };
        struct LateGo
        {
            Semaphore* go;
            static void* Entry(void* self)
            {
                Thread::Sleep(0.02);
                static_cast<LateGo*>(self)->go->Signal();
                return nullptr;
            }
        };
        // Without a main device the real one answers only for itself.
        GfxDevice* savedMain = SetGfxDevice(nullptr);
        GfxDevice* savedReal = GetUncheckedRealGfxDevice();
        SetRealGfxDeviceNoAssert(&device);
        NoRoomVBO vbo;
        for (int drawing = 0; drawing < 2; ++drawing)
        {
            Semaphore go;
            RangesJobData data{Range(4, 0, 8)};
            data.go = &go;
            DynamicVBOChunkHandle jobHandle;
            device.ScheduleDynamicVBOGeometryJobsInternal(RangesJob, nullptr, nullptr, &data, 1,
                                                          kPrimitiveTriangles, &jobHandle);
            LateGo late = {&go};
            Thread goThread;
            goThread.SetName("GfxTestGo");
            CHECK(goThread.Run(LateGo::Entry, &late));
            DynamicVBOChunkHandle handle;
            if (drawing != 0)
                vbo.DrawChunk(handle, 0, 0, nullptr);
            else
                vbo.GetChunk(8, 4, 0, kPrimitiveTriangles, &handle);
            CHECK_EQUAL(1, static_cast<int>(data.ran));
            CHECK(data.goArrived);
            goThread.WaitForExit(false);
        }
        SetRealGfxDeviceNoAssert(savedReal);
        SetGfxDevice(savedMain);
    }

    // The sizes of graphics jobs: at least 128 nodes a job; one job while
    // graphics jobs are off, a job per worker while they are on.
    TEST(GraphicsJobCounts_FollowTheGraphicsJobsSetting)
    {
        GeometryJobsTestDevice device;
        CHECK_EQUAL(128u, device.GetMinimumNodesPerGraphicsJob());
        const bool hadContext = g_SharedPassContext != nullptr;
        const bool saved = hadContext && g_SharedPassContext->graphicsJobs;
        ShaderPassContextInitialize(false);
        CHECK_EQUAL(1u, device.GetNumGraphicsJobs(100000));
        ShaderPassContextInitialize(true);
        const int workers = JobSystem::GetJobQueueThreadCount();
        CHECK_EQUAL(workers > 0 ? static_cast<unsigned>(workers) : 1u, device.GetNumGraphicsJobs(1));
        ShaderPassContextInitialize(saved);
    }

    // The late frame step ends the asynchronous job frame and swaps the
    // dynamic buffer of the calling thread's device, unless that device
    // syncs its jobs at the end of the frame itself (the base device does).
    TEST(EndGraphicsJobsLate_RunsOnlyForDevicesThatDoNotSyncThemselves)
    {
        GfxDevice* saved = GetThreadedGfxDevice();
        GeometryJobsTestDevice device;
        SetThreadedGfxDevice(&device);
        GfxDevice::EndGraphicsJobsLate();
        CHECK(device.swaps.empty());
        CHECK(device.events.empty());
        device.syncAtEndOfFrame = false;
        GfxDevice::EndGraphicsJobsLate();
        CHECK_EQUAL(1u, device.swaps.size());
        const std::vector<std::string> waited = {"begin", "end"};
        CHECK(device.events == waited);
        SetThreadedGfxDevice(saved);

        GfxDevice base(kGfxRendererNull);
        CHECK(base.ShouldJobsSyncAtEndOfFrame());
    }
}
