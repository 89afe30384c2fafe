#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/GameCode/ComponentRulesTestClasses.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Graphics/MainCamera.h"
#include "Runtime/Graphics/Primitives.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::vector<std::string> UtilityEvents;
} // namespace

UNIT_TEST_SUITE(GameObjectUtility)
{
    TEST_FIXTURE(GameObjectFixture, CreateGameObject_IsActive_WithATransformFirst_ThenTheNamedComponents)
    {
        GameObject& gameObject =
            CreateGameObject("made", "Transform", "GameObjectTestPlainComponent", "GameObjectTestComponent", nullptr);
        Track(gameObject);
        CHECK(gameObject.IsActive());
        CHECK_EQUAL("made", gameObject.GetName());
        CHECK_EQUAL(3, gameObject.GetComponentCount());
        CHECK(gameObject.GetComponentAtIndex(0).GetType() == TypeOf<Transform>());
        CHECK(gameObject.GetComponentAtIndex(1).GetType() == TypeOf<GameObjectTestPlainComponent>());
        CHECK(gameObject.GetComponentAtIndex(2).GetType() == TypeOf<GameObjectTestComponent>());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Can't add component because class 'NoSuchClass' doesn't exist!");
        AddComponents(gameObject, "NoSuchClass", nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Can't add component because 'GameObject' is not derived from Component.");
        AddComponents(gameObject, "GameObject", nullptr);
        CHECK_EQUAL(3, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, AddComponentUnchecked_AnnouncesTheNewComponent_ThenWakesItAsCreated)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "listener");
        events.clear();
        Kavex::Component* added = AddComponentUnchecked(gameObject, TypeOf<GameObjectTestPlainComponent>());
        CHECK(added != nullptr);
        CHECK_EQUAL(2, gameObject.GetComponentIndex(added));
        CHECK(events == UtilityEvents({"listener:OnDidAddComponent(GameObjectTestPlainComponent)"}));
        // Abstract types produce nothing.
        CHECK(AddComponentUnchecked(gameObject, TypeOf<Behaviour>()) == nullptr);
        CHECK_EQUAL(3, gameObject.GetComponentCount());
    }
}

