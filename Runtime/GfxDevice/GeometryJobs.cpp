#include "Runtime/GfxDevice/GeometryJobs.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
ProfilerInformation gScheduleGeometryJobs("ScheduleGeometryJobs", kProfilerRender);
ProfilerInformation gPutGeometryJobFence("PutGeometryJobFence", kProfilerRender);
ProfilerInformation gPutAllGeometryJobFence("PutAllGeometryJobFence", kProfilerRender);

GeometryJobTasks::ClientBufferResolver s_ClientBufferResolver = nullptr;

// A profiler sample over a scope.
class MarkerScope
{
public:
    explicit MarkerScope(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&m_Marker, 0); }
    ~MarkerScope() { profiler_end(&m_Marker); }
    MarkerScope(const MarkerScope&) = delete;
    MarkerScope& operator=(const MarkerScope&) = delete;

private:
    ProfilerInformation& m_Marker;
};

uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b)
{
    while (b != 0)
    {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

uint32_t RoundUpToMultiple(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

GfxBuffer* ResolveBuffer(GfxBuffer* buffer, bool clientBuffers)
{
    if (buffer != nullptr && clientBuffers && s_ClientBufferResolver != nullptr)
        return s_ClientBufferResolver(buffer);
    return buffer;
}

// Maps a job's range of one buffer and notes it in the fence slot, so the
// slot's put ends the write; a buffer that could not be mapped is not
// noted. Null when there is no buffer or it could not be mapped.
void* MapJobRange(GfxDevice& device, GfxBuffer* requested, uint32_t offset, uint32_t size, bool clientBuffers,
                  GfxBuffer*& slotBuffer, uint32_t& slotBytes)
{
    if (requested == nullptr)
        return nullptr;
    GfxBuffer* buffer = ResolveBuffer(requested, clientBuffers);
    void* mapped = device.BeginBufferWrite(buffer, offset, size);
    if (mapped != nullptr)
    {
        slotBuffer = buffer;
        slotBytes = size;
    }
    return mapped;
}

// The job system calls plain void* functions; these records carry the
// typed job function to its data (calling through a cast function pointer
// would be undefined). Each record is freed by the job that uses it last.
struct BufferJobCall
{
    GeometryJobFunc job;
    GeometryJobData* data;

    static void Run(void* raw)
    {
        BufferJobCall* call = static_cast<BufferJobCall*>(raw);
        const GeometryJobFunc job = call->job;
        GeometryJobData* data = call->data;
        KAVEX_FREE(kMemTempJobAlloc, call);
        job(data);
    }
};

struct DynamicJobsCall
{
    DynamicVBOGeometryJobFunc job;
    DynamicVBOGeometryJobCombineFunc combine;
    DynamicVBOGeometryJobData* data;

    static void Run(void* raw, unsigned index)
    {
        const DynamicJobsCall* call = static_cast<const DynamicJobsCall*>(raw);
        call->job(call->data, index);
    }
    // After every index has run.
    static void Combine(void* raw)
    {
        DynamicJobsCall* call = static_cast<DynamicJobsCall*>(raw);
        if (call->combine != nullptr)
            call->combine(call->data);
        KAVEX_FREE(kMemTempJobAlloc, call);
    }
};

void FinalizeDynamicVBOTasksJob(void* data)
{
    GeometryJobTasks::FinalizeDynamicVBOTasks(static_cast<GeometryJobTasks::DynamicVBOGeometryJobTask*>(data));
}
} // namespace

GeometryJobTasks::GeometryJobTasks(const MemLabelId& label) : m_Slots(label) {}

GeometryJobTasks::~GeometryJobTasks()
{
    // No job may outlive the records it writes through.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        SyncFence(m_Slots[i].fence);
    SyncFence(m_DynamicVBOTask.fence);
}

GeometryJobTasks::ClientBufferResolver GeometryJobTasks::SetClientBufferResolver(ClientBufferResolver resolver)
{
    const ClientBufferResolver previous = s_ClientBufferResolver;
    s_ClientBufferResolver = resolver;
    return previous;
}

void GeometryJobTasks::DynamicVBOGeometryJobTask::Reset()
{
    handle = DynamicVBOChunkHandle();
    vertexCount = 0;
    indexCount = 0;
    tag = 0;
}

void GeometryJobTasks::GrowSlotsFor(uint32_t slotIndex)
{
    if (slotIndex < m_Slots.size())
        return;
    const FenceSlot empty = {nullptr, nullptr, 0, 0, JobFence()};
    m_Slots.resize_initialized(slotIndex + 1, empty, kResizeDoubling);
}

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc job,
                                            const GeometryJobInstruction* instructions, unsigned count,
                                            bool clientBuffers)
{
    MarkerScope marker(gScheduleGeometryJobs);
    AssertMsg(job != nullptr || count == 0, "geometry jobs need a function");
    JobBatchDispatcher dispatcher(kNormalJobPriority, kJobsPerKick);
    m_Slots.reserve(kMinimumFenceSlots);
    for (unsigned k = 0; k < count; ++k)
    {
        const GeometryJobInstruction& instruction = instructions[k];
        const uint32_t slotIndex = instruction.fence.GetIndex();
        GrowSlotsFor(slotIndex);
        FenceSlot& slot = m_Slots[slotIndex];
        GeometryJobData* data = instruction.data;
        AssertMsg(data != nullptr, "a geometry job needs its data");

        data->vertexData = MapJobRange(device, instruction.vertexBuffer, instruction.vertexOffset,
                                       instruction.vertexSize, clientBuffers, slot.vertexBuffer, slot.vertexBytes);
        data->vertexBytes = instruction.vertexBuffer != nullptr ? instruction.vertexSize : 0;
        data->indexData = MapJobRange(device, instruction.indexBuffer, instruction.indexOffset, instruction.indexSize,
                                      clientBuffers, slot.indexBuffer, slot.indexBytes);
        data->indexBytes = instruction.indexBuffer != nullptr ? instruction.indexSize : 0;

        // Scheduling waits for a job still pending on the slot: when that
        // job sits in this dispatcher it must be queued first, or the wait
        // would never end.
        if (!slot.fence.IsEmpty())
            dispatcher.KickJobs();
        BufferJobCall* call =
            static_cast<BufferJobCall*>(KAVEX_MALLOC(kMemTempJobAlloc, sizeof(BufferJobCall)));
        call->job = job;
        call->data = data;
        dispatcher.ScheduleJobDependsInternal(slot.fence, BufferJobCall::Run, call, JobFence());
    }
    dispatcher.KickJobs();
}

void GeometryJobTasks::PutGeometryJobFence(GfxDevice& device, unsigned slotIndex)
{
    if (slotIndex >= m_Slots.size())
        return;
    FenceSlot& slot = m_Slots[slotIndex];
    if (slot.vertexBuffer == nullptr && slot.indexBuffer == nullptr)
        return;
    MarkerScope marker(gPutGeometryJobFence);
    SyncFence(slot.fence);
    if (slot.vertexBuffer != nullptr)
        device.EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
    if (slot.indexBuffer != nullptr)
        device.EndBufferWrite(slot.indexBuffer, slot.indexBytes);
    slot.vertexBuffer = nullptr;
    slot.indexBuffer = nullptr;
}

void GeometryJobTasks::EndGeometryJobFrame(GfxDevice& device)
{
    MarkerScope marker(gPutAllGeometryJobFence);
    for (size_t i = 0; i < m_Slots.size(); ++i)
        PutGeometryJobFence(device, static_cast<unsigned>(i));
}

void GeometryJobTasks::ScheduleDynamicVBOGeometryJobs(GfxDevice& device, DynamicVBO* chunks,
                                                      DynamicVBOGeometryJobFunc job,
                                                      DynamicVBOGeometryJobCombineFunc combine,
                                                      DynamicVBOGeometryJobFenceFunc fenceCallback,
                                                      DynamicVBOGeometryJobData* data, unsigned count,
                                                      GfxPrimitiveType primitive, DynamicVBOChunkHandle* handle)
{
    MarkerScope marker(gScheduleGeometryJobs);
    PutDynamicVBOGeometryJobFence(device, chunks);
    AssertMsg(handle != nullptr, "dynamic-buffer geometry jobs need a handle");
    DynamicVBOGeometryJobRange* ranges = data != nullptr ? data->ranges : nullptr;
    AssertMsg(ranges != nullptr || count == 0, "dynamic-buffer geometry jobs need their ranges");

    // The chunk's stride is the least common multiple of the jobs' strides,
    // so that each job's block can start on a multiple of its own stride.
    uint32_t chunkStride = 1;
    for (unsigned i = 0; i < count; ++i)
    {
        const uint32_t stride = ranges[i].stride;
        if (stride != 0 && ranges[i].vertexCount != 0)
            chunkStride = chunkStride / GreatestCommonDivisor(chunkStride, stride) * stride;
    }
    uint32_t vertexBytes = 0;
    uint32_t indexCount = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        if (ranges[i].vertexCount != 0)
            vertexBytes = RoundUpToMultiple(vertexBytes, ranges[i].stride) + ranges[i].vertexCount * ranges[i].stride;
        indexCount += ranges[i].indexCount;
    }
    const uint32_t chunkVertexCount = (vertexBytes + chunkStride - 1) / chunkStride;

    *handle = DynamicVBOChunkHandle();
    bool haveChunk = false;
    if ((chunkVertexCount != 0 || indexCount != 0) && chunks != nullptr)
        haveChunk = chunks->GetChunk(chunkStride, chunkVertexCount, indexCount, primitive, handle);
    uint8_t* vertexBase = haveChunk ? static_cast<uint8_t*>(handle->vertexData) : nullptr;
    uint16_t* indexBase = haveChunk ? static_cast<uint16_t*>(handle->indexData) : nullptr;

    uint32_t vertexOffset = 0;
    uint32_t indicesBefore = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobRange& range = ranges[i];
        range.vertexData = nullptr;
        range.indexData = nullptr;
        if (range.vertexCount != 0)
        {
            vertexOffset = RoundUpToMultiple(vertexOffset, range.stride);
            if (vertexBase != nullptr)
                range.vertexData = vertexBase + vertexOffset;
            vertexOffset += range.vertexCount * range.stride;
        }
        if (range.indexCount != 0 && indexBase != nullptr)
            range.indexData = indexBase + indicesBefore;
        indicesBefore += range.indexCount;
    }

    JobFence jobsFence;
    if (count != 0)
    {
        DynamicJobsCall* call =
            static_cast<DynamicJobsCall*>(KAVEX_MALLOC(kMemTempJobAlloc, sizeof(DynamicJobsCall)));
        call->job = job;
        call->combine = combine;
        call->data = data;
        ScheduleJobForEachInternal(jobsFence, DynamicJobsCall::Run, call, static_cast<int>(count),
                                   DynamicJobsCall::Combine);
    }

    if (haveChunk)
    {
        DynamicVBOGeometryJobTask& task = m_DynamicVBOTask;
        if (device.IsPureThreaded())
        {
            Mutex::AutoLock lock(m_Mutex);
            ++task.scheduled;
            task.handle = *handle;
            task.vertexCount = chunkVertexCount;
            task.indexCount = indexCount;
            task.tag = task.scheduled;
            task.releaseTo = chunks;
            ClearFenceWithoutSync(task.fence);
            ScheduleJobDependsInternal(task.fence, FinalizeDynamicVBOTasksJob, &task, jobsFence);
        }
        else
        {
            ++task.scheduled;
            task.handle = *handle;
            task.vertexCount = chunkVertexCount;
            task.indexCount = indexCount;
            task.tag = task.scheduled;
            task.releaseTo = chunks;
            task.fence = jobsFence;
        }
    }
    if (fenceCallback != nullptr)
        fenceCallback(jobsFence);
    ClearFenceWithoutSync(jobsFence);
}

