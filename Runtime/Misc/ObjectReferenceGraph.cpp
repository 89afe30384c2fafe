#include "Runtime/Misc/ObjectReferenceGraph.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// Appends a list of entry indices as one group, clearing their marks.
void AppendReferenceGroup(GarbageCollectorState& state, dynamic_array<uint32_t>& indices,
                          dynamic_array<unsigned int>& referenceCounts, dynamic_array<unsigned int>& references)
{
    referenceCounts.push_back(static_cast<unsigned int>(indices.size()));
    for (uint32_t index : indices)
    {
        references.push_back(index);
        state.objects[index].ClearMarked();
    }
    indices.resize_uninitialized(0);
}
} // namespace

void CalculateAllObjectReferences(dynamic_array<Object*>& objects, dynamic_array<const char*>& rootNames,
                                  dynamic_array<unsigned int>& referenceCounts, dynamic_array<unsigned int>& references,
                                  bool collectReferences)
{
    GarbageCollectorState state;
    state.visitTypesWithNoReferences = true;
    state.includeScriptReferences = collectReferences;
    FindAllLiveObjects(state);
    CreateObjectToIndexMappingFromNonRootObjects(state);

    const size_t count = state.objects.size();
    objects.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        objects[i] = state.objects[i].object;

    if (!collectReferences)
    {
        references.clear();
        referenceCounts.resize_initialized(count, 0u);
        rootNames.clear();
        return;
    }

    references.reserve(count * 2);
    referenceCounts.reserve(count + 20);
    GarbageCollectorThreadState thread(state);
    thread.stack.reserve(count);

    // Each object is marked while its own references are reported, so it
    // never lists itself; a target reported twice is pushed once, and the
    // stack is not drained, so only direct references are listed.
    for (size_t i = 0; i < count; ++i)
    {
        GarbageCollectorObjectEntry& entry = state.objects[i];
        if (!IsTypeWithNoReferences(entry.GetTypeIndex()))
        {
            entry.SetMarked();
            MarkDependencies(thread, static_cast<unsigned>(i));
            entry.ClearMarked();
        }
        AppendReferenceGroup(state, thread.stack, referenceCounts, references);
    }

    // Static fields of scripts: reported by the script runtime, none until
    // it reports them.
    rootNames.push_back("ManagedStaticReferences");
    AppendReferenceGroup(state, thread.stack, referenceCounts, references);

    rootNames.push_back("Managers");
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkInstanceIDAsRoot(manager->GetInstanceID(), state);
    AppendReferenceGroup(state, state.markQueue, referenceCounts, references);

    rootNames.push_back("Selection");
    referenceCounts.push_back(0);

    const uint32_t gameObjectIndex = TypeOf<GameObject>()->GetRuntimeTypeIndex();
    const uint32_t behaviourIndex = TypeOf<MonoBehaviour>()->GetRuntimeTypeIndex();
    const uint32_t bundleIndex = TypeOf<AssetBundle>()->GetRuntimeTypeIndex();
    const Kavex::Type* componentType = TypeOf<Kavex::Component>();
    dynamic_array<uint32_t> sceneObjects(kMemTempAlloc);
    dynamic_array<uint32_t> keptObjects(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const GarbageCollectorObjectEntry& entry = state.objects[i];
        const uint32_t typeIndex = entry.GetTypeIndex();
        bool scene = false;
        if (!entry.IsPersistent())
        {
            if (typeIndex == gameObjectIndex)
                scene = true;
            else if (typeIndex == behaviourIndex)
                scene = static_cast<MonoBehaviour*>(entry.object)->GetGameObjectPtr() != nullptr;
            else
                scene = typeIndex - componentType->GetRuntimeTypeIndex() < componentType->GetDescendantCount();
        }
        if (scene)
            sceneObjects.push_back(static_cast<uint32_t>(i));
        else if (typeIndex == bundleIndex || entry.IsKeptByHideFlags())
            keptObjects.push_back(static_cast<uint32_t>(i));
    }
    rootNames.push_back("Scene Object");
    AppendReferenceGroup(state, sceneObjects, referenceCounts, references);
    rootNames.push_back("HideAndDontSave, Manager or AssetBundle");
    AppendReferenceGroup(state, keptObjects, referenceCounts, references);

    rootNames.push_back("Asset has been edited and not yet saved to disk");
    referenceCounts.push_back(0);
}
