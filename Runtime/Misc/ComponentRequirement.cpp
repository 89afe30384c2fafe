#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// The engine's component types, named for their records only: a type this
// build does not register keeps the unregistered index, and its rows are
// skipped when the tables are built.
class AnchoredJoint2D;
class AudioBehaviour;
class AudioChorusFilter;
class AudioDistortionFilter;
class AudioEchoFilter;
class AudioHighPassFilter;
class AudioListener;
class AudioLowPassFilter;
class AudioReverbFilter;
class AudioReverbZone;
class AudioSource;
class BillboardRenderer;
class BoxCollider;
class BoxCollider2D;
class Camera;
class CapsuleCollider;
class CapsuleCollider2D;
class CharacterController;
class CircleCollider2D;
class Collider;
class Collider2D;
class CompositeCollider2D;
class ConstantForce;
class ConstantForce2D;
class DistanceJoint2D;
class EdgeCollider2D;
class Effector2D;
class EllipsoidParticleEmitter;
class FixedJoint2D;
class FlareLayer;
class FrictionJoint2D;
class GUIElement;
class GUILayer;
class GUIText;
class GUITexture;
class Halo;
class HingeJoint2D;
class Joint2D;
class Light;
class LineRenderer;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class MonoBehaviour;
class NetworkView;
class OffMeshLink;
class ParticleAnimator;
class ParticleRenderer;
class ParticleSystem;
class ParticleSystemRenderer;
class PhysicsUpdateBehaviour2D;
class PolygonCollider2D;
class RelativeJoint2D;
class Renderer;
class Rigidbody;
class Rigidbody2D;
class SkinnedMeshRenderer;
class Skybox;
class SliderJoint2D;
class SortingGroup;
class SphereCollider;
class SpringJoint2D;
class SpriteMask;
class SpriteRenderer;
class TargetJoint2D;
class TerrainCollider;
class TrailRenderer;
class Transform;
class VideoPlayer;
class WheelCollider;
class WheelJoint2D;
class WorldParticleCollider;
namespace Kavex
{
class CharacterJoint;
class Cloth;
class ConfigurableJoint;
class FixedJoint;
class HingeJoint;
class Joint;
class SpringJoint;
} // namespace Kavex
namespace TextRenderingPrivate
{
class TextMesh;
}
namespace UI
{
class Canvas;
class RectTransform;
} // namespace UI