UNIT_TEST_SUITE(AddingComponents)
{
    TEST_FIXTURE(RulesFixture, AddComponent_Refusals_LeaveTheGameObjectUnchanged_WithTheirMessage)
    {
        struct Case
        {
            std::vector<const Kavex::Type*> existing;
            const Kavex::Type* type;
            const char* message;
        };
        const Kavex::Type* const transform = TypeOf<Transform>();
        const Case cases[] = {
            {{transform},
             TypeOf<RulesCollider>(),
             "Cannot add component of type 'RulesCollider' because it is abstract. Add component of type that is "
             "derived from 'RulesCollider' instead."},
            {{transform, TypeOf<RulesBody2D>()},
             TypeOf<RulesBoxCollider>(),
             "Can't add component 'RulesBoxCollider' to go because it conflicts with the existing 'RulesBody2D' "
             "derived "
             "component!"},
            {{transform, TypeOf<RulesBody2D>()},
             TypeOf<RulesHingeJoint>(),
             "Can't add component 'RulesHingeJoint' to go because it conflicts with the existing 'RulesBody2D' derived "
             "component!"},
            {{transform, TypeOf<RulesAreaEffector>()},
             TypeOf<RulesPointEffector>(),
             "Can't add component 'RulesPointEffector' to go because it conflicts with the existing "
             "'RulesAreaEffector' "
             "derived component!"},
            {{transform, TypeOf<RulesMeshRenderer>()},
             TypeOf<RulesMeshRenderer>(),
             "Can't add component 'RulesMeshRenderer' to go because such a component is already added to the game "
             "object!"},
            {{transform},
             transform,
             "Can't add component 'Transform' to go because such a component is already added to the game object!"},
            // The plan refuses a requirement that conflicts with the request
            // itself: nothing is produced, not even the request.
            {{transform},
             TypeOf<RulesBridge2D>(),
             "Can't add component 'RulesBody' to go because it conflicts with the 'RulesBody2D' derived component!"},
            // A requirement that is abstract names every concrete type below it,
            // in type order.
            {{transform},
             TypeOf<RulesAudioFilter>(),
             "Adding component failed. Add required component of type 'RulesAudioListener' or 'RulesAudioSource' to "
             "the game object 'go' first."},
            {{transform},
             TypeOf<GameObject>(),
             "Can't add component because 'GameObject' is not derived from Component."},
        };
        for (const Case& c : cases)
        {
            GameObject& gameObject = NewGameObject("go");
            gameObject.Activate();
            for (const Kavex::Type* type : c.existing)
                Attach(gameObject, type);
            const std::string before = ComponentNames(gameObject);
            const size_t objectsBefore = Object::GetLoadedObjectCount();
            core::string error("stale text");
            CHECK(AddComponent(gameObject, c.type, nullptr, &error) == nullptr);
            CHECK_EQUAL(c.message, error);
            CHECK_EQUAL(before, ComponentNames(gameObject));
            CHECK_EQUAL(objectsBefore, Object::GetLoadedObjectCount());
            CHECK(!WillAddComponentChangeTransform(gameObject, c.type));
            // Without an error string the refusal is only the null result.
            CHECK(AddComponent(gameObject, c.type, nullptr, nullptr) == nullptr);
        }
    }

    TEST_FIXTURE(RulesFixture, AddComponent_IsRefusedOnGameObjectsBeingDestroyed_OrGeneratedPrefabs)
    {
        GameObject& doomed = NewGameObject("doomed");
        doomed.WillDestroyGameObject();
        core::string error;
        CHECK(AddComponent(doomed, TypeOf<RulesSkybox>(), nullptr, &error) == nullptr);
        CHECK_EQUAL("Can't add component to object that is being destroyed.", error);
        CHECK_EQUAL(0, doomed.GetComponentCount());

        GameObject& generated = NewGameObject("generated");
        generated.SetHideFlagsObjectOnly(Object::kNotEditable);
        generated.SetIsPersistent(true);
        CHECK(AddComponent(generated, TypeOf<RulesSkybox>(), nullptr, &error) == nullptr);
        CHECK_EQUAL("Can't add component 'RulesSkybox' to generated because the game object is a generated prefab and "
                    "can only be modified through an AssetPostprocessor.",
                    error);
        generated.SetIsPersistent(false);
        // Not editable alone is not a generated prefab.
        CHECK(AddComponent(generated, TypeOf<RulesSkybox>(), nullptr, &error) != nullptr);
        generated.SetHideFlagsObjectOnly(Object::kHideFlagsNone);
    }

    TEST_FIXTURE(RulesFixture, AddComponent_AttachesRequirementsFirst_EachThroughTheWholeLifecycle)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "listener");
        events.clear();
        core::string error;
        Kavex::Component* hinge = AddComponent(gameObject, TypeOf<RulesHingeJoint>(), nullptr, &error);
        CHECK(hinge != nullptr && hinge->GetType() == TypeOf<RulesHingeJoint>());
        CHECK_EQUAL("", error);
        CHECK_EQUAL("Transform GameObjectTestComponent RulesBody RulesHingeJoint", ComponentNames(gameObject));
        // Produced and reset, attached (woken for an active game object),
        // reset and smart-reset, announced, woken as created from code.
        CHECK(events ==
              UtilityEvents({"RulesBody:Reset", "RulesBody:awake8", "RulesBody:Reset", "RulesBody:SmartReset",
                             "listener:OnDidAddComponent(RulesBody)", "RulesBody:awake4", "RulesHingeJoint:Reset",
                             "RulesHingeJoint:awake8", "RulesHingeJoint:Reset", "RulesHingeJoint:SmartReset",
                             "listener:OnDidAddComponent(RulesHingeJoint)", "RulesHingeJoint:awake4"}));

        // The body is there now: a second joint comes alone.
        CHECK(AddComponent(gameObject, TypeOf<RulesSpringJoint>(), nullptr, &error) != nullptr);
        CHECK_EQUAL("Transform GameObjectTestComponent RulesBody RulesHingeJoint RulesSpringJoint",
                    ComponentNames(gameObject));

        // A game object without a transform gets one first, in front.
        GameObject& bare = NewGameObject("bare");
        CHECK(AddComponent(bare, TypeOf<RulesMeshRenderer>(), nullptr, nullptr) != nullptr);
        CHECK_EQUAL("Transform RulesMeshRenderer", ComponentNames(bare));
    }

    TEST_FIXTURE(RulesFixture, AddComponentsByName_LogEachRefusal_AndGoOnWithTheNext)
    {
        GameObject& gameObject = CreateGameObject("go", "Transform", nullptr);
        Track(gameObject);
        CHECK(gameObject.IsActive());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Can't add component 'Transform'");
        AddComponents(gameObject, "Transform", nullptr);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK(AddComponent(gameObject, "RulesMeshRenderer") != nullptr);
        CHECK_EQUAL(2, gameObject.GetComponentCount());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Can't add component 'Transform'");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Can't add component 'RulesMeshRenderer'");
        AddComponents(gameObject, "Transform", "RulesMeshRenderer", "RulesSkybox", nullptr);
        CHECK_EQUAL("Transform RulesMeshRenderer RulesSkybox", ComponentNames(gameObject));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Can't add component 'RulesSpriteRenderer' to go because it conflicts with the "
                                     "existing 'RulesMeshRenderer' derived component!");
        AddComponents(gameObject, "RulesSpriteRenderer", nullptr);
        CHECK_EQUAL(3, gameObject.GetComponentCount());
        AddComponents(gameObject, "KavexEngine.RulesSkybox", nullptr);
        CHECK_EQUAL("Transform RulesMeshRenderer RulesSkybox RulesSkybox", ComponentNames(gameObject));
        AddComponents(gameObject, nullptr);
        CHECK_EQUAL(4, gameObject.GetComponentCount());

        core::string error;
        CHECK(AddComponent(gameObject, "KavexEngine.NoSuchClass", &error) == nullptr);
        CHECK_EQUAL("Can't add component because class 'NoSuchClass' doesn't exist!", error);
        CHECK(AddComponent(gameObject, "GameObject", &error) == nullptr);
        CHECK_EQUAL("Can't add component because 'GameObject' is not derived from Component.", error);
        // Names are exact.
        CHECK(AddComponent(gameObject, "rulesskybox", &error) == nullptr);
        CHECK_EQUAL("Can't add component because class 'rulesskybox' doesn't exist!", error);
    }

    TEST_FIXTURE(RulesFixture, ComponentsMadeInASmartReset_ComeWithTheComponent)
    {
        GameObject& gameObject = CreateGameObject("particles", "Transform", "RulesParticles", nullptr);
        Track(gameObject);
        CHECK_EQUAL("Transform RulesParticles RulesParticlesRenderer", ComponentNames(gameObject));
    }

    TEST_FIXTURE(RulesFixture, AddingARectTransform_ReplacesTheTransform)
    {
        GameObject& gameObject = NewGameObjectWithTransform("ui");
        const int oldTransformID = gameObject.GetComponentAtIndex(0).GetInstanceID();
        CHECK(WillAddComponentChangeTransform(gameObject, TypeOf<RulesCanvas>()));
        CHECK(!WillAddComponentChangeTransform(gameObject, TypeOf<RulesSkybox>()));
        CHECK(!WillAddComponentChangeTransform(gameObject, nullptr));
        CHECK_EQUAL("Transform", ComponentNames(gameObject));

        CHECK(AddComponent(gameObject, TypeOf<RulesCanvas>(), nullptr, nullptr) != nullptr);
        CHECK_EQUAL("RectTransform RulesCanvas", ComponentNames(gameObject));
        CHECK(Object::IDToPointer(oldTransformID) == nullptr);
        // Now it holds a rect transform, so nothing changes the transform.
        CHECK(!WillAddComponentChangeTransform(gameObject, TypeOf<RulesCanvas>()));
    }

    TEST_FIXTURE(RulesFixture, AddComponentUnchecked_RefusesASecondTransform_AndWhatCannotBeProduced)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        const ScriptingClassPtr noScript = nullptr;
        core::string error;
        CHECK(AddComponentUnchecked(gameObject, TypeOf<Transform>(), noScript, &error) == nullptr);
        CHECK_EQUAL("Can't add a Transform component because one is already added.", error);
        CHECK(AddComponentUnchecked(gameObject, TypeOf<RulesCollider>(), noScript, &error) == nullptr);
        CHECK_EQUAL(Format("Failure to create component of type 'RulesCollider' (0x%08X)", 993006).c_str(), error);
        CHECK(AddComponentUnchecked(gameObject, nullptr, noScript, &error) == nullptr);
        CHECK_EQUAL(1, gameObject.GetComponentCount());

        // No rules: a conflicting component goes in all the same.
        Attach(gameObject, TypeOf<RulesBody2D>());
        CHECK(AddComponentUnchecked(gameObject, TypeOf<RulesBody>(), noScript, &error) != nullptr);
        CHECK_EQUAL("Transform RulesBody2D RulesBody", ComponentNames(gameObject));

        GameObject& bare = NewGameObject("bare");
        Transform* transform = AddTransformComponentUnchecked(bare, TypeOf<Transform>());
        CHECK(transform != nullptr);
        CHECK_EQUAL(0, bare.GetComponentIndex(transform));
        CHECK(AddTransformComponentUnchecked(bare, TypeOf<RulesSkybox>()) == nullptr);
        CHECK_EQUAL(1, bare.GetComponentCount());
    }

    TEST_FIXTURE(RulesFixture, ScriptableObjectsOfNonBehaviourTypes_AreRefusedBeforeAnythingIsProduced)
    {
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        core::string error;
        CHECK(CreateScriptableObjectUnchecked(TypeOf<RulesSkybox>(), nullptr, &error) == nullptr);
        CHECK_EQUAL("Can't create a scriptable object of type 'RulesSkybox' because it does not derive from "
                    "MonoBehaviour.",
                    error);
        CHECK(CreateScriptableObjectUnchecked(nullptr, nullptr, nullptr) == nullptr);
        CHECK_EQUAL(objectsBefore, Object::GetLoadedObjectCount());
        CHECK(!SetupScriptForMonoBehaviour(nullptr, nullptr, nullptr));

        // A script behaviour is made, outside any game object; without a
        // class it is reported as missing its script.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object '<null>') is missing!");
        Object* behaviour = CreateScriptableObjectUnchecked(TypeOf<MonoBehaviour>(), nullptr, &error);
        CHECK(behaviour != nullptr);
        if (behaviour != nullptr)
        {
            Track(*behaviour);
            CHECK(static_cast<MonoBehaviour*>(behaviour)->GetGameObjectPtr() == nullptr);
        }
    }

    TEST_FIXTURE(GameObjectFixture, ScriptBehaviours_AreAddedMoreThanOnce_AndNamedAsScripts)
    {
        DelayedCallManagerTestScope delayedCalls;
        // The engine's own rules.
        GameObject& gameObject = NewGameObjectWithTransform("go");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object 'go') is missing!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object 'go') is missing!");
        Kavex::Component* first = AddComponent(gameObject, "MonoBehaviour");
        Kavex::Component* second = AddComponent(gameObject, TypeOf<MonoBehaviour>(), nullptr, nullptr);
        CHECK(first != nullptr && second != nullptr);
        CHECK_EQUAL("Transform MonoBehaviour MonoBehaviour", RulesFixture::ComponentNames(gameObject));
        if (first != nullptr)
        {
            CHECK_EQUAL(" (Script)", GetComponentOrScriptName(*first));
            CHECK(CanRemoveComponent(*first, nullptr));
        }

        // A class without a script asset is given to the one behaviour made
        // for it.
        ScriptingClassPtr scriptClass = TestScripts::GetClass("LifecycleRecorder");
        GameObject& scripted = NewGameObjectWithTransform("scripted");
        Kavex::Component* behaviour = AddComponent(scripted, TypeOf<MonoBehaviour>(), scriptClass, nullptr);
        CHECK_EQUAL("Transform MonoBehaviour", RulesFixture::ComponentNames(scripted));
        CHECK(behaviour != nullptr && static_cast<MonoBehaviour*>(behaviour)->GetClass() == scriptClass);
    }

    TEST_FIXTURE(RulesFixture, CanRemoveComponent_WhileNothingDependsOnItsKind)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        core::string error("untouched");
        Kavex::Component& loose = NewComponent<RulesSkybox>();
        CHECK(!CanRemoveComponent(loose, &error));
        CHECK_EQUAL("untouched", error);

        CHECK(!CanRemoveComponent(gameObject.GetComponentAtIndex(0), &error));
        CHECK_EQUAL("Can't destroy Transform component of 'go'. If you want to destroy the game object, please call "
                    "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                    error);

        Kavex::Component* hinge = AddComponent(gameObject, TypeOf<RulesHingeJoint>(), nullptr, nullptr);
        Kavex::Component& body = *gameObject.QueryComponentByType(TypeOf<RulesBody>());
        CHECK(!CanRemoveComponent(body, &error));
        CHECK_EQUAL("Can't remove RulesBody because RulesHingeJoint depends on it", error);
        AddComponent(gameObject, TypeOf<RulesSpringJoint>(), nullptr, nullptr);
        CHECK(!CanReplaceComponent(body, TypeOf<RulesBody>(), &error));
        CHECK_EQUAL("Can't remove RulesBody because RulesHingeJoint, RulesSpringJoint depends on it", error);
        CHECK(CanRemoveComponent(*hinge, &error));
        CHECK_EQUAL("", error);

        // A second body of the same kind keeps the joints satisfied.
        Kavex::Component& secondBody = Attach(gameObject, TypeOf<RulesBody>());
        CHECK(CanRemoveComponent(body, &error));
        CHECK(CanRemoveComponent(secondBody, nullptr));

        GameObject& plain = NewGameObjectWithTransform("plain");
        Kavex::Component* box = AddComponent(plain, TypeOf<RulesBoxCollider>(), nullptr, nullptr);
        CHECK(CanRemoveComponent(*box, nullptr));
        CHECK_EQUAL("RulesBoxCollider", GetComponentOrScriptName(*box));
    }
}

