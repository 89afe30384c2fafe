#pragma once

#include <cstdint>

#include "Runtime/Containers/GrowingRingbuffer.h"
#include "Runtime/PreloadManager/AsyncUploadManager.h"

class Object;
namespace Kavex
{
class Type;
}

// The hand-over of objects read on the loading thread to their integration
// on the main thread, a few per frame within the preload manager's budget.
//
// Two single-producer single-consumer queues without size limit, under
// kMemSerialization: the plain queue of instance IDs (4-byte records, first
// block 4096 bytes) and the upload queue of textures whose pixel upload is
// still pending ({fence, instance ID}, 12-byte records, first block 16384
// bytes). Records never straddle the end of a block; both sides skip the
// padding. The upload queue is integrated first and strictly in order: a
// texture whose fence has not passed holds back everything behind it,
// the plain queue included.
//
// Producer: the loading thread (the progress callback and the persistent
// manager's extraction). Consumer: the main thread (IntegrateTimeSliced).
// The persistent manager's integration lock is only tried, so the main
// thread never waits for the loading thread here.
class TimeSliceAwakeFromLoadQueue
{
public:
    struct AsyncInstance
    {
        AsyncFence fence;
        int32_t instanceID;
    };

    enum
    {
        kPlainQueueFirstBlockSize = 4096,
        kUploadQueueFirstBlockSize = 12288 // rounded up to 16384
    };

    // The types the queue treats as time-sliceable, resolved once by
    // persistent type ID; null for a class this build does not have.
    struct Kinds
    {
        const Kavex::Type* material;
        const Kavex::Type* sprite;
        const Kavex::Type* animationClip;
        const Kavex::Type* texture;
        const Kavex::Type* audioClip;
        const Kavex::Type* mesh;
    };

    TimeSliceAwakeFromLoadQueue();
    ~TimeSliceAwakeFromLoadQueue();

    // Producer side: appends to the plain queue, or to the upload queue.
    void AddInstanceID(int32_t instanceID);
    void AddAsyncInstance(AsyncFence fence, int32_t instanceID);

    // Integrates records until `milliseconds` are spent (checked before each
    // record, the first included; a negative budget, taken as a huge
    // unsigned one, never runs out) or the queues are empty. True when both
    // queues are empty; false when time ran out, an upload is pending or the
    // integration lock is taken. Main thread.
    bool IntegrateTimeSliced(int milliseconds);

    // True when neither queue holds a record. Either thread.
    bool IsEmpty() const;
    // Frees the blocks of both queues; a later add starts new ones. Only
    // while no thread adds.
    void ReleaseMemory();

    // Textures, sprites, materials, clips, audio clips and meshes: the scene
    // objects that are integrated a few per frame instead of at activation.
    static bool IsTimeslicableSceneAsset(const Kavex::Type* type);

    static const Kinds& GetKinds();
    // Replaces the kinds until called again with null (tests).
    static void SetKindsForTesting(const Kinds* kinds);
    // Replaces the budget's clock with one that reads nanoseconds, until
    // called again with null (tests).
    static void SetClockForTesting(uint64_t (*nanoseconds)());

    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

private:
    GrowingRingbuffer& PlainQueue();
    GrowingRingbuffer& UploadQueue();

    GrowingRingbuffer* m_PlainQueue;
    GrowingRingbuffer* m_UploadQueue;
};
static_assert(sizeof(TimeSliceAwakeFromLoadQueue::AsyncInstance) == 12, "the upload record is three 32-bit words");

// The progress callback of load operations (the user data is the queue): a
// texture with a pending upload goes to the upload queue; a texture, mesh,
// animation clip or audio clip without one to the plain queue; anything else
// stays in the persistent manager's activation queue. Loading thread.
void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object* object, void* queue);
