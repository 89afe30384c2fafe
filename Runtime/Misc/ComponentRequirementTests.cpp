#include "Runtime/GameCode/ComponentRulesTestClasses.h"
#include "Runtime/Testing/Testing.h"

class RulesStrippedComponent;

// Engine component types the rules below name, for their records only.
class AudioBehaviour;
class AudioChorusFilter;
class Camera;
class Collider;
class CompositeCollider2D;
class FlareLayer;
class GUILayer;
class GUIText;
class MeshRenderer;
class ParticleSystemRenderer;
class Rigidbody;
class Rigidbody2D;
class SkinnedMeshRenderer;
class SpriteMask;
class SpriteRenderer;
class BillboardRenderer;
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
}

namespace
{
std::string TypeSetNames(const ComponentTypeSet& set)
{
    // Set order is by record identity; names are sorted for comparison.
    std::vector<std::string> names;
    for (const Kavex::Type* type : set)
        names.push_back(type->GetName());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

std::string Verdict(const char* label, bool allowed)
{
    return std::string(label) + (allowed ? ": allowed" : ": refused");
}
} // namespace

UNIT_TEST_SUITE(ComponentRequirement)
{
    TEST_FIXTURE(RulesFixture, FindRequiredComponents_ReachEveryDerivedType_AndSkipUnregisteredRows)
    {
        struct Case
        {
            const Kavex::Type* type;
            const char* required;
        };
        const Case cases[] = {
            // Joints require the body through their abstract base.
            {TypeOf<RulesJoint>(), "RulesBody"},
            {TypeOf<RulesHingeJoint>(), "RulesBody"},
            {TypeOf<RulesBoxCollider>(), "Transform"},
            // Its own row and its base's row.
            {TypeOf<RulesBridge2D>(), "RulesBody Transform"},
            {TypeOf<RulesAudioFilter>(), "RulesAudioBase"},
            {TypeOf<RulesAudioSource>(), ""},
            {TypeOf<Transform>(), ""},
            // A row naming a type this build does not register adds nothing.
            {TypeOf<RulesSkybox>(), ""},
            {TypeOf<RulesStrippedComponent>(), ""},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(std::string(c.type->GetName()) + ": " + c.required,
                        std::string(c.type->GetName()) + ": " +
                            TypeSetNames(FindRequiredComponentsForComponent(c.type)));

        ComponentTypeSet closure;
        FindAllRequiredComponentsRecursive(TypeOf<RulesHingeJoint>(), closure);
        CHECK_EQUAL("RulesBody RulesHingeJoint Transform", TypeSetNames(closure));
        ComponentTypeSet bridge;
        FindAllRequiredComponentsRecursive(TypeOf<RulesBridge2D>(), bridge);
        CHECK_EQUAL("RulesBody RulesBridge2D Transform", TypeSetNames(bridge));
    }

    TEST_FIXTURE(RulesFixture, Conflicts_StoreTheSecondTypeOnly_AndMultipleInclusionIsExact)
    {
        // Inherited from the abstract first type; the second type is stored as
        // named, not its derived types.
        CHECK_EQUAL("RulesBody2D RulesCircleCollider2D",
                    TypeSetNames(FindConflictingComponents(TypeOf<RulesSphereCollider>())));
        CHECK_EQUAL("RulesBody RulesCollider RulesJoint",
                    TypeSetNames(FindConflictingComponents(TypeOf<RulesBridge2D>())));
        CHECK_EQUAL("RulesEffector", TypeSetNames(FindConflictingComponents(TypeOf<RulesPointEffector>())));
        CHECK_EQUAL("", TypeSetNames(FindConflictingComponents(TypeOf<RulesSkybox>())));

        CHECK(DoesComponentAllowMultipleInclusion(TypeOf<RulesBoxCollider>()));
        CHECK(!DoesComponentAllowMultipleInclusion(TypeOf<RulesCollider>()));
        CHECK(!DoesComponentAllowMultipleInclusion(TypeOf<RulesJoint>()));

        // The replacement set stays empty in the engine; one of our own shows
        // the walk up the base chain, which stops before Object.
        CHECK(GetAllowComponentReplacementClass(TypeOf<RulesBoxCollider>()) == nullptr);
        ComponentRequirementTables replacing;
        replacing.AddAllowComponentReplacement(TypeOf<RulesCollider>());
        replacing.AddAllowComponentReplacement(TypeOf<Object>());
        CHECK(replacing.GetAllowComponentReplacementClass(TypeOf<RulesBoxCollider>()) == TypeOf<RulesCollider>());
        CHECK(replacing.GetAllowComponentReplacementClass(TypeOf<RulesBody>()) == nullptr);
        CHECK(replacing.GetAllowComponentReplacementClass(TypeOf<Object>()) == nullptr);
    }

    TEST_FIXTURE(RulesFixture, CanAddComponent_FollowsMultiplicityAndConflicts)
    {
        struct Case
        {
            const char* label;
            std::vector<const Kavex::Type*> existing;
            const Kavex::Type* type;
            bool allowed;
        };
        const Kavex::Type* const transform = TypeOf<Transform>();
        const Case cases[] = {
            {"second transform", {transform, TypeOf<RulesMeshRenderer>(), TypeOf<RulesSkybox>()}, transform, false},
            {"second skybox",
             {transform, TypeOf<RulesMeshRenderer>(), TypeOf<RulesSkybox>()},
             TypeOf<RulesSkybox>(),
             true},
            {"second mesh renderer", {transform, TypeOf<RulesMeshRenderer>()}, TypeOf<RulesMeshRenderer>(), false},
            {"sprite beside mesh renderer",
             {transform, TypeOf<RulesMeshRenderer>()},
             TypeOf<RulesSpriteRenderer>(),
             false},
            {"mesh renderer beside sprite",
             {transform, TypeOf<RulesSpriteRenderer>()},
             TypeOf<RulesMeshRenderer>(),
             false},
            {"3D body beside 2D body", {transform, TypeOf<RulesBody2D>()}, TypeOf<RulesBody>(), false},
            {"3D collider beside 2D body", {transform, TypeOf<RulesBody2D>()}, TypeOf<RulesBoxCollider>(), false},
            {"joint beside 2D collider",
             {transform, TypeOf<RulesCircleCollider2D>()},
             TypeOf<RulesHingeJoint>(),
             false},
            {"2D body beside joint", {transform, TypeOf<RulesSpringJoint>()}, TypeOf<RulesBody2D>(), false},
            {"2D derived beside 3D body", {transform, TypeOf<RulesBody>()}, TypeOf<RulesBridge2D>(), false},
            {"effector beside effector", {transform, TypeOf<RulesAreaEffector>()}, TypeOf<RulesPointEffector>(), false},
            {"derived of a present base", {transform, TypeOf<RulesBody2D>()}, TypeOf<RulesBody2D>(), false},
            {"another box collider", {transform, TypeOf<RulesBoxCollider>()}, TypeOf<RulesBoxCollider>(), true},
            {"sphere beside box", {transform, TypeOf<RulesBoxCollider>()}, TypeOf<RulesSphereCollider>(), true},
            {"2D body on a bare game object", {}, TypeOf<RulesBody2D>(), true},
            {"null type", {transform}, nullptr, false},
        };
        for (const Case& c : cases)
        {
            GameObject& gameObject = NewGameObject(c.label);
            for (const Kavex::Type* type : c.existing)
                Attach(gameObject, type);
            CHECK_EQUAL(Verdict(c.label, c.allowed), Verdict(c.label, CanAddComponent(gameObject, c.type)));
        }

        GameObject& gameObject = NewGameObject("counted");
        Attach(gameObject, transform);
        Kavex::Component& box = Attach(gameObject, TypeOf<RulesBoxCollider>());
        Attach(gameObject, TypeOf<RulesSkybox>());
        Attach(gameObject, TypeOf<RulesSphereCollider>());
        CHECK_EQUAL(2, CountDerivedComponents(gameObject, TypeOf<RulesCollider>()));
        CHECK_EQUAL(4, CountDerivedComponents(gameObject, TypeOf<Kavex::Component>()));
        CHECK_EQUAL(&box, FindConflictingComponent(gameObject, TypeOf<RulesBody2D>()));
        CHECK(FindConflictingComponent(gameObject, TypeOf<RulesSkybox>()) == nullptr);
    }

    TEST(EngineModuleSpec_HoldsTheEnginesRulesInOrder)
    {
        const EngineModuleSpec& spec = GetEngineModuleSpec();
        CHECK_EQUAL(89u, spec.requiredComponentCount);
        CHECK(&GetEngineModuleSpec() == &spec);
        // Rules by their number in the table (from 1): the first and the
        // last, those that require something other than a transform, the
        // joint rules, the text element and the repeats.
        struct Case
        {
            size_t number;
            const Kavex::Type* component;
            const Kavex::Type* required;
        };
        const Case cases[] = {
            {1, TypeOf<BillboardRenderer>(), TypeOf<Transform>()},
            {3, TypeOf<FlareLayer>(), TypeOf<Camera>()},
            {13, TypeOf<GUILayer>(), TypeOf<Camera>()},
            {15, TypeOf<SpriteRenderer>(), TypeOf<Transform>()},
            {16, TypeOf<SpriteRenderer>(), TypeOf<Transform>()},
            {19, TypeOf<ParticleSystemRenderer>(), TypeOf<Transform>()},
            {20, TypeOf<ParticleSystemRenderer>(), TypeOf<Transform>()},
            {23, TypeOf<Kavex::Joint>(), TypeOf<Rigidbody>()},
            {24, TypeOf<Kavex::HingeJoint>(), TypeOf<Rigidbody>()},
            {25, TypeOf<Kavex::SpringJoint>(), TypeOf<Rigidbody>()},
            {26, TypeOf<Kavex::FixedJoint>(), TypeOf<Rigidbody>()},
            {27, TypeOf<Kavex::CharacterJoint>(), TypeOf<Rigidbody>()},
            {28, TypeOf<Kavex::ConfigurableJoint>(), TypeOf<Rigidbody>()},
            {30, TypeOf<Collider>(), TypeOf<Transform>()},
            {42, TypeOf<CompositeCollider2D>(), TypeOf<Rigidbody2D>()},
            {43, TypeOf<CompositeCollider2D>(), TypeOf<Transform>()},
            {69, TypeOf<Kavex::Cloth>(), TypeOf<Transform>()},
            {70, TypeOf<Kavex::Cloth>(), TypeOf<SkinnedMeshRenderer>()},
            {78, TypeOf<AudioChorusFilter>(), TypeOf<AudioBehaviour>()},
            {80, TypeOf<GUIText>(), TypeOf<Transform>()},
            {81, TypeOf<TextRenderingPrivate::TextMesh>(), TypeOf<Transform>()},
            {82, TypeOf<TextRenderingPrivate::TextMesh>(), TypeOf<MeshRenderer>()},
            {83, TypeOf<UI::Canvas>(), TypeOf<UI::RectTransform>()},
            {89, TypeOf<SpriteMask>(), TypeOf<Transform>()},
        };
        for (const Case& c : cases)
        {
            if (c.number > spec.requiredComponentCount)
                continue;
            const ComponentRequirementPair& rule = spec.requiredComponents[c.number - 1];
            CHECK_MSG(rule.component == c.component && rule.required == c.required,
                      ("rule " + std::to_string(c.number)).c_str());
        }
        // Every rule whose two types this build registers is in the engine's
        // tables, for the component and every type derived from it.
        for (size_t i = 0; i < spec.requiredComponentCount; ++i)
        {
            const ComponentRequirementPair& rule = spec.requiredComponents[i];
            if (rule.component->GetRuntimeTypeIndex() == RTTI::DefaultTypeIndex ||
                rule.required->GetRuntimeTypeIndex() == RTTI::DefaultTypeIndex)
                continue;
            dynamic_array<const Kavex::Type*> derived(kMemTempAlloc);
            rule.component->FindAllDerivedClasses(derived, Kavex::Type::kBothAbstractAndNonAbstract);
            derived.push_back(rule.component);
            for (const Kavex::Type* type : derived)
                CHECK_MSG(FindRequiredComponentsForComponent(type).count(rule.required) != 0,
                          (std::string(type->GetName()) + " requires " + rule.required->GetName()).c_str());
        }
    }

    TEST(EngineTables_KnowOnlyRegisteredTypes_AndThePrimitiveComponents)
    {
        CHECK_EQUAL("", TypeSetNames(FindRequiredComponentsForComponent(TypeOf<Transform>())));
        // The rect transform is a transform: nothing requires it but the
        // canvas, which this build does not register.
        CHECK_EQUAL("", TypeSetNames(FindRequiredComponentsForComponent(TypeOf<UI::RectTransform>())));
        CHECK(!DoesComponentAllowMultipleInclusion(TypeOf<Transform>()));
        CHECK(GetAllowComponentReplacementClass(TypeOf<Transform>()) == nullptr);
    }
}