namespace
{
// Puts a built-in table of its own in place, whose meshes of the primitives
// and default material are objects made in memory, and restores the
// process's table afterwards.
class BuiltinPrimitiveResourcesFixture : public GameObjectFixture
{
public:
    static constexpr const char* kMeshNames[] = {"New-Sphere.fbx", "New-Capsule.fbx", "New-Cylinder.fbx",
                                                 "Cube.fbx",       "New-Plane.fbx",   "Quad.fbx"};
    static constexpr const char* kMaterialName = "Default-Material.mat";

    // Until RegisterResources the table is as the process creates it:
    // empty, its lookups silently null.
    BuiltinPrimitiveResourcesFixture() : previous(SwapBuiltinResourceManager(&resources)) {}

    void RegisterResources()
    {
        resources.InitializeResources("Library/primitive test resources");
        for (const char* name : kMeshNames)
        {
            Mesh& mesh = NewComponent<Mesh>();
            mesh.SetName(name);
            resources.RegisterResource(TypeOf<Mesh>(), name, mesh);
        }
        Material& material = NewComponent<Material>();
        material.SetName(kMaterialName);
        resources.RegisterResource(TypeOf<Material>(), kMaterialName, material);
    }

    ~BuiltinPrimitiveResourcesFixture() { SwapBuiltinResourceManager(previous); }

