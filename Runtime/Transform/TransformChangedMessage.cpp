#include "Runtime/Transform/TransformChangedMessage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// A receiver and the bits it is sent.
struct LegacyChangeReceiver
{
    Transform* transform;
    int bits;
};

// The largest receiver list kept on the stack: 2000 bytes, as 8-byte
// records take them; 64-bit pointers make the record larger, so the stack
// buffer grows with it and the count stays.
const size_t kLegacyChangeStackReceivers = (2000 - 4) / 8;

} // namespace

void SendTransformChangedMask(TransformHierarchy& storage, int slot, int bits)
{
    uint8_t* pending = storage.pendingLegacyChanges;
    pending[slot] |= static_cast<uint8_t>(bits & kPendingLegacyChangeMask);

    // Propagate down the thread: a parent always comes before its children.
    const uint32_t count = storage.deepChildCount[slot];
    int at = storage.nextIndices[slot];
    for (uint32_t i = 1; i < count; ++i, at = storage.nextIndices[at])
    {
        const uint8_t own = pending[at];
        uint8_t merged =
            static_cast<uint8_t>(own | pending[storage.parentIndices[at]] | kPositionChanged | kInheritedChange);
        if (own != 0)
            merged = static_cast<uint8_t>(merged & ~kInheritedChange);
        pending[at] = merged;
    }

    LegacyChangeReceiver stackReceivers[kLegacyChangeStackReceivers];
    LegacyChangeReceiver* receivers = stackReceivers;
    if (count > kLegacyChangeStackReceivers)
        receivers = static_cast<LegacyChangeReceiver*>(malloc_internal(count * sizeof(LegacyChangeReceiver),
                                                                       alignof(LegacyChangeReceiver), kMemTempAlloc,
                                                                       kAllocateOptionNone, __FILE__, __LINE__));
    size_t receiverCount = 0;
    at = slot;
    for (uint32_t i = 0; i < count; ++i, at = storage.nextIndices[at])
    {
        if (TransformInternal::IsLegacyMessageReceiver(storage, static_cast<uint32_t>(at)))
            receivers[receiverCount++] = LegacyChangeReceiver{storage.transformPointers[at], pending[at] | bits};
        pending[at] = 0;
    }

    // Every byte of the subtree is 0 before the first receiver runs, so a
    // receiver that moves transforms records fresh bits.
    for (size_t i = 0; i < receiverCount; ++i)
    {
        GameObject* gameObject = receivers[i].transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetData(receivers[i].bits, TypeOf<int>());
        gameObject->SendMessageAny(kTransformChanged, data);
    }

    if (receivers != stackReceivers)
        free_alloc_internal(receivers, kMemTempAlloc);
}

void Transform::SendTransformChanged(int bits)
{
    TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    SendTransformChangedMask(*access.hierarchy, static_cast<int>(access.index), bits);
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(*access.hierarchy);
}

void Transform::SendTransformChangedToModifiedTransforms()
{
    SendTransformChangedToModifiedTransforms(0);
}

void Transform::SendTransformChangedToModifiedTransforms(int extraBits)
{
    TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchy& storage = *access.hierarchy;
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(storage);

    const int slot = static_cast<int>(access.index);
    const uint32_t count = storage.deepChildCount[slot];
    int at = slot;
    uint32_t walked = 0;
    while (walked < count)
    {
        const uint8_t pending = storage.pendingLegacyChanges[at];
        if (pending == 0)
        {
            at = storage.nextIndices[at];
            ++walked;
            continue;
        }
        // The call sends the slot's whole subtree: skip past it.
        const uint32_t subtree = storage.deepChildCount[at];
        int next = at;
        for (uint32_t i = 0; i < subtree; ++i)
            next = storage.nextIndices[next];
        SendTransformChangedMask(storage, at, pending | (extraBits & kExtraLegacyChangeMask));
        at = next;
        walked += subtree;
    }
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    // Depth-first pre-order without recursion: deep chains do not grow the
    // stack. A receiver must not reshape the subtree being walked.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (GameObject* gameObject = transform->GetGameObjectPtr())
            gameObject->SendMessageAny(message, data);
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(&transform->GetChild(i));
    }
}

uint32_t Transform::CalculateSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !kTransformChanged.HasOption(MessageIdentifier::kOptimizedMessage) ||
        kTransformChanged.messageID < 0 || !gameObject->WillHandleMessage(kTransformChanged))
        return 0;
    return 1u << kTransformChanged.messageID;
}

void Transform::SupportedMessagesDidChange(uint32_t supported)
{
    TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const bool receives = kTransformChanged.HasOption(MessageIdentifier::kOptimizedMessage) &&
                          kTransformChanged.messageID >= 0 && (supported & (1u << kTransformChanged.messageID)) != 0;
    TransformInternal::SetLegacyMessageReceiver(*access.hierarchy, static_cast<uint32_t>(access.index), receives);
}
