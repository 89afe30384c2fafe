#pragma once

// Components of the game-object tests, registered with the engine's registry
// like any class, a log of what they are told, and a fixture that builds
// game objects and destroys, at the end of a test, whatever it made.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// Persistent type IDs of the test classes: far above the engine's.
enum
{
    kGameObjectTestComponentID = 991001,
    kGameObjectTestDerivedComponentID = 991002,
    kGameObjectTestPlainComponentID = 991003,
    kGameObjectTestBehaviourID = 991004
};

// What the test components were told, in order: "label:event".
std::vector<std::string>& GameObjectTestEvents();
void RecordGameObjectTestEvent(const char* label, const std::string& event);

// A component that records its awakening, deactivation, destruction notice,
// mask changes and the object-model messages it receives, and tracks the
// message bits it is given.
class GameObjectTestComponent : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(GameObjectTestComponent, Kavex::Component);

public:
    GameObjectTestComponent(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    uint32_t CalculateSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) override;

    static void InitializeClass();

    const char* label = "?";
    uint32_t supportedMessages = 0;
    uint32_t lastMaskTold = 0;
    int maskChangeCount = 0;
    // When set, the next "OnLayersChanged" it receives removes the
    // component at this index from the game object.
    int removeAtIndexOnLayerChange = -1;
    // Called from Deactivate, after the event is recorded.
    void (*onDeactivate)(GameObjectTestComponent& component) = nullptr;

protected:
    ~GameObjectTestComponent() override {}
};

class GameObjectTestDerivedComponent : public GameObjectTestComponent
{
    KAVEX_DECLARE_OBJECT(GameObjectTestDerivedComponent, GameObjectTestComponent);

public:
    GameObjectTestDerivedComponent(MemLabelId label, ObjectCreationMode mode) : GameObjectTestComponent(label, mode) {}

protected:
    ~GameObjectTestDerivedComponent() override {}
};

// A component that handles no message: stands in for renderers and the like.
class GameObjectTestPlainComponent : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(GameObjectTestPlainComponent, Kavex::Component);

public:
    GameObjectTestPlainComponent(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

protected:
    ~GameObjectTestPlainComponent() override {}
};

// A behaviour that records when it is added to and removed from its managers.
class GameObjectTestBehaviour : public Behaviour
{
    KAVEX_DECLARE_OBJECT(GameObjectTestBehaviour, Behaviour);

public:
    GameObjectTestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    const char* label = "?";

protected:
    ~GameObjectTestBehaviour() override {}
    void AddToManager() override { RecordGameObjectTestEvent(label, "add"); }
    void RemoveFromManager() override { RecordGameObjectTestEvent(label, "remove"); }
};

// Builds game objects and components for a test and destroys, afterwards,
// every one of them still alive; restores the global state tests change.
class GameObjectFixture
{
public:
    GameObjectFixture();
    ~GameObjectFixture();

    // A reset, awoken, inactive game object without components.
    GameObject& NewGameObject(const char* name = "GameObject");
    // A game object with a Transform, active unless asked otherwise.
    GameObject& NewGameObjectWithTransform(const char* name, bool active = true);
    // A reset component attached to nothing.
    template<class T>
    T& NewComponent(const char* label = "?");
    // A reset component appended with AddComponentInternal.
    template<class T>
    T& AddNew(GameObject& gameObject, const char* label = "?");

    // Keeps an object made elsewhere for destruction at the end.
    void Track(Object& object) { m_Made.push_back(object.GetInstanceID()); }

    std::vector<std::string>& events;

private:
    dynamic_array<int> m_Made;
    ExecutionRestrictions m_Restrictions;
};

template<class T>
T& GameObjectFixture::NewComponent(const char* label)
{
    T* component = Object::Produce<T>();
    Assert(component != nullptr);
    component->Reset();
    if constexpr (std::is_base_of<GameObjectTestComponent, T>::value ||
                  std::is_base_of<GameObjectTestBehaviour, T>::value)
        component->label = label;
    Track(*component);
    return *component;
}

template<class T>
T& GameObjectFixture::AddNew(GameObject& gameObject, const char* label)
{
    T& component = NewComponent<T>(label);
    gameObject.AddComponentInternal(&component);
    return component;
}
