// Type tests and instance-ID lookups of the object model beside their
// anchors: casts on the cached type index against dynamic_cast, and the
// registry's lookup against a dense_hash_map with the same hash.
#include <random>
#include <sparsehash/dense_hash_map>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "bench/BenchmarkRatios.h"

namespace
{
// A component-like hierarchy of the shape the casts meet in a scene.
class BenchComponent : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(BenchComponent, EditorExtension);

public:
    BenchComponent(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
class BenchTransform : public BenchComponent
{
    KAVEX_DECLARE_OBJECT(BenchTransform, BenchComponent);

public:
    BenchTransform(MemLabelId label, ObjectCreationMode mode) : BenchComponent(label, mode) {}
};
class BenchCollider : public BenchComponent
{
    KAVEX_DECLARE_OBJECT(BenchCollider, BenchComponent);

public:
    BenchCollider(MemLabelId label, ObjectCreationMode mode) : BenchComponent(label, mode) {}
};
class BenchBoxCollider : public BenchCollider
{
    KAVEX_DECLARE_OBJECT(BenchBoxCollider, BenchCollider);

public:
    BenchBoxCollider(MemLabelId label, ObjectCreationMode mode) : BenchCollider(label, mode) {}
};
class BenchRenderer : public BenchComponent
{
    KAVEX_DECLARE_OBJECT(BenchRenderer, BenchComponent);

public:
    BenchRenderer(MemLabelId label, ObjectCreationMode mode) : BenchComponent(label, mode) {}
};
class BenchMeshRenderer : public BenchRenderer
{
    KAVEX_DECLARE_OBJECT(BenchMeshRenderer, BenchRenderer);

public:
    BenchMeshRenderer(MemLabelId label, ObjectCreationMode mode) : BenchRenderer(label, mode) {}
};
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(BenchComponent, 980001, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchTransform, 980002, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchCollider, 980003, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchBoxCollider, 980004, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchRenderer, 980005, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchMeshRenderer, 980006, kTypeNoFlags);

namespace
{
const int kCastObjects = 1024;

// 1024 objects of three classes in a shuffled order, made once.
const std::vector<Object*>& MixedObjects()
{
    static std::vector<Object*> objects;
    if (objects.empty())
    {
        const Kavex::Type* types[] = {TypeOf<BenchBoxCollider>(), TypeOf<BenchTransform>(),
                                      TypeOf<BenchMeshRenderer>()};
        std::mt19937 random(12345);
        for (int i = 0; i < kCastObjects; ++i)
            objects.push_back(Object::Produce(types[random() % 3], 0, kMemBaseObject, kObjectCreationDefault));
    }
    return objects;
}

void BM_CastOurs(benchmark::State& state)
{
    const std::vector<Object*>& objects = MixedObjects();
    for (auto _ : state)
    {
        int hits = 0;
        for (Object* object : objects)
        {
            hits += dynamic_pptr_cast<BenchTransform*>(object) != nullptr;
            hits += dynamic_pptr_cast<BenchCollider*>(object) != nullptr;
            hits += dynamic_pptr_cast<BenchMeshRenderer*>(object) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCastObjects * 3);
}
BENCHMARK(BM_CastOurs);

void BM_CastDynamicCast(benchmark::State& state)
{
    const std::vector<Object*>& objects = MixedObjects();
    for (auto _ : state)
    {
        int hits = 0;
        for (Object* object : objects)
        {
            hits += dynamic_cast<BenchTransform*>(object) != nullptr;
            hits += dynamic_cast<BenchCollider*>(object) != nullptr;
            hits += dynamic_cast<BenchMeshRenderer*>(object) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCastObjects * 3);
}
BENCHMARK(BM_CastDynamicCast);

typedef google::dense_hash_map<int, Object*, InstanceIDHashFunctor> AnchorMap;

const int kLookupObjects = 50000;

// Every live object's ID in a shuffled order, and the anchor map holding
// the same objects as the registry. A run looks up the first N IDs.
struct LookupData
{
    std::vector<int> ids;
    AnchorMap anchor{65535};
    LookupData()
    {
        anchor.set_empty_key(-1);
        anchor.set_deleted_key(-2);
        while (Object::GetLoadedObjectCount() < static_cast<size_t>(kLookupObjects))
            Object::Produce(TypeOf<BenchTransform>(), 0, kMemBaseObject, kObjectCreationDefault);
        dynamic_array<int> live(kMemDefault);
        Object::GetLoadedInstanceIDs(live);
        ids.assign(live.begin(), live.end());
        std::shuffle(ids.begin(), ids.end(), std::mt19937(54321));
        for (int id : ids)
            anchor[id] = Object::IDToPointer(id);
    }
};

LookupData& GetLookupData()
{
    static LookupData data;
    return data;
}

void BM_LookupOurs(benchmark::State& state)
{
    LookupData& data = GetLookupData();
    const std::vector<int> ids(data.ids.begin(), data.ids.begin() + state.range(0));
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int id : ids)
            sum += reinterpret_cast<uintptr_t>(Object::IDToPointer(id));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_LookupOurs)->Arg(1024)->Arg(50000);

void BM_LookupDenseHashMap(benchmark::State& state)
{
    LookupData& data = GetLookupData();
    const std::vector<int> ids(data.ids.begin(), data.ids.begin() + state.range(0));
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int id : ids)
        {
            AnchorMap::const_iterator it = data.anchor.find(id);
            sum += reinterpret_cast<uintptr_t>(it != data.anchor.end() ? it->second : nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_LookupDenseHashMap)->Arg(1024)->Arg(50000);

} // namespace

int main(int argc, char** argv)
{
    // As the player does: the memory manager, the ordered initialisation,
    // which makes the registries, then the classes registered and numbered.
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();
    MixedObjects();
    GetLookupData();
    std::vector<bench::RatioPair> pairs = {
        {"BM_CastOurs", "BM_CastDynamicCast", 0.25},
        {"BM_LookupOurs/1024", "BM_LookupDenseHashMap/1024", 1.1},
        {"BM_LookupOurs/50000", "BM_LookupDenseHashMap/50000", 1.1},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
