#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ObjectReferenceGraph.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// One graph of every loaded object, with lookups by object and by group.
struct ReferenceGraphFixture : ObjectTestFixture
{
    dynamic_array<Object*> objects{kMemTest};
    dynamic_array<const char*> rootNames{kMemTest};
    dynamic_array<unsigned int> counts{kMemTest};
    dynamic_array<unsigned int> references{kMemTest};
    std::vector<int> gameObjects;

    ~ReferenceGraphFixture()
    {
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
    }

    void Calculate(bool collect) { CalculateAllObjectReferences(objects, rootNames, counts, references, collect); }

    unsigned IndexOf(const Object* object) const
    {
        return static_cast<unsigned>(std::find(objects.begin(), objects.end(), object) - objects.begin());
    }

    // The list at count position `position` (an object's index, or the
    // number of objects plus a group's index), as objects.
    std::vector<Object*> ListAt(size_t position) const
    {
        size_t start = 0;
        for (size_t i = 0; i < position; ++i)
            start += counts[i];
        std::vector<Object*> list;
        for (size_t i = 0; i < counts[position]; ++i)
            list.push_back(objects[references[start + i]]);
        return list;
    }
    std::vector<Object*> ReferencesOf(const Object* object) const { return ListAt(IndexOf(object)); }
    std::vector<Object*> Group(const char* name) const
    {
        for (size_t g = 0; g < rootNames.size(); ++g)
            if (std::strcmp(rootNames[g], name) == 0)
                return ListAt(objects.size() + g);
        return {};
    }
    static bool Has(const std::vector<Object*>& list, const Object* object)
    {
        return std::find(list.begin(), list.end(), object) != list.end();
    }
};
} // namespace

UNIT_TEST_SUITE(ObjectReferenceGraph)
{
    TEST_FIXTURE(ReferenceGraphFixture, References_AreDirectOnlyListedOnceAndNeverTheObjectItself)
    {
        PersistentManagerTestObject* self = Make<PersistentManagerTestObject>();
        self->reference = PPtr<Object>(self->GetInstanceID());
        PersistentManagerTestObject* end = Make<PersistentManagerTestObject>();
        PersistentManagerTestObject* middle = Make<PersistentManagerTestObject>();
        middle->reference = PPtr<Object>(end->GetInstanceID());
        PersistentManagerTestObject* start = Make<PersistentManagerTestObject>();
        start->reference = PPtr<Object>(middle->GetInstanceID());
        // A type that holds no references lists nothing, whatever it names.
        PreloadData* preload = Make<PreloadData>();
        preload->m_Assets.push_back(PPtr<Object>(end->GetInstanceID()));
        preload->m_Assets.push_back(PPtr<Object>(end->GetInstanceID()));
        preload->SetHideFlags(Object::kDontUnloadUnusedAsset);
        // A persistent game object lists its components; a persistent
        // component lists its game object.
        GameObject& prefab = CreateGameObject("prefab", "Transform", "MeshFilter", nullptr);
        gameObjects.push_back(prefab.GetInstanceID());
        prefab.SetIsPersistent(true);
        MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
        filter->SetIsPersistent(true);
        // The same material in two slots is one reference.
        GameObject& scene = CreateGameObject("scene", "Transform", "MeshRenderer", nullptr);
        gameObjects.push_back(scene.GetInstanceID());
        Material* material = Make<Material>();
        MeshRenderer* renderer = scene.QueryComponent<MeshRenderer>();
        renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 0);
        renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), 1);

        Calculate(true);

        CHECK(ReferencesOf(self).empty());
        CHECK(ReferencesOf(end).empty());
        CHECK(ReferencesOf(middle) == std::vector<Object*>{end});
        CHECK(ReferencesOf(start) == std::vector<Object*>{middle});
        CHECK(ReferencesOf(preload).empty());
        std::vector<Object*> components = ReferencesOf(&prefab);
        CHECK_EQUAL(2u, components.size());
        CHECK(Has(components, prefab.QueryTransform()));
        CHECK(Has(components, filter));
        CHECK(ReferencesOf(filter) == std::vector<Object*>{&prefab});
        CHECK(ReferencesOf(renderer) == std::vector<Object*>{material});

        std::vector<Object*> sceneObjects = Group("Scene Object");
        CHECK(Has(sceneObjects, &scene));
        CHECK(Has(sceneObjects, scene.QueryTransform()));
        CHECK(!Has(sceneObjects, &prefab));
        CHECK(!Has(sceneObjects, filter));
        std::vector<Object*> kept = Group("HideAndDontSave, Manager or AssetBundle");
        CHECK(Has(kept, preload));
        CHECK(!Has(kept, start));
    }

    TEST_FIXTURE(ReferenceGraphFixture, Layout_HasOneCountPerObjectAndSixNamedGroups)
    {
        PersistentManagerTestObject* holder = Make<PersistentManagerTestObject>();
        holder->reference = PPtr<Object>(Make<PersistentManagerTestObject>()->GetInstanceID());

        Calculate(true);

        CHECK_EQUAL(Object::GetLoadedObjectCount(), objects.size());
        CHECK_EQUAL(objects.size() + 6, counts.size());
        size_t total = 0;
        for (unsigned int count : counts)
            total += count;
        CHECK_EQUAL(references.size(), total);
        for (unsigned int index : references)
            CHECK(index < objects.size());
        const char* names[] = {"ManagedStaticReferences",
                               "Managers",
                               "Selection",
                               "Scene Object",
                               "HideAndDontSave, Manager or AssetBundle",
                               "Asset has been edited and not yet saved to disk"};
        CHECK_EQUAL(6u, rootNames.size());
        for (size_t g = 0; g < 6 && g < rootNames.size(); ++g)
            CHECK_EQUAL(names[g], rootNames[g]);
        CHECK_EQUAL(0u, counts[objects.size() + 2]);
        CHECK_EQUAL(0u, counts[objects.size() + 5]);
        // Nothing was destroyed, nothing was left marked: a second graph is
        // the same.
        dynamic_array<unsigned int> firstCounts(counts);
        dynamic_array<unsigned int> firstReferences(references);
        objects.clear();
        rootNames.clear();
        counts.clear();
        references.clear();
        Calculate(true);
        CHECK(firstCounts.size() == counts.size() && std::equal(counts.begin(), counts.end(), firstCounts.begin()));
        CHECK(firstReferences.size() == references.size() &&
              std::equal(references.begin(), references.end(), firstReferences.begin()));
    }

    TEST_FIXTURE(ReferenceGraphFixture, WithoutReferences_OnlyTheObjectsAreListed)
    {
        Make<PersistentManagerTestObject>()->reference =
            PPtr<Object>(Make<PersistentManagerTestObject>()->GetInstanceID());
        references.push_back(7);
        rootNames.push_back("stale");

        Calculate(false);

        CHECK_EQUAL(Object::GetLoadedObjectCount(), objects.size());
        CHECK_EQUAL(objects.size(), counts.size());
        CHECK(std::all_of(counts.begin(), counts.end(), [](unsigned int count) { return count == 0; }));
        CHECK(references.empty());
        CHECK(rootNames.empty());
    }
}
