#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state)
{
    if (object != nullptr)
        MarkInstanceIDAsRoot(object->GetInstanceID(), state);
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state)
{
    if (instanceID != 0)
        state.roots.push_back(instanceID);
}

void MarkGarbageCollectorRootsFromCallbacks(GarbageCollectorThreadState& state)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Invoke(state);
}

void GarbageCollectSharedAssets(bool)
{
    GarbageCollectorThreadState state;
    MarkGarbageCollectorRootsFromCallbacks(state);
}
