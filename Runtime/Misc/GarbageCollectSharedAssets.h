#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;

// The state of one walk of the unused-object collector. Objects and
// instance IDs marked as roots are kept reachable; this form records the
// roots in the order they are marked (duplicates included), and the walk
// that follows references from them comes with the unused-asset
// collection.
struct GarbageCollectorThreadState
{
    GarbageCollectorThreadState() : roots(kMemDefault) {}

    dynamic_array<int> roots;
};

// Marks a live object as a root; a null object marks nothing.
void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state);
// Marks an instance ID as a root; 0 ("no object") marks nothing.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state);

// The roots of one collection: every listener of the global root callback
// list (GlobalCallbacks::garbageCollectSharedAssets) marks what it holds
// (asset handles, scripts' objects, ...) into state.
void MarkGarbageCollectorRootsFromCallbacks(GarbageCollectorThreadState& state);

// The unused-asset collection, main thread: runs the root callbacks
// (GlobalCallbacks::garbageCollectSharedAssets) with a fresh state. Objects
// nothing marks are not unloaded yet; that comes with the asset collector.
void GarbageCollectSharedAssets(bool collectFlag);
