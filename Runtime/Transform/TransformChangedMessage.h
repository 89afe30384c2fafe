#pragma once

struct TransformHierarchy;

// The bits of the legacy change message ("OnTransformChanged", int): what
// changed about a transform or one of its ancestors.
enum TransformChangedBits
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    // The transform itself did not change; an ancestor did.
    kInheritedChange = 0x10,
    kParentChanged = 0x80,
    // Travels with other bits, never alone (awake from load, rect layout).
    kTransformChangedExtra = 0x100,
    kSiblingOrderChanged = 0x200
};

// The only bits kept per slot between a change and its message.
const int kPendingLegacyChangeMask = 0x3f;
// The bits that SendTransformChangedToModifiedTransforms adds from its
// argument to each message.
const int kExtraLegacyChangeMask = 0x3c0;

// Records bits (under kPendingLegacyChangeMask) on slot, propagates them to
// every slot of its subtree (adding kPositionChanged, and kInheritedChange
// to descendants without changes of their own), clears the subtree's
// pending bytes, then sends "OnTransformChanged" with (pending | bits) to
// every receiver of the subtree in depth-first order. Main thread; the
// receivers may change transforms (they record fresh bits).
void SendTransformChangedMask(TransformHierarchy& storage, int slot, int bits);
