#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Containers/RingbufferTemplates.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// Persistent type IDs of the time-sliceable kinds.
enum
{
    kSliceMaterialID = 21,
    kSliceSpriteID = 213,
    kSliceAnimationClipID = 74,
    kSliceTextureID = 27,
    kSliceAudioClipID = 83,
    kSliceMeshID = 43
};

const TimeSliceAwakeFromLoadQueue::Kinds* s_TimeSliceKindsForTesting = nullptr;
uint64_t (*s_TimeSliceClockForTesting)() = nullptr;

// A reading of the budget's clock: the monotonic clock's ticks, or a test
// clock's nanoseconds.
uint64_t BudgetClockReading()
{
    return s_TimeSliceClockForTesting != nullptr ? s_TimeSliceClockForTesting() : GetMonotonicTicks();
}

bool TimeSliceDerivesFrom(const Kavex::Type* type, const Kavex::Type* base)
{
    return type != nullptr && base != nullptr && type->IsDerivedFrom(base);
}

// Whether the budget still allows a record: the elapsed whole milliseconds
// against the budget sign-extended to 64 bits, both unsigned.
bool WithinBudget(uint64_t startReading, int milliseconds)
{
    const uint64_t readings = BudgetClockReading() - startReading;
    const uint64_t nanoseconds =
        s_TimeSliceClockForTesting != nullptr ? readings : MonotonicTicksToNanoseconds(readings);
    const uint64_t elapsed = nanoseconds / 1000000u;
    return elapsed < static_cast<uint64_t>(static_cast<int64_t>(milliseconds));
}

enum IntegrateStep
{
    kStepIntegrated,
    kStepEmpty,
    kStepBlocked
};

template<typename Record, typename Ready>
IntegrateStep IntegrateNext(GrowingRingbuffer& queue, Ready ready)
{
    const Record* record = nullptr;
    if (!RingbufferTemplates::PeekValueFromRingBuffer(queue, record))
        return kStepEmpty;
    if (!ready(*record))
        return kStepBlocked;
    PersistentManager& manager = GetPersistentManager();
    if (!manager.GetIntegrationMutex().TryLock())
        return kStepBlocked;
    const int32_t instanceID = Record::InstanceIDOf(*record);
    manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
    queue.ReadPtrUpdate(record, sizeof(Record));
    return kStepIntegrated;
}

struct PlainRecord
{
    int32_t instanceID;
    static int32_t InstanceIDOf(const PlainRecord& record) { return record.instanceID; }
};
struct UploadRecord : TimeSliceAwakeFromLoadQueue::AsyncInstance
{
    static int32_t InstanceIDOf(const UploadRecord& record) { return record.instanceID; }
};
static_assert(sizeof(PlainRecord) == 4 && sizeof(UploadRecord) == 12, "records keep their stored sizes");
} // namespace

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue() : m_PlainQueue(nullptr), m_UploadQueue(nullptr)
{
    PlainQueue();
    UploadQueue();
}

TimeSliceAwakeFromLoadQueue::~TimeSliceAwakeFromLoadQueue()
{
    ReleaseMemory();
}

GrowingRingbuffer& TimeSliceAwakeFromLoadQueue::PlainQueue()
{
    if (m_PlainQueue == nullptr)
        m_PlainQueue = KAVEX_NEW(GrowingRingbuffer, kMemSerialization)(
            kMemSerialization, GrowingRingbuffer::kNoMaximumSize, kPlainQueueFirstBlockSize);
    return *m_PlainQueue;
}

GrowingRingbuffer& TimeSliceAwakeFromLoadQueue::UploadQueue()
{
    if (m_UploadQueue == nullptr)
        m_UploadQueue = KAVEX_NEW(GrowingRingbuffer, kMemSerialization)(
            kMemSerialization, GrowingRingbuffer::kNoMaximumSize, kUploadQueueFirstBlockSize);
    return *m_UploadQueue;
}

void TimeSliceAwakeFromLoadQueue::ReleaseMemory()
{
    KAVEX_DELETE(m_PlainQueue, kMemSerialization);
    KAVEX_DELETE(m_UploadQueue, kMemSerialization);
    m_PlainQueue = nullptr;
    m_UploadQueue = nullptr;
}

void TimeSliceAwakeFromLoadQueue::AddInstanceID(int32_t instanceID)
{
    const PlainRecord record = {instanceID};
    RingbufferTemplates::WriteValueToRingBuffer(PlainQueue(), record);
}

