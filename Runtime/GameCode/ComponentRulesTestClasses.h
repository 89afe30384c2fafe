#pragma once

// Component types of the rule and add-path tests, registered like any class,
// and the rule tables between them that the tests put in force. Their
// shapes follow the engine's own families: a body and its joints, 2D
// bodies and colliders that exclude the 3D ones, effectors that exclude
// each other, an audio base that filters require, renderers that exclude
// each other, a component that brings a companion in its smart reset, and
// one that needs the rect transform.

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Misc/ComponentRequirement.h"

// Records Reset, SmartReset and AwakeFromLoad as "<class>:<event>" in the
// game-object test events.
class RulesComponent : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(RulesComponent, Kavex::Component);

public:
    RulesComponent(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}
    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

protected:
    ~RulesComponent() override {}
};

#define KAVEX_RULES_TEST_COMPONENT(Name, Base)                                 \
    class Name : public Base                                                   \
    {                                                                          \
        KAVEX_DECLARE_OBJECT(Name, Base);                                      \
                                                                               \
    public:                                                                    \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {} \
                                                                               \
    protected:                                                                 \
        ~Name() override {}                                                    \
    }

KAVEX_RULES_TEST_COMPONENT(RulesBody, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesJoint, RulesComponent); // abstract
KAVEX_RULES_TEST_COMPONENT(RulesHingeJoint, RulesJoint);
KAVEX_RULES_TEST_COMPONENT(RulesSpringJoint, RulesJoint);
KAVEX_RULES_TEST_COMPONENT(RulesCollider, RulesComponent); // abstract
KAVEX_RULES_TEST_COMPONENT(RulesBoxCollider, RulesCollider);
KAVEX_RULES_TEST_COMPONENT(RulesSphereCollider, RulesCollider);
KAVEX_RULES_TEST_COMPONENT(RulesBody2D, RulesComponent);
// A 2D body that also requires the 3D body, which it conflicts with.
KAVEX_RULES_TEST_COMPONENT(RulesBridge2D, RulesBody2D);
KAVEX_RULES_TEST_COMPONENT(RulesCircleCollider2D, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesEffector, RulesComponent); // abstract
KAVEX_RULES_TEST_COMPONENT(RulesAreaEffector, RulesEffector);
KAVEX_RULES_TEST_COMPONENT(RulesPointEffector, RulesEffector);
KAVEX_RULES_TEST_COMPONENT(RulesAudioBase, RulesComponent); // abstract
KAVEX_RULES_TEST_COMPONENT(RulesAudioSource, RulesAudioBase);
KAVEX_RULES_TEST_COMPONENT(RulesAudioListener, RulesAudioBase);
KAVEX_RULES_TEST_COMPONENT(RulesAudioFilter, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesMeshRenderer, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesSpriteRenderer, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesSkybox, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesParticlesRenderer, RulesComponent);
KAVEX_RULES_TEST_COMPONENT(RulesCanvas, RulesComponent);

// Adds a RulesParticlesRenderer to its game object in its smart reset.
class RulesParticles : public RulesComponent
{
    KAVEX_DECLARE_OBJECT(RulesParticles, RulesComponent);

public:
    RulesParticles(MemLabelId label, ObjectCreationMode mode) : RulesComponent(label, mode) {}
    void SmartReset() override;

protected:
    ~RulesParticles() override {}
};

// The rules between the test types (and Transform, RectTransform), built
// once.
const ComponentRequirementTables& RulesTestTables();

// Puts the test rules in force for the life of the fixture.
class RulesFixture : public GameObjectFixture
{
public:
    RulesFixture() : m_Scope(RulesTestTables()) {}

    // A new component of the type appended without any check.
    Kavex::Component& Attach(GameObject& gameObject, const Kavex::Type* type);
    // The class names of the components, in list order, joined with " ".
    static std::string ComponentNames(const GameObject& gameObject);

private:
    ComponentRequirements::ScopedTablesForTesting m_Scope;
};
