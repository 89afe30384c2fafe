#include "Runtime/GameCode/ComponentRulesTestClasses.h"

#include "Runtime/Misc/GameObjectUtility.h"

// A type the tables name but this build never registers.
class RulesStrippedComponent;

enum
{
    kRulesTestFirstID = 993001
};

KAVEX_IMPLEMENT_REGISTER_CLASS(RulesComponent, kRulesTestFirstID + 0, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesBody, kRulesTestFirstID + 1, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesJoint, kRulesTestFirstID + 2, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesHingeJoint, kRulesTestFirstID + 3, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesSpringJoint, kRulesTestFirstID + 4, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesCollider, kRulesTestFirstID + 5, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesBoxCollider, kRulesTestFirstID + 6, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesSphereCollider, kRulesTestFirstID + 7, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesBody2D, kRulesTestFirstID + 8, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesBridge2D, kRulesTestFirstID + 9, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesCircleCollider2D, kRulesTestFirstID + 10, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesEffector, kRulesTestFirstID + 11, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesAreaEffector, kRulesTestFirstID + 12, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesPointEffector, kRulesTestFirstID + 13, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesAudioBase, kRulesTestFirstID + 14, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesAudioSource, kRulesTestFirstID + 15, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesAudioListener, kRulesTestFirstID + 16, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesAudioFilter, kRulesTestFirstID + 17, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesMeshRenderer, kRulesTestFirstID + 18, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesSpriteRenderer, kRulesTestFirstID + 19, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesSkybox, kRulesTestFirstID + 20, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesParticlesRenderer, kRulesTestFirstID + 21, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesCanvas, kRulesTestFirstID + 22, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(RulesParticles, kRulesTestFirstID + 23, kTypeNoFlags);

void RulesComponent::Reset()
{
    Super::Reset();
    RecordGameObjectTestEvent(GetType()->GetName(), "Reset");
}

void RulesComponent::SmartReset()
{
    Super::SmartReset();
    RecordGameObjectTestEvent(GetType()->GetName(), "SmartReset");
}

void RulesComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RecordGameObjectTestEvent(GetType()->GetName(), "awake" + std::to_string(static_cast<int>(mode)));
}

void RulesParticles::SmartReset()
{
    Super::SmartReset();
    AddComponent(GetGameObject(), TypeOf<RulesParticlesRenderer>(), nullptr, nullptr);
}

const ComponentRequirementTables& RulesTestTables()
{
    static const ComponentRequirementTables tables = []
    {
        const ComponentRequirementPair pairs[] = {
            {TypeOf<RulesBody>(), TypeOf<Transform>()},
            {TypeOf<RulesJoint>(), TypeOf<RulesBody>()},
            {TypeOf<RulesCollider>(), TypeOf<Transform>()},
            {TypeOf<RulesBody2D>(), TypeOf<Transform>()},
            {TypeOf<RulesBridge2D>(), TypeOf<RulesBody>()},
            {TypeOf<RulesCircleCollider2D>(), TypeOf<Transform>()},
            {TypeOf<RulesAudioFilter>(), TypeOf<RulesAudioBase>()},
            {TypeOf<RulesMeshRenderer>(), TypeOf<Transform>()},
            {TypeOf<RulesSpriteRenderer>(), TypeOf<Transform>()},
            {TypeOf<RulesParticles>(), TypeOf<Transform>()},
            {TypeOf<RulesParticlesRenderer>(), TypeOf<Transform>()},
            {TypeOf<RulesCanvas>(), TypeOf<UI::RectTransform>()},
            {TypeOf<RulesStrippedComponent>(), TypeOf<Transform>()},
            {TypeOf<RulesSkybox>(), TypeOf<RulesStrippedComponent>()},
        };
        ComponentRequirementTables built;
        built.BuildRequirements(pairs, sizeof(pairs) / sizeof(pairs[0]));
        const Kavex::Type* const physics3D[] = {TypeOf<RulesBody>(), TypeOf<RulesCollider>(), TypeOf<RulesJoint>()};
        const Kavex::Type* const physics2D[] = {TypeOf<RulesBody2D>(), TypeOf<RulesCircleCollider2D>()};
        for (const Kavex::Type* first : physics3D)
            for (const Kavex::Type* second : physics2D)
                built.AddConflictingClass(first, second);
        for (const Kavex::Type* first : physics2D)
            for (const Kavex::Type* second : physics3D)
                built.AddConflictingClass(first, second);
        built.AddConflictingClass(TypeOf<RulesEffector>(), TypeOf<RulesEffector>());
        built.AddConflictingClass(TypeOf<RulesMeshRenderer>(), TypeOf<RulesSpriteRenderer>());
        built.AddConflictingClass(TypeOf<RulesSpriteRenderer>(), TypeOf<RulesMeshRenderer>());
        built.AddConflictingClass(TypeOf<RulesStrippedComponent>(), TypeOf<RulesSkybox>());
        built.AddConflictingClass(TypeOf<RulesSkybox>(), TypeOf<RulesStrippedComponent>());
        const Kavex::Type* const multiple[] = {TypeOf<RulesHingeJoint>(),  TypeOf<RulesSpringJoint>(),
                                               TypeOf<RulesBoxCollider>(), TypeOf<RulesSphereCollider>(),
                                               TypeOf<RulesAudioSource>(), TypeOf<RulesSkybox>()};
        for (const Kavex::Type* type : multiple)
            built.AddAllowsMultipleInclusion(type);
        return built;
    }();
    return tables;
}

Kavex::Component& RulesFixture::Attach(GameObject& gameObject, const Kavex::Type* type)
{
    Kavex::Component* component =
        static_cast<Kavex::Component*>(Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault));
    Assert(component != nullptr);
    component->Reset();
    Track(*component);
    if (type->IsDerivedFrom(TypeOf<Transform>()))
        gameObject.AddFirstTransformComponentInternal(static_cast<Transform*>(component));
    else
        gameObject.AddComponentInternal(component);
    return *component;
}

std::string RulesFixture::ComponentNames(const GameObject& gameObject)
{
    std::string names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (i != 0)
            names += " ";
        names += gameObject.GetComponentAtIndex(i).GetType()->GetName();
    }
    return names;
}