void GeometryJobTasks::FinalizeDynamicVBOTasks(DynamicVBOGeometryJobTask* task)
{
    // The owner changes the task only under the mutex while this job may
    // run, and never the fields read here before it has waited for it.
    if (task->releaseTo != nullptr && task->releaseTo->IsHandleValid(task->handle))
        task->releaseTo->ReleaseChunk(task->handle, task->vertexCount, task->indexCount);
}

void GeometryJobTasks::PutDynamicVBOGeometryJobFence(GfxDevice& device, DynamicVBO* chunks)
{
    DynamicVBOGeometryJobTask& task = m_DynamicVBOTask;
    MarkerScope marker(gPutGeometryJobFence);
    if (device.IsPureThreaded())
    {
        JobFence fence;
        uint32_t tag = 0;
        {
            Mutex::AutoLock lock(m_Mutex);
            if (task.scheduled == task.completed)
                return;
            fence = task.fence;
            tag = task.tag;
        }
        // The copy of the fence is waited for outside the lock: the
        // finishing job does not take it, but a second putter must not be
        // held up behind the wait.
        SyncFence(fence);
        Mutex::AutoLock lock(m_Mutex);
        if (task.scheduled != task.completed && task.scheduled == tag)
        {
            ++task.completed;
            ClearFenceWithoutSync(task.fence);
            task.Reset();
        }
        return;
    }
    if (task.scheduled == task.completed)
        return;
    SyncFence(task.fence);
    DynamicVBO* releaseTo = task.releaseTo != nullptr ? task.releaseTo : chunks;
    if (releaseTo != nullptr && releaseTo->IsHandleValid(task.handle))
        releaseTo->ReleaseChunk(task.handle, task.vertexCount, task.indexCount);
    ClearFenceWithoutSync(task.fence);
    task.Reset();
    ++task.completed;
}