void TimeSliceAwakeFromLoadQueue::AddAsyncInstance(AsyncFence fence, int32_t instanceID)
{
    UploadRecord record;
    record.fence = fence;
    record.instanceID = instanceID;
    RingbufferTemplates::WriteValueToRingBuffer(UploadQueue(), record);
}

bool TimeSliceAwakeFromLoadQueue::IsEmpty() const
{
    return (m_PlainQueue == nullptr || m_PlainQueue->GetAvailableSize() == 0) &&
           (m_UploadQueue == nullptr || m_UploadQueue->GetAvailableSize() == 0);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int milliseconds)
{
    if (IsEmpty())
        return true;

    const uint64_t start = BudgetClockReading();
    GrowingRingbuffer& uploads = UploadQueue();
    GrowingRingbuffer& plain = PlainQueue();
    AsyncUploadManager& uploadManager = GetAsyncUploadManager();

    while (WithinBudget(start, milliseconds))
    {
        const IntegrateStep step = IntegrateNext<UploadRecord>(uploads, [&uploadManager](const UploadRecord& record)
                                                               { return uploadManager.HasCompleted(record.fence); });
        if (step == kStepBlocked)
            return false;
        if (step == kStepEmpty)
            break;
    }
    while (WithinBudget(start, milliseconds))
    {
        const IntegrateStep step = IntegrateNext<PlainRecord>(plain, [](const PlainRecord&) { return true; });
        if (step == kStepBlocked)
            return false;
        if (step == kStepEmpty)
            break;
    }

    // A peek consumes trailing padding, so an empty queue reads as empty.
    const UploadRecord* upload = nullptr;
    const PlainRecord* record = nullptr;
    return !RingbufferTemplates::PeekValueFromRingBuffer(uploads, upload) &&
           !RingbufferTemplates::PeekValueFromRingBuffer(plain, record);
}

const TimeSliceAwakeFromLoadQueue::Kinds& TimeSliceAwakeFromLoadQueue::GetKinds()
{
    if (s_TimeSliceKindsForTesting != nullptr)
        return *s_TimeSliceKindsForTesting;
    static const Kinds kinds = {Kavex::Type::FindTypeByPersistentTypeID(kSliceMaterialID),
                                Kavex::Type::FindTypeByPersistentTypeID(kSliceSpriteID),
                                Kavex::Type::FindTypeByPersistentTypeID(kSliceAnimationClipID),
                                Kavex::Type::FindTypeByPersistentTypeID(kSliceTextureID),
                                Kavex::Type::FindTypeByPersistentTypeID(kSliceAudioClipID),
                                Kavex::Type::FindTypeByPersistentTypeID(kSliceMeshID)};
    return kinds;
}

void TimeSliceAwakeFromLoadQueue::SetKindsForTesting(const Kinds* kinds)
{
    s_TimeSliceKindsForTesting = kinds;
}

void TimeSliceAwakeFromLoadQueue::SetClockForTesting(uint64_t (*nanoseconds)())
{
    s_TimeSliceClockForTesting = nanoseconds;
}

bool TimeSliceAwakeFromLoadQueue::IsTimeslicableSceneAsset(const Kavex::Type* type)
{
    const Kinds& kinds = GetKinds();
    return TimeSliceDerivesFrom(type, kinds.material) || TimeSliceDerivesFrom(type, kinds.sprite) ||
           TimeSliceDerivesFrom(type, kinds.animationClip) || TimeSliceDerivesFrom(type, kinds.texture) ||
           TimeSliceDerivesFrom(type, kinds.audioClip) || TimeSliceDerivesFrom(type, kinds.mesh);
}

void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object* object, void* userData)
{
    if (object == nullptr)
        return;
    TimeSliceAwakeFromLoadQueue& queue = *static_cast<TimeSliceAwakeFromLoadQueue*>(userData);
    const AsyncFence fence = GetAsyncUploadManager().GetAsyncFence(object);
    if (fence.version != 0)
    {
        queue.AddAsyncInstance(fence, object->GetInstanceID());
        return;
    }
    const Kavex::Type* type = object->GetType();
    const TimeSliceAwakeFromLoadQueue::Kinds& kinds = TimeSliceAwakeFromLoadQueue::GetKinds();
    if (TimeSliceDerivesFrom(type, kinds.animationClip) || TimeSliceDerivesFrom(type, kinds.texture) ||
        TimeSliceDerivesFrom(type, kinds.audioClip) || TimeSliceDerivesFrom(type, kinds.mesh))
        queue.AddInstanceID(object->GetInstanceID());
}
