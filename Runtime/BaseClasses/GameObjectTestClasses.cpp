#include "Runtime/BaseClasses/GameObjectTestClasses.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(GameObjectTestComponent, kGameObjectTestComponentID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(GameObjectTestDerivedComponent, kGameObjectTestDerivedComponentID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(GameObjectTestPlainComponent, kGameObjectTestPlainComponentID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(GameObjectTestBehaviour, kGameObjectTestBehaviourID, kTypeNoFlags);

std::vector<std::string>& GameObjectTestEvents()
{
    static std::vector<std::string> events;
    return events;
}

void RecordGameObjectTestEvent(const char* label, const std::string& event)
{
    GameObjectTestEvents().push_back(std::string(label) + ":" + event);
}

namespace
{
GameObjectTestComponent& Receiver(void* receiver)
{
    return *static_cast<GameObjectTestComponent*>(receiver);
}

void OnLayersChanged(void* receiver, int, MessageData&)
{
    GameObjectTestComponent& component = Receiver(receiver);
    RecordGameObjectTestEvent(component.label, "OnLayersChanged");
    const int index = component.removeAtIndexOnLayerChange;
    if (index >= 0)
    {
        component.removeAtIndexOnLayerChange = -1;
        component.GetGameObject().RemoveComponentAtIndex(index);
    }
}

void OnCullSceneChanged(void* receiver, int, MessageData&)
{
    RecordGameObjectTestEvent(Receiver(receiver).label, "OnCullSceneChanged");
}

void OnDidRemoveComponent(void* receiver, int, MessageData& data)
{
    const Object* removed = data.GetData<Object*>();
    const GameObjectTestComponent* removedTestComponent = dynamic_pptr_cast<const GameObjectTestComponent*>(removed);
    RecordGameObjectTestEvent(Receiver(receiver).label, std::string("OnDidRemoveComponent(") +
                                                            (removedTestComponent ? removedTestComponent->label : "?") +
                                                            ")");
}

void OnDidAddComponent(void* receiver, int, MessageData& data)
{
    const Object* added = data.GetData<Object*>();
    RecordGameObjectTestEvent(Receiver(receiver).label,
                              std::string("OnDidAddComponent(") + (added ? added->GetType()->GetName() : "?") + ")");
}

void OnTransformParentChanged(void* receiver, int, MessageData&)
{
    RecordGameObjectTestEvent(Receiver(receiver).label, "OnTransformParentChanged");
}
} // namespace

void GameObjectTestComponent::InitializeClass()
{
    MessageHandler& handler = *MessageHandler::Get();
    const Kavex::Type* type = TypeOf<GameObjectTestComponent>();
    handler.RegisterMessageCallback(type, kLayerChanged, OnLayersChanged, nullptr);
    handler.RegisterMessageCallback(type, kCullSceneChanged, OnCullSceneChanged, nullptr);
    handler.RegisterMessageCallback(type, kDidRemoveComponent, OnDidRemoveComponent, TypeOf<Kavex::Component>());
    handler.RegisterMessageCallback(type, kDidAddComponent, OnDidAddComponent, TypeOf<Kavex::Component>());
    handler.RegisterMessageCallback(type, kTransformParentChanged, OnTransformParentChanged, nullptr);
}

void GameObjectTestComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Kavex::Component::AwakeFromLoad(mode);
    RecordGameObjectTestEvent(label, "awake" + std::to_string(static_cast<int>(mode)));
}

void GameObjectTestComponent::Deactivate(DeactivateOperation operation)
{
    Kavex::Component::Deactivate(operation);
    RecordGameObjectTestEvent(label, "deactivate" + std::to_string(static_cast<int>(operation)));
    if (onDeactivate != nullptr)
        onDeactivate(*this);
}

void GameObjectTestComponent::WillDestroyComponent()
{
    RecordGameObjectTestEvent(label, "willDestroy");
}

void GameObjectTestComponent::SupportedMessagesDidChange(uint32_t mask)
{
    lastMaskTold = mask;
    ++maskChangeCount;
}

// --- fixture -----------------------------------------------------------------

GameObjectFixture::GameObjectFixture()
    : events(GameObjectTestEvents()), m_Made(kMemTest), m_Restrictions(GetExecutionRestrictions())
{
    events.clear();
}

GameObjectFixture::~GameObjectFixture()
{
    SetExecutionRestrictions(m_Restrictions);
    GameObject::RegisterSetGONameCallback(nullptr);
    GameObject::RegisterDestroyedCallback(nullptr);
    // Game objects go with their hierarchies and components; whatever is
    // left (unattached components) goes alone. Newest first.
    for (size_t i = m_Made.size(); i-- > 0;)
        if (GameObject* gameObject = Object::IDToPointer<GameObject>(m_Made[i]))
            if (!gameObject->IsDestroying())
                DestroyGameObjectHierarchy(*gameObject);
    for (size_t i = m_Made.size(); i-- > 0;)
        if (Object* object = Object::IDToPointer(m_Made[i]))
            DestroySingleObject(object);
    events.clear();
}

GameObject& GameObjectFixture::NewGameObject(const char* name)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    Assert(gameObject != nullptr);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kDefaultAwakeFromLoad);
    Track(*gameObject);
    return *gameObject;
}

GameObject& GameObjectFixture::NewGameObjectWithTransform(const char* name, bool active)
{
    GameObject& gameObject = NewGameObject(name);
    Transform& transform = NewComponent<Transform>();
    gameObject.AddComponentInternal(&transform);
    if (active)
        gameObject.Activate();
    return gameObject;
}