// ---------------------------------------------------------------------------
// The device's side

void GfxDevice::ScheduleGeometryJobsInternal(GeometryJobFunc job, const GeometryJobInstruction* instructions,
                                             unsigned count)
{
    m_GeometryJobs.ScheduleGeometryJobs(*this, job, instructions, count, false);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobsInternal(DynamicVBOGeometryJobFunc job,
                                                       DynamicVBOGeometryJobCombineFunc combine,
                                                       DynamicVBOGeometryJobFenceFunc fenceCallback,
                                                       DynamicVBOGeometryJobData* data, unsigned count,
                                                       GfxPrimitiveType primitive, DynamicVBOChunkHandle* handle)
{
    m_GeometryJobs.ScheduleDynamicVBOGeometryJobs(*this, GetDynamicVBO(), job, combine, fenceCallback, data, count,
                                                  primitive, handle);
}

void GfxDevice::PutGeometryJobFence(UniqueSmallID id)
{
    if (id.value == 0 || id.GetIndex() >= m_GeometryJobIDs.GetEntryCount() || !m_GeometryJobIDs.Exists(id))
        return;
    m_GeometryJobIDs.DestroyID(id);
    m_GeometryJobs.PutGeometryJobFence(*this, id.GetIndex());
}

void GfxDevice::EndGeometryJobFrame()
{
    m_GeometryJobs.EndGeometryJobFrame(*this);
    m_GeometryJobIDs.DestroyAllIndices();
    // The frame's last dynamic-buffer group too: the buffer's swap that
    // follows reuses the chunk memory those jobs may still be writing. A
    // group in flight knows its buffer, so none is made here.
    m_GeometryJobs.PutDynamicVBOGeometryJobFence(*this, nullptr);
}

unsigned GfxDevice::GetNumGraphicsJobs(unsigned long nodeCount)
{
    (void)nodeCount;
    if (g_SharedPassContext != nullptr && g_SharedPassContext->graphicsJobs)
    {
        const int workers = JobSystem::GetJobQueueThreadCount();
        return workers > 0 ? static_cast<unsigned>(workers) : 1u;
    }
    return 1;
}

void GfxDevice::EndGraphicsJobsLate()
{
    GfxDevice* device = GetThreadedGfxDevice();
    if (device == nullptr || device->ShouldJobsSyncAtEndOfFrame())
        return;
    device->EndAsyncJobFrame();
    device->SwapDynamicVBOBuffers(DynamicVBO::NextFrame());
}


void GfxDevice::PutDynamicVBOGeometryJobFence()
{
    m_GeometryJobs.PutDynamicVBOGeometryJobFence(*this, nullptr);
}
