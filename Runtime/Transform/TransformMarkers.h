#pragma once

// The profiler markers of the transform hierarchy (group "Other"). The
// messages the transforms send and receive (kTransformChanged,
// kBeforeTransformParentChanged, kTransformParentChanged,
// kTransformChildrenChanged, kOnRectTransformRemoved,
// kOnRectTransformDimensionsChange) are rows of the engine's message list,
// Runtime/BaseClasses/MessageIdentifierList.h.

#include "Runtime/Profiler/Profiler.h"

// "Transform.SetParent": around a reparenting.
extern ProfilerInformation gSetParentProfile;
// "Transform.SetHierarchyCapacity": around a capacity change that moves the
// storage.
extern ProfilerInformation gSetCapacityProfile;
// "TransformChangedDispatch": around a change collection whose caller gave
// no marker.
extern ProfilerInformation gTransformChangedDispatch;
