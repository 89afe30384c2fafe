#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GfxBuffer;
class GfxDevice;

// Geometry jobs: worker jobs that write per-frame geometry straight into
// mapped device memory. Two services:
//
// - Buffer jobs write into ranges of ordinary vertex and index buffers.
//   Each job belongs to a fence slot (the low 24 bits of its fence
//   identifier); scheduling maps the ranges and records the buffers in the
//   slot, putting the slot waits for its job and ends the writes (unmaps)
//   just before the renderer draws from them.
// - Dynamic-buffer jobs write into one shared chunk of the device's
//   per-frame dynamic buffer, laid out one job after another; the chunk is
//   released (committed) once all of them are done. At most one such chunk
//   is in flight per device: scheduling a new group finishes the previous.
//
// Thread contract: scheduling and putting run on the thread that owns the
// device; jobs run on workers and touch only their own data and the mapped
// memory. On a pure-threaded device the finishing job releases the chunk on
// a worker while the owner may be putting the fence: the task mutex guards
// the dynamic-buffer task there, and the scheduled/completed counters with
// the tag make the completion count exactly once.

// The first four fields of every buffer job's record; the device fills them
// before the job runs (null pointers when mapping failed or there is no
// buffer). The caller's own data follows in its derived record.
struct GeometryJobData
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

// One buffer job, as the caller hands it to ScheduleGeometryJobsInternal.
struct GeometryJobInstruction
{
    UniqueSmallID fence; // low 24 bits: the fence slot
    GeometryJobData* data = nullptr;
    GfxBuffer* vertexBuffer = nullptr; // null: the job writes no vertices
    uint32_t vertexOffset = 0;         // bytes
    uint32_t vertexSize = 0;           // bytes
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
};

typedef void (*GeometryJobFunc)(GeometryJobData* data);

// One dynamic-buffer job's place in the shared chunk: the device fills the
// two pointers (null when the job has no vertices or indices, or no chunk
// could be had); the caller gives the counts and the vertex stride.
struct DynamicVBOGeometryJobRange
{
    void* vertexData;
    void* indexData; // 16-bit indices
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t stride; // bytes per vertex
};

// The record every dynamic-buffer job function receives: the array of the
// jobs' ranges, one per job index; the caller's own data follows in its
// derived record.
struct DynamicVBOGeometryJobData
{
    DynamicVBOGeometryJobRange* ranges = nullptr;
};

typedef void (*DynamicVBOGeometryJobFunc)(DynamicVBOGeometryJobData* data, unsigned index);
typedef void (*DynamicVBOGeometryJobCombineFunc)(DynamicVBOGeometryJobData* data);
typedef void (*DynamicVBOGeometryJobFenceFunc)(const JobFence& fence);

class GeometryJobTasks
{
public:
    // The slot array is made at least this large on the first schedule.
    static const unsigned kMinimumFenceSlots = 128;
    // The dispatcher of a buffer-job group kicks after this many jobs.
    static const int kJobsPerKick = 64;
    static const uint32_t kFenceSlotIndexMask = 0x00FFFFFFu;

    explicit GeometryJobTasks(const MemLabelId& label);
    // Waits for every job still running; ends no writes (the device puts
    // its slots while it can still unmap).
    ~GeometryJobTasks();
    GeometryJobTasks(const GeometryJobTasks&) = delete;
    GeometryJobTasks& operator=(const GeometryJobTasks&) = delete;

    // Maps each instruction's ranges, records the buffers in its slot and
    // schedules job(data) for it; the job's fence replaces the slot's.
    // clientBuffers: the instructions name a client device's buffers, which
    // are exchanged for the real buffers they wrap (SetClientBufferResolver).
    void ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc job, const GeometryJobInstruction* instructions,
                              unsigned count, bool clientBuffers);
    // Waits for the slot's job and ends the writes into its buffers; a slot
    // without buffers (already put, or never used) is left alone.
    void PutGeometryJobFence(GfxDevice& device, unsigned slotIndex);
    // Puts every slot, in index order.
    void EndGeometryJobFrame(GfxDevice& device);

    // Finishes the previous dynamic-buffer group, lays the jobs out in one
    // chunk of `chunks` (none when it is null: the jobs get null pointers),
    // schedules job(data, i) for every i below count then combine(data),
    // and records the chunk for release. fenceCallback (when given)
    // receives the jobs' fence. `handle` receives the chunk.
    void ScheduleDynamicVBOGeometryJobs(GfxDevice& device, DynamicVBO* chunks, DynamicVBOGeometryJobFunc job,
                                        DynamicVBOGeometryJobCombineFunc combine,
                                        DynamicVBOGeometryJobFenceFunc fenceCallback, DynamicVBOGeometryJobData* data,
                                        unsigned count, GfxPrimitiveType primitive, DynamicVBOChunkHandle* handle);
    // Waits for the dynamic-buffer group in flight, if any, and releases its
    // chunk to the buffer it came from (on a pure-threaded device the
    // finishing job released it). `chunks` serves a group that names none.
    void PutDynamicVBOGeometryJobFence(GfxDevice& device, DynamicVBO* chunks);

    // The dynamic-buffer group in flight.
    struct DynamicVBOGeometryJobTask
    {
        DynamicVBOChunkHandle handle;
        uint32_t vertexCount = 0; // in units of the chunk stride
        uint32_t indexCount = 0;
        JobFence fence;
        uint32_t tag = 0; // the scheduled count of the chunk in flight
        uint32_t scheduled = 0;
        uint32_t completed = 0;
        // Where the finishing job of a pure-threaded device releases.
        DynamicVBO* releaseTo = nullptr;

        // Forgets the chunk: default handle, counts and tag 0.
        void Reset();
    };
    // The job that releases a pure-threaded device's chunk once the jobs
    // that write it are done.
    static void FinalizeDynamicVBOTasks(DynamicVBOGeometryJobTask* task);

    // Turns a client device's buffer into the real buffer it wraps; the
    // client device installs it. Null (the default) leaves buffers as they
    // are. Returns the resolver it replaced.
    typedef GfxBuffer* (*ClientBufferResolver)(GfxBuffer* clientBuffer);
    static ClientBufferResolver SetClientBufferResolver(ClientBufferResolver resolver);

    // Inspection, for the device's owner thread.
    size_t GetFenceSlotCount() const { return m_Slots.size(); }
    const DynamicVBOGeometryJobTask& GetDynamicVBOTask() const { return m_DynamicVBOTask; }

private:
    struct FenceSlot
    {
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        uint32_t vertexBytes;
        uint32_t indexBytes;
        JobFence fence;
    };

    void GrowSlotsFor(uint32_t slotIndex);

    dynamic_array<FenceSlot> m_Slots;
    Mutex m_Mutex;
    DynamicVBOGeometryJobTask m_DynamicVBOTask;
};