    BuiltinResourceManager resources;
    BuiltinResourceManager* previous;
};
} // namespace

UNIT_TEST_SUITE(CreatingGameObjects)
{
    TEST_FIXTURE(GameObjectFixture, CreateGameObject_IsActiveBeforeItsComponentsCome)
    {
        GameObject& gameObject = CreateGameObject("TestGameObject", "Transform", "MeshRenderer", nullptr);
        Track(gameObject);
        CHECK_EQUAL("TestGameObject", gameObject.GetName());
        CHECK(gameObject.IsActive());
        CHECK_EQUAL("Transform MeshRenderer", RulesFixture::ComponentNames(gameObject));

        for (const char* name : {"scripted", static_cast<const char*>(nullptr)})
        {
            GameObject& fromScript = MonoCreateGameObject(name);
            Track(fromScript);
            CHECK_EQUAL(name != nullptr ? name : "New Game Object", fromScript.GetName());
            CHECK(fromScript.IsActive());
            CHECK_EQUAL("Transform", RulesFixture::ComponentNames(fromScript));
        }

        // The engine's rules: a mesh filter brings the transform with it.
        GameObject& filtered = CreateGameObject("filtered", "MeshFilter", nullptr);
        Track(filtered);
        CHECK_EQUAL("Transform MeshFilter", RulesFixture::ComponentNames(filtered));
    }

    TEST_FIXTURE(GameObjectFixture, CreateGameObjectWithHideFlags_SetsThemFirst_AndActivatesOnlyWhenAsked)
    {
        for (bool activate : {true, false})
        {
            GameObject& gameObject = CreateGameObjectWithHideFlags("hidden", activate, 2, nullptr);
            Track(gameObject);
            CHECK_EQUAL(activate, gameObject.IsActive());
            CHECK_EQUAL(2, static_cast<int>(gameObject.GetHideFlags()));
            CHECK_EQUAL(0, gameObject.GetComponentCount());
        }
        // Components take the game object's hide flags.
        GameObject& withTransform = CreateGameObjectWithHideFlags("hidden", true, 2, "Transform", nullptr);
        Track(withTransform);
        CHECK_EQUAL(2, static_cast<int>(withTransform.GetComponentAtIndex(0).GetHideFlags()));
    }

    TEST_FIXTURE(GameObjectFixture, ResettingGameObjects_RenamesThem_AndActivatesOnlyInActivateGameObject)
    {
        GameObject& renamed = NewGameObject("old");
        SetNameAndResetGameObject(renamed, "renamed");
        CHECK_EQUAL("renamed", renamed.GetName());
        CHECK(!renamed.IsActive());
        ActivateGameObject(renamed, "activated");
        CHECK_EQUAL("activated", renamed.GetName());
        CHECK(renamed.IsActive());

        GameObjectTestComponent& component = NewComponent<GameObjectTestComponent>("reset");
        SmartResetObject(component);
        CHECK(events == UtilityEvents({"reset:awake0"}));
    }

    TEST_FIXTURE(BuiltinPrimitiveResourcesFixture, CreatePrimitive_CarriesMeshColliderRendererAndDefaultMaterial)
    {
        RegisterResources();
        struct Case
        {
            int type;
            const char* name;
            const char* components;
            float capsuleHeight; // 0: no capsule
        };
        const Case cases[] = {
            {kPrimitiveSphere, "Sphere", "Transform MeshFilter SphereCollider MeshRenderer", 0.0f},
            {kPrimitiveCapsule, "Capsule", "Transform MeshFilter CapsuleCollider MeshRenderer", 2.0f},
            {kPrimitiveCylinder, "Cylinder", "Transform MeshFilter CapsuleCollider MeshRenderer", 2.0f},
            {kPrimitiveCube, "Cube", "Transform MeshFilter BoxCollider MeshRenderer", 0.0f},
            {kPrimitivePlane, "Plane", "Transform MeshFilter MeshCollider MeshRenderer", 0.0f},
            {kPrimitiveQuad, "Quad", "Transform MeshFilter MeshCollider MeshRenderer", 0.0f},
        };
        Material* defaultMaterial = Material::GetDefaultDiffuseMaterial();
        CHECK(defaultMaterial != nullptr);
        for (const Case& c : cases)
        {
            GameObject* primitive = CreatePrimitive(c.type);
            CHECK(primitive != nullptr);
            if (primitive == nullptr)
                continue;
            Track(*primitive);
            CHECK_EQUAL(c.name, primitive->GetName());
            CHECK(primitive->IsActive());
            CHECK_EQUAL(c.components, RulesFixture::ComponentNames(*primitive));
            Mesh* mesh = primitive->GetComponent<MeshFilter>().GetSharedMesh();
            CHECK_EQUAL(kMeshNames[c.type], mesh != nullptr ? mesh->GetName() : "<none>");
            Renderer& renderer = primitive->GetComponent<Renderer>();
            CHECK_EQUAL(1, renderer.GetMaterialCount());
            CHECK(renderer.GetMaterial(0) == PPtr<Material>(defaultMaterial));
            if (c.capsuleHeight != 0.0f)
                CHECK_EQUAL(c.capsuleHeight, primitive->GetComponent<CapsuleCollider>().GetHeight());
        }

        GameObject* named = CreatePrimitive("Named", kPrimitiveCylinder);
        CHECK(named != nullptr);
        if (named != nullptr)
        {
            Track(*named);
            CHECK_EQUAL("Named", named->GetName());
        }
    }

    TEST_FIXTURE(BuiltinPrimitiveResourcesFixture,
                 CreatePrimitive_OfAnUnknownShapeCreatesNothing_AndMissingResourcesAreEmpty)
    {
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        for (int type : {-1, 6, 1000})
            CHECK(CreatePrimitive(type) == nullptr);
        CHECK(CreatePrimitive("Nothing", 6) == nullptr);
        CHECK_EQUAL(objectsBefore, Object::GetLoadedObjectCount());

        // Without the built-in resources the references are empty.
        GameObject* cube = CreatePrimitive(kPrimitiveCube);
        CHECK(cube != nullptr);
        if (cube == nullptr)
            return;
        Track(*cube);
        CHECK(cube->GetComponent<MeshFilter>().GetSharedMesh() == PPtr<Mesh>());
        CHECK_EQUAL(1, cube->GetComponent<Renderer>().GetMaterialCount());
        CHECK(cube->GetComponent<Renderer>().GetMaterial(0) == PPtr<Material>());
    }

    TEST(EngineTables_RequireTheTransformForRenderersFiltersAndColliders)
    {
        const Kavex::Type* const types[] = {TypeOf<MeshFilter>(),   TypeOf<MeshRenderer>(),   TypeOf<Renderer>(),
                                            TypeOf<BoxCollider>(),  TypeOf<SphereCollider>(), TypeOf<CapsuleCollider>(),
                                            TypeOf<MeshCollider>(), TypeOf<Collider>()};
        for (const Kavex::Type* type : types)
        {
            const ComponentTypeSet& required = FindRequiredComponentsForComponent(type);
            CHECK_EQUAL(std::string(type->GetName()) + ": 1",
                        std::string(type->GetName()) + ": " + std::to_string(required.size()));
            CHECK(required.count(TypeOf<Transform>()) == 1);
        }
        CHECK(DoesComponentAllowMultipleInclusion(TypeOf<BoxCollider>()));
        CHECK(!DoesComponentAllowMultipleInclusion(TypeOf<Collider>()));
        CHECK(DoesComponentAllowMultipleInclusion(TypeOf<MonoBehaviour>()));
        CHECK(!DoesComponentAllowMultipleInclusion(TypeOf<MeshRenderer>()));
    }
}

