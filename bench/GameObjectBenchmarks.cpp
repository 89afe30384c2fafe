// Times the component query of game objects beside std::find_if over the
// same component list with the same type-range test: 1024 game objects whose
// wanted component (a box collider asked for as a collider, or a transform)
// is the only one, or comes after 1 to 8, or after 8 to 16 other
// components. Prints our time over the anchor's. The runs take
// microseconds: on a shared machine pin the program to one core and
// interleave repetitions (--benchmark_enable_random_interleaving=true).
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Stand-ins for the collider and renderer components, with IDs far above
// the engine's.
class BenchCollider : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(BenchCollider, Kavex::Component);

public:
    BenchCollider(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

protected:
    ~BenchCollider() override {}
};

class BenchBoxCollider : public BenchCollider
{
    KAVEX_DECLARE_OBJECT(BenchBoxCollider, BenchCollider);

public:
    BenchBoxCollider(MemLabelId label, ObjectCreationMode mode) : BenchCollider(label, mode) {}

protected:
    ~BenchBoxCollider() override {}
};

class BenchMeshRenderer : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(BenchMeshRenderer, Kavex::Component);

public:
    BenchMeshRenderer(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

protected:
    ~BenchMeshRenderer() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(BenchCollider, 992001, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchBoxCollider, 992002, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(BenchMeshRenderer, 992003, kTypeNoFlags);

namespace
{
const int kGameObjectCount = 1024;

template<class T>
T* Make()
{
    T* object = Object::Produce<T>();
    object->Reset();
    return object;
}

// Game objects whose wanted component of type Wanted follows between
// minOthers and maxOthers mesh renderers (the transform, when it is not the
// wanted one, stands first).
template<class Wanted>
std::vector<GameObject*> MakeGameObjects(int minOthers, int maxOthers)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> others(minOthers, maxOthers);
    std::vector<GameObject*> gameObjects;
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        GameObject* gameObject = Make<GameObject>();
        const int count = others(random);
        for (int j = 0; j < count; ++j)
            gameObject->AddComponentInternal(Make<BenchMeshRenderer>());
        gameObject->AddComponentInternal(Make<Wanted>());
        gameObjects.push_back(gameObject);
    }
    return gameObjects;
}

template<class Wanted>
std::vector<GameObject*>& GameObjectsFor(int minOthers, int maxOthers)
{
    static std::vector<GameObject*> sets[3];
    const int slot = maxOthers == 0 ? 0 : (maxOthers <= 8 ? 1 : 2);
    if (sets[slot].empty())
        sets[slot] = MakeGameObjects<Wanted>(minOthers, maxOthers);
    return sets[slot];
}

template<class Query, class Wanted>
void QueryAll(benchmark::State& state)
{
    const int minOthers = static_cast<int>(state.range(0));
    const int maxOthers = static_cast<int>(state.range(1));
    std::vector<GameObject*>& gameObjects = GameObjectsFor<Wanted>(minOthers, maxOthers);
    for (auto _ : state)
    {
        for (GameObject* gameObject : gameObjects)
            benchmark::DoNotOptimize(Query::template Find<Wanted>(*gameObject));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gameObjects.size()));
}

// The wanted component's base class, as callers ask for it.
template<class Wanted>
struct AskedFor
{
    typedef Wanted type;
};
template<>
struct AskedFor<BenchBoxCollider>
{
    typedef BenchCollider type;
};

struct OurQuery
{
    template<class Wanted>
    static Kavex::Component* Find(const GameObject& gameObject)
    {
        return gameObject.QueryComponent<typename AskedFor<Wanted>::type>();
    }
};

struct FindIfQuery
{
    template<class Wanted>
    static Kavex::Component* Find(const GameObject& gameObject)
    {
        const Kavex::Type* type = TypeOf<typename AskedFor<Wanted>::type>();
        const uint32_t first = type->GetRuntimeTypeIndex();
        const uint32_t count = type->GetDescendantCount();
        const GameObject::Container& list = gameObject.GetComponentContainer();
        const GameObject::ComponentPair* found =
            std::find_if(list.begin(), list.end(), [first, count](const GameObject::ComponentPair& pair) {
                return pair.GetTypeIndex() - first < count;
            });
        return found != list.end() ? found->component : nullptr;
    }
};

void Ranges(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({0, 0})->Args({1, 8})->Args({8, 16});
}

BENCHMARK_TEMPLATE(QueryAll, OurQuery, BenchBoxCollider)->Apply(Ranges);
BENCHMARK_TEMPLATE(QueryAll, FindIfQuery, BenchBoxCollider)->Apply(Ranges);
BENCHMARK_TEMPLATE(QueryAll, OurQuery, Transform)->Apply(Ranges);
BENCHMARK_TEMPLATE(QueryAll, FindIfQuery, Transform)->Apply(Ranges);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InitializeEngineTypesOnce();

    std::vector<bench::RatioPair> pairs;
    const char* const ranges[] = {"0/0", "1/8", "8/16"};
    const char* const wanted[] = {"BenchBoxCollider", "Transform"};
    for (const char* type : wanted)
        for (const char* range : ranges)
            pairs.push_back({std::string("QueryAll<OurQuery, ") + type + ">/" + range,
                             std::string("QueryAll<FindIfQuery, ") + type + ">/" + range, 1.1});
    return bench::RunAndPrintRatios(argc, argv, pairs);
}