namespace
{
#define KAVEX_REQUIRES(Component, Required)     \
    {                                           \
        TypeOf<Component>(), TypeOf<Required>() \
    }

// In the engine's order; a class may stand in several rules, and the rules
// of SpriteRenderer and ParticleSystemRenderer are repeated as they stand
// (the sets make a repeat a no-op).
const ComponentRequirementPair kEngineRequiredComponents[] = {
    KAVEX_REQUIRES(BillboardRenderer, Transform),
    KAVEX_REQUIRES(Camera, Transform),
    KAVEX_REQUIRES(FlareLayer, Camera),
    KAVEX_REQUIRES(Halo, Transform),
    KAVEX_REQUIRES(MeshFilter, Transform),
    KAVEX_REQUIRES(SkinnedMeshRenderer, Transform),
    KAVEX_REQUIRES(Renderer, Transform),
    KAVEX_REQUIRES(TrailRenderer, Transform),
    KAVEX_REQUIRES(LineRenderer, Transform),
    KAVEX_REQUIRES(MeshRenderer, Transform),
    KAVEX_REQUIRES(GUIElement, Transform),
    KAVEX_REQUIRES(GUITexture, Transform),
    KAVEX_REQUIRES(GUILayer, Camera),
    KAVEX_REQUIRES(Light, Transform),
    KAVEX_REQUIRES(SpriteRenderer, Transform),
    KAVEX_REQUIRES(SpriteRenderer, Transform),
    KAVEX_REQUIRES(SortingGroup, Transform),
    KAVEX_REQUIRES(ParticleSystem, Transform),
    KAVEX_REQUIRES(ParticleSystemRenderer, Transform),
    KAVEX_REQUIRES(ParticleSystemRenderer, Transform),
    KAVEX_REQUIRES(WorldParticleCollider, Transform),
    KAVEX_REQUIRES(Rigidbody, Transform),
    KAVEX_REQUIRES(Kavex::Joint, Rigidbody),
    KAVEX_REQUIRES(Kavex::HingeJoint, Rigidbody),
    KAVEX_REQUIRES(Kavex::SpringJoint, Rigidbody),
    KAVEX_REQUIRES(Kavex::FixedJoint, Rigidbody),
    KAVEX_REQUIRES(Kavex::CharacterJoint, Rigidbody),
    KAVEX_REQUIRES(Kavex::ConfigurableJoint, Rigidbody),
    KAVEX_REQUIRES(ConstantForce, Rigidbody),
    KAVEX_REQUIRES(Collider, Transform),
    KAVEX_REQUIRES(BoxCollider, Transform),
    KAVEX_REQUIRES(SphereCollider, Transform),
    KAVEX_REQUIRES(MeshCollider, Transform),
    KAVEX_REQUIRES(CapsuleCollider, Transform),
    KAVEX_REQUIRES(CharacterController, Transform),
    KAVEX_REQUIRES(Rigidbody2D, Transform),
    KAVEX_REQUIRES(Collider2D, Transform),
    KAVEX_REQUIRES(CircleCollider2D, Transform),
    KAVEX_REQUIRES(BoxCollider2D, Transform),
    KAVEX_REQUIRES(EdgeCollider2D, Transform),
    KAVEX_REQUIRES(CapsuleCollider2D, Transform),
    KAVEX_REQUIRES(CompositeCollider2D, Rigidbody2D),
    KAVEX_REQUIRES(CompositeCollider2D, Transform),
    KAVEX_REQUIRES(PolygonCollider2D, Transform),
    KAVEX_REQUIRES(Joint2D, Transform),
    KAVEX_REQUIRES(Joint2D, Rigidbody2D),
    KAVEX_REQUIRES(AnchoredJoint2D, Transform),
    KAVEX_REQUIRES(AnchoredJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(SpringJoint2D, Transform),
    KAVEX_REQUIRES(SpringJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(DistanceJoint2D, Transform),
    KAVEX_REQUIRES(DistanceJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(FrictionJoint2D, Transform),
    KAVEX_REQUIRES(FrictionJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(HingeJoint2D, Transform),
    KAVEX_REQUIRES(HingeJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(RelativeJoint2D, Transform),
    KAVEX_REQUIRES(RelativeJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(SliderJoint2D, Transform),
    KAVEX_REQUIRES(SliderJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(TargetJoint2D, Transform),
    KAVEX_REQUIRES(TargetJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(FixedJoint2D, Transform),
    KAVEX_REQUIRES(FixedJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(WheelJoint2D, Transform),
    KAVEX_REQUIRES(WheelJoint2D, Rigidbody2D),
    KAVEX_REQUIRES(ConstantForce2D, Rigidbody2D),
    KAVEX_REQUIRES(WheelCollider, Transform),
    KAVEX_REQUIRES(Kavex::Cloth, Transform),
    KAVEX_REQUIRES(Kavex::Cloth, SkinnedMeshRenderer),
    KAVEX_REQUIRES(AudioListener, Transform),
    KAVEX_REQUIRES(AudioSource, Transform),
    KAVEX_REQUIRES(AudioReverbZone, Transform),
    KAVEX_REQUIRES(AudioLowPassFilter, AudioBehaviour),
    KAVEX_REQUIRES(AudioHighPassFilter, AudioBehaviour),
    KAVEX_REQUIRES(AudioDistortionFilter, AudioBehaviour),
    KAVEX_REQUIRES(AudioEchoFilter, AudioBehaviour),
    KAVEX_REQUIRES(AudioChorusFilter, AudioBehaviour),
    KAVEX_REQUIRES(AudioReverbFilter, AudioBehaviour),
    KAVEX_REQUIRES(GUIText, Transform),
    KAVEX_REQUIRES(TextRenderingPrivate::TextMesh, Transform),
    KAVEX_REQUIRES(TextRenderingPrivate::TextMesh, MeshRenderer),
    KAVEX_REQUIRES(UI::Canvas, UI::RectTransform),
    KAVEX_REQUIRES(TerrainCollider, Transform),
    KAVEX_REQUIRES(VideoPlayer, Transform),
    KAVEX_REQUIRES(EllipsoidParticleEmitter, Transform),
    KAVEX_REQUIRES(ParticleAnimator, Transform),
    KAVEX_REQUIRES(ParticleRenderer, Transform),
    KAVEX_REQUIRES(SpriteMask, Transform),
};

static_assert(sizeof(kEngineRequiredComponents) / sizeof(kEngineRequiredComponents[0]) == 89,
              "the engine's requirement table has 89 rules");

#undef KAVEX_REQUIRES
} // namespace

const EngineModuleSpec& GetEngineModuleSpec()
{
    static const EngineModuleSpec spec = {kEngineRequiredComponents,
                                          sizeof(kEngineRequiredComponents) / sizeof(kEngineRequiredComponents[0])};
    return spec;
}

static void RegisterEngineComponentConflicts(ComponentRequirementTables& tables)
{
    tables.AddConflictingClass(TypeOf<MeshFilter>(), TypeOf<TextRenderingPrivate::TextMesh>());
    tables.AddConflictingClass(TypeOf<MeshFilter>(), TypeOf<SpriteRenderer>());
    tables.AddConflictingClass(TypeOf<TextRenderingPrivate::TextMesh>(), TypeOf<MeshFilter>());
    tables.AddConflictingClass(TypeOf<MeshRenderer>(), TypeOf<SpriteRenderer>());
    tables.AddConflictingClass(TypeOf<SpriteRenderer>(), TypeOf<MeshFilter>());
    tables.AddConflictingClass(TypeOf<SpriteRenderer>(), TypeOf<MeshRenderer>());

    // 3D and 2D physics never meet on one game object.
    const Kavex::Type* const physics3D[] = {TypeOf<Rigidbody>(), TypeOf<Collider>(), TypeOf<Kavex::Joint>(),
                                            TypeOf<ConstantForce>()};
    const Kavex::Type* const physics2D[] = {TypeOf<Rigidbody2D>(), TypeOf<Collider2D>(), TypeOf<Joint2D>()};
    for (const Kavex::Type* first : physics3D)
        for (const Kavex::Type* second : physics2D)
            tables.AddConflictingClass(first, second);
    for (const Kavex::Type* first : physics2D)
        for (const Kavex::Type* second : physics3D)
            tables.AddConflictingClass(first, second);

    tables.AddConflictingClass(TypeOf<PhysicsUpdateBehaviour2D>(), TypeOf<Rigidbody>());
    tables.AddConflictingClass(TypeOf<PhysicsUpdateBehaviour2D>(), TypeOf<Collider>());
    tables.AddConflictingClass(TypeOf<PhysicsUpdateBehaviour2D>(), TypeOf<Kavex::Joint>());
    tables.AddConflictingClass(TypeOf<Effector2D>(), TypeOf<Rigidbody>());
    tables.AddConflictingClass(TypeOf<Effector2D>(), TypeOf<Collider>());
    // With itself: a game object holds at most one effector.
    tables.AddConflictingClass(TypeOf<Effector2D>(), TypeOf<Effector2D>());
}

static void RegisterEngineMultipleInclusion(ComponentRequirementTables& tables)
{
    const Kavex::Type* const types[] = {TypeOf<SpringJoint2D>(),
                                        TypeOf<DistanceJoint2D>(),
                                        TypeOf<FixedJoint2D>(),
                                        TypeOf<FrictionJoint2D>(),
                                        TypeOf<HingeJoint2D>(),
                                        TypeOf<RelativeJoint2D>(),
                                        TypeOf<TargetJoint2D>(),
                                        TypeOf<SliderJoint2D>(),
                                        TypeOf<WheelJoint2D>(),
                                        TypeOf<ConstantForce2D>(),
                                        TypeOf<Kavex::HingeJoint>(),
                                        TypeOf<Kavex::FixedJoint>(),
                                        TypeOf<Kavex::CharacterJoint>(),
                                        TypeOf<Kavex::ConfigurableJoint>(),
                                        TypeOf<Kavex::SpringJoint>(),
                                        TypeOf<AudioSource>(),
                                        TypeOf<VideoPlayer>(),
                                        TypeOf<OffMeshLink>(),
                                        TypeOf<Skybox>(),
                                        TypeOf<MonoBehaviour>(),
                                        TypeOf<NetworkView>(),
                                        TypeOf<BoxCollider>(),
                                        TypeOf<SphereCollider>(),
                                        TypeOf<CapsuleCollider>(),
                                        TypeOf<MeshCollider>(),
                                        TypeOf<CircleCollider2D>(),
                                        TypeOf<BoxCollider2D>(),
                                        TypeOf<EdgeCollider2D>(),
                                        TypeOf<PolygonCollider2D>(),
                                        TypeOf<CapsuleCollider2D>()};
    static_assert(sizeof(types) / sizeof(types[0]) == 30, "thirty types may appear more than once");
    for (const Kavex::Type* type : types)
        tables.AddAllowsMultipleInclusion(type);
}

namespace
{
bool IsRegisteredType(const Kavex::Type* type)
{
    return type != nullptr && type->GetRuntimeTypeIndex() != RTTI::DefaultTypeIndex;
}

// The registered type and everything below it, abstract types included.
void CollectDerivedTypes(const Kavex::Type* type, dynamic_array<const Kavex::Type*>& out)
{
    type->FindAllDerivedClasses(out, Kavex::Type::kBothAbstractAndNonAbstract);
}

// The engine's tables, and the tables in force (a test may put its own).
ComponentRequirementTables* gEngineTables = nullptr;
const ComponentRequirementTables* gTablesInForce = nullptr;
bool gEngineTablesBuilt = false;

const ComponentRequirementTables& TablesInForce()
{
    InitComponentRequirements();
    Assert(gTablesInForce != nullptr);
    return *gTablesInForce;
}

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsCallbacks(ComponentRequirements::StaticInitialize,
                                                                     ComponentRequirements::StaticDestroy, 0);
} // namespace

// --- tables ------------------------------------------------------------------

void ComponentRequirementTables::BuildRequirements(const ComponentRequirementPair* pairs, size_t count)
{
    m_RequiredClasses.clear();
    m_ConflictingClasses.clear();
    m_AllowsMultipleInclusion.clear();

    dynamic_array<const Kavex::Type*> derived(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const ComponentRequirementPair& pair = pairs[i];
        if (!IsRegisteredType(pair.component) || !IsRegisteredType(pair.required))
            continue;
        derived.clear();
        CollectDerivedTypes(pair.component, derived);
        for (const Kavex::Type* type : derived)
            m_RequiredClasses[type].insert(pair.required);
        m_RequiredClasses[pair.component].insert(pair.required);
    }
}

void ComponentRequirementTables::AddConflictingClass(const Kavex::Type* first, const Kavex::Type* second)
{
    if (!IsRegisteredType(first) || !IsRegisteredType(second))
        return;
    dynamic_array<const Kavex::Type*> derived(kMemTempAlloc);
    CollectDerivedTypes(first, derived);
    for (const Kavex::Type* type : derived)
        m_ConflictingClasses[type].insert(second);
    m_ConflictingClasses[first].insert(second);
}

void ComponentRequirementTables::AddAllowsMultipleInclusion(const Kavex::Type* type)
{
    m_AllowsMultipleInclusion.insert(type);
}

void ComponentRequirementTables::AddAllowComponentReplacement(const Kavex::Type* type)
{
    m_AllowsComponentReplacement.insert(type);
}

const ComponentTypeSet& ComponentRequirementTables::FindRequiredComponentsForComponent(const Kavex::Type* type) const
{
    TypeSetMap::const_iterator found = m_RequiredClasses.find(type);
    return found == m_RequiredClasses.end() ? m_Empty : found->second;
}

const ComponentTypeSet& ComponentRequirementTables::FindConflictingComponents(const Kavex::Type* type) const
{
    TypeSetMap::const_iterator found = m_ConflictingClasses.find(type);
    return found == m_ConflictingClasses.end() ? m_Empty : found->second;
}

bool ComponentRequirementTables::DoesComponentAllowMultipleInclusion(const Kavex::Type* type) const
{
    return m_AllowsMultipleInclusion.count(type) != 0;
}

const Kavex::Type* ComponentRequirementTables::GetAllowComponentReplacementClass(const Kavex::Type* type) const
{
    const Kavex::Type* const object = TypeOf<Object>();
    for (; type != nullptr && type != object; type = type->GetBaseClass())
        if (m_AllowsComponentReplacement.count(type) != 0)
            return type;
    return nullptr;
}

// --- the engine's tables -----------------------------------------------------

void ComponentRequirements::StaticInitialize(void*)
{
    if (gEngineTables == nullptr)
        gEngineTables = KAVEX_NEW(ComponentRequirementTables, kMemResource);
    if (gTablesInForce == nullptr)
        gTablesInForce = gEngineTables;
}

void ComponentRequirements::StaticDestroy(void*)
{
    if (gTablesInForce == gEngineTables)
        gTablesInForce = nullptr;
    KAVEX_DELETE(gEngineTables, kMemResource);
    gEngineTables = nullptr;
    gEngineTablesBuilt = false;
}

ComponentRequirements::ScopedTablesForTesting::ScopedTablesForTesting(const ComponentRequirementTables& tables)
{
    InitComponentRequirements();
    m_Previous = gTablesInForce;
    gTablesInForce = &tables;
}

ComponentRequirements::ScopedTablesForTesting::~ScopedTablesForTesting()
{
    gTablesInForce = m_Previous;
}

void InitComponentRequirements()
{
    if (gEngineTablesBuilt)
        return;
    // Queries made before the runtime initialisers ran (static code) still
    // get tables.
    ComponentRequirements::StaticInitialize();
    gEngineTablesBuilt = true;
    const EngineModuleSpec& spec = GetEngineModuleSpec();
    gEngineTables->BuildRequirements(spec.requiredComponents, spec.requiredComponentCount);
    RegisterEngineComponentConflicts(*gEngineTables);
    RegisterEngineMultipleInclusion(*gEngineTables);
}

// --- queries -----------------------------------------------------------------

const ComponentTypeSet& FindRequiredComponentsForComponent(const Kavex::Type* type)
{
    return TablesInForce().FindRequiredComponentsForComponent(type);
}

void FindAllRequiredComponentsRecursive(const Kavex::Type* type, ComponentTypeSet& result)
{
    // Iterative: a chain of requirements is walked with an explicit stack.
    dynamic_array<const Kavex::Type*> pending(kMemTempAlloc);
    pending.push_back(type);
    while (!pending.empty())
    {
        const Kavex::Type* current = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (!result.insert(current).second)
            continue;
        const ComponentTypeSet& required = FindRequiredComponentsForComponent(current);
        for (const Kavex::Type* requiredType : required)
            pending.push_back(requiredType);
    }
}

const ComponentTypeSet& FindConflictingComponents(const Kavex::Type* type)
{
    return TablesInForce().FindConflictingComponents(type);
}

bool DoesComponentAllowMultipleInclusion(const Kavex::Type* type)
{
    return TablesInForce().DoesComponentAllowMultipleInclusion(type);
}

const Kavex::Type* GetAllowComponentReplacementClass(const Kavex::Type* type)
{
    // The only query that does not build the tables first.
    const ComponentRequirementTables* tables = gTablesInForce != nullptr ? gTablesInForce : gEngineTables;
    return tables != nullptr ? tables->GetAllowComponentReplacementClass(type) : nullptr;
}

// --- checks on a game object -------------------------------------------------

int CountDerivedComponents(const GameObject& gameObject, const Kavex::Type* type)
{
    int count = 0;
    const uint32_t first = type->GetRuntimeTypeIndex();
    const uint32_t range = type->GetDescendantCount();
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
        if (pair.GetTypeIndex() - first < range)
            ++count;
    return count;
}

Kavex::Component* FindConflictingComponent(const GameObject& gameObject, const Kavex::Type* type)
{
    const ComponentTypeSet& conflicts = FindConflictingComponents(type);
    if (conflicts.empty())
        return nullptr;
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
        for (const Kavex::Type* conflicting : conflicts)
            if (pair.GetTypeIndex() - conflicting->GetRuntimeTypeIndex() < conflicting->GetDescendantCount())
                return pair.GetComponentPtr();
    return nullptr;
}

bool CanAddComponent(const GameObject& gameObject, const Kavex::Type* type)
{
    if (type == nullptr)
        return false;
    if (gameObject.QueryComponentByType(type) != nullptr && !DoesComponentAllowMultipleInclusion(type))
        return false;
    return FindConflictingComponent(gameObject, type) == nullptr;
}