namespace
{
// A tree of active game objects with transforms, each with a recording
// component labelled after it:
//   Root
//     Child      (Leaf below it)
//     Sibling
class FindingFixture : public GameObjectFixture
{
public:
    FindingFixture()
        : root(NewGameObjectWithTransform("Root")), child(NewGameObjectWithTransform("Child")),
          leaf(NewGameObjectWithTransform("Leaf")), sibling(NewGameObjectWithTransform("Sibling"))
    {
        AddNew<GameObjectTestComponent>(root, "Root");
        AddNew<GameObjectTestDerivedComponent>(child, "Child");
        AddNew<GameObjectTestComponent>(leaf, "Leaf");
        AddNew<GameObjectTestComponent>(sibling, "Sibling");
        child.GetTransform().SetParent(&root.GetTransform());
        leaf.GetTransform().SetParent(&child.GetTransform());
        sibling.GetTransform().SetParent(&root.GetTransform());
        events.clear();
    }

    static std::string Labels(const dynamic_array<Kavex::Component*>& components)
    {
        std::string labels;
        for (Kavex::Component* component : components)
        {
            GameObjectTestComponent* recorder = dynamic_pptr_cast<GameObjectTestComponent*>(component);
            labels += (labels.empty() ? "" : " ") + std::string(recorder != nullptr ? recorder->label : "?");
        }
        return labels;
    }
    std::string InChildren(GameObject& from, bool includeInactive,
                           const Kavex::Type* type = TypeOf<GameObjectTestComponent>())
    {
        dynamic_array<Kavex::Component*> found(kMemTempAlloc);
        GetComponentsInChildren(from, includeInactive, type, found);
        return Labels(found);
    }

