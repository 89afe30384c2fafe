#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"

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