    GameObject& root;
    GameObject& child;
    GameObject& leaf;
    GameObject& sibling;
};
} // namespace

UNIT_TEST_SUITE(FindingGameObjects)
{
    TEST_FIXTURE(GameObjectFixture, FindByTag_FindsActiveTaggedGameObjects_WhicheverWasFirst)
    {
        GameObject& taggedFirst = NewGameObjectWithTransform("taggedFirst", false);
        taggedFirst.SetTag(2);
        taggedFirst.Activate();
        GameObject& activatedFirst = NewGameObjectWithTransform("activatedFirst");
        activatedFirst.SetTag(2);
        GameObject& inactive = NewGameObjectWithTransform("inactive", false);
        inactive.SetTag(2);
        NewGameObjectWithTransform("untagged");

        dynamic_array<GameObject*> found(kMemTempAlloc);
        FindGameObjectsWithTag(2, found);
        CHECK_EQUAL(2u, found.size());
        CHECK(std::find(found.begin(), found.end(), &taggedFirst) != found.end());
        CHECK(std::find(found.begin(), found.end(), &activatedFirst) != found.end());
        CHECK(FindGameObjectWithTag(2) == found[0]);
        CHECK(FindGameObjectWithTag(0) == nullptr);
        CHECK(FindGameObjectWithTag(3) == nullptr);
        // This build has no camera, so nothing is the main camera.
        activatedFirst.SetTag(5);
        CHECK(FindMainCamera() == nullptr);

        taggedFirst.Deactivate(kNormalDeactivate);
        found.clear();
        FindGameObjectsWithTag(2, found);
        CHECK_EQUAL(0u, found.size());
    }

    TEST_FIXTURE(FindingFixture, GetComponentsInChildren_WalksDepthFirst_TestingEachGameObjectsActivity)
    {
        CHECK_EQUAL("Root Child Leaf Sibling", InChildren(root, false));
        CHECK_EQUAL("Child", InChildren(root, false, TypeOf<GameObjectTestDerivedComponent>()));
        CHECK_EQUAL("Leaf", InChildren(leaf, false));

        child.SetSelfActive(false);
        CHECK(!leaf.IsActive());
        CHECK_EQUAL("Root Sibling", InChildren(root, false));
        CHECK_EQUAL("Root Child Leaf Sibling", InChildren(root, true));
        root.SetSelfActive(false);
        CHECK_EQUAL("", InChildren(root, false));

        dynamic_array<Kavex::Component*> derived(kMemTempAlloc);
        GetComponentsInChildrenImpl<false>(root, TypeOf<GameObjectTestComponent>(), derived);
        CHECK_EQUAL("Root Child Leaf Sibling", Labels(derived));
        dynamic_array<Kavex::Component*> exact(kMemTempAlloc);
        GetComponentsInChildrenImpl<true>(root, TypeOf<GameObjectTestComponent>(), exact);
        CHECK_EQUAL("Root Leaf Sibling", Labels(exact));
    }

    TEST_FIXTURE(FindingFixture, FindAncestorComponent_StartsAtTheGameObject_AndWalksUp)
    {
        dynamic_array<Kavex::Component*> found(kMemTempAlloc);
        found.push_back(FindAncestorComponentImpl(leaf, TypeOf<GameObjectTestComponent>()));
        found.push_back(FindAncestorComponentImpl(leaf, TypeOf<GameObjectTestDerivedComponent>()));
        found.push_back(FindAncestorComponentExactTypeImpl(child, TypeOf<GameObjectTestComponent>()));
        found.push_back(FindAncestorComponentExactTypeImpl(leaf, TypeOf<GameObjectTestDerivedComponent>()));
        CHECK_EQUAL("Leaf Child Root Child", Labels(found));
        CHECK(FindAncestorComponentImpl(root, TypeOf<GameObjectTestDerivedComponent>()) == nullptr);

        // Native types are found as by type; a script behaviour needs a script.
        CHECK(GetComponentWithScript(child, TypeOf<GameObjectTestComponent>(), nullptr) ==
              child.QueryComponentByType(TypeOf<GameObjectTestComponent>()));
        // Without a class the behaviour reports its missing script.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The referenced script on this Behaviour (Game Object 'Child') is missing!");
        AddComponent(child, TypeOf<MonoBehaviour>(), nullptr, nullptr);
        CHECK(GetComponentWithScript(child, TypeOf<MonoBehaviour>(), nullptr) == nullptr);
        CHECK(FindAncestorComponentImpl(leaf, TypeOf<GameObjectTestPlainComponent>()) == nullptr);
    }

    TEST_FIXTURE(FindingFixture, CollectObjectHierarchy_LeavesOutHiddenObjects_AndTheSubtreesOfHiddenGameObjects)
    {
        const uint32_t hidden = Object::kDontSaveInEditor;
        child.SetHideFlagsObjectOnly(static_cast<Object::HideFlags>(hidden));
        sibling.GetComponentAtIndex(1).SetHideFlags(static_cast<Object::HideFlags>(hidden));
        dynamic_array<Object*> collected(kMemTempAlloc);
        CollectObjectHierarchyWithHideFlagFilter(root, hidden, collected);
        std::string names;
        for (Object* object : collected)
            names += std::string(names.empty() ? "" : " ") + object->GetTypeVirtualInternal()->GetName() + ":" +
                     object->GetName();
        CHECK_EQUAL("GameObject:Root Transform:Root GameObjectTestComponent:Root GameObject:Sibling "
                    "Transform:Sibling",
                    names);
        collected.clear();
        CollectObjectHierarchyWithHideFlagFilter(child, hidden, collected);
        CHECK_EQUAL(0u, collected.size());
        child.SetHideFlagsObjectOnly(Object::kHideFlagsNone);
    }

    TEST_FIXTURE(FindingFixture, HierarchyPaths_AndObjectDescriptions)
    {
        CHECK_EQUAL("Root/Child/Leaf", GetSceneHierarchyPath(&leaf));
        CHECK_EQUAL("Root/Child/Leaf", GetSceneHierarchyPath(&leaf.GetComponentAtIndex(1)));
        CHECK_EQUAL("Root", GetSceneHierarchyPath(&root));
        CHECK_EQUAL("Scene hierarchy path \"Root/Child\"", GetSceneHierarchyPathDescriptive(&child));
        CHECK(&leaf.GetTransform() == GetTransformFromComponentOrGameObject(&leaf));
        CHECK(&leaf.GetTransform() == GetTransformFromComponentOrGameObject(&leaf.GetComponentAtIndex(1)));

        Material& material = NewComponent<Material>();
        GameObjectTestComponent& loose = NewComponent<GameObjectTestComponent>();
        for (Object* object :
             {static_cast<Object*>(&material), static_cast<Object*>(&loose), static_cast<Object*>(nullptr)})
        {
            CHECK_EQUAL("", GetSceneHierarchyPath(object));
            CHECK_EQUAL("", GetSceneHierarchyPathDescriptive(object));
            CHECK(GetTransformFromComponentOrGameObject(object) == nullptr);
        }

        GameObject& player = NewGameObject("Player");
        CHECK_EQUAL("Player (KavexEngine.GameObject)", KavexObjectToString(&player));
        CHECK_EQUAL("Root (KavexEngine.Transform)", KavexObjectToString(&root.GetTransform()));
        CHECK_EQUAL("null", KavexObjectToString(nullptr));
    }

    TEST_FIXTURE(FindingFixture, SendMessageToEveryone_ReachesActiveGameObjectsOnly)
    {
        child.SetSelfActive(false);
        events.clear();
        MessageData data;
        SendMessageToEveryone(kLayerChanged, data);
        std::sort(events.begin(), events.end());
        CHECK(events == UtilityEvents({"Root:OnLayersChanged", "Sibling:OnLayersChanged"}));
    }

    TEST_FIXTURE(GameObjectFixture, ExtractTagErroringObject_ReportsEmptyAndUndefinedNames)
    {
        Object* previous = GetManagerFromContext(ManagerContext::kTagManager);
        TagManager& tags = NewComponent<TagManager>();
        tags.RegisterDefaultTagsAndLayerMasks();
        SetManagerPtrInContext(ManagerContext::kTagManager, &tags);

        GameObject& context = NewGameObject("context");
        CHECK_EQUAL(6, ExtractTagErroringObject("Player", &context));
        CHECK_EQUAL(5, ExtractTagErroringObject("MainCamera", nullptr));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: tag name is null or empty.");
        CHECK_EQUAL(-1, ExtractTagErroringObject("", &context));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: tag name is null or empty.");
        CHECK_EQUAL(-1, ExtractTagErroringObject(nullptr, nullptr));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tag: Nope is not defined.");
        CHECK_EQUAL(-1, ExtractTagErroringObject("Nope", &context));

        SetManagerPtrInContext(ManagerContext::kTagManager, previous);
    }
}
