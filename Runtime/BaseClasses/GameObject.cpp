#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(GameObject, 1, kTypeNoFlags);

namespace
{
void (*s_SetGONameCallback)(GameObject*) = nullptr;
void (*s_GODestroyedCallback)(GameObject*) = nullptr;
bool s_IsWorldPlaying = true;
} // namespace

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(SetCurrentMemoryOwner(label)), m_CullSceneMask(kDefaultCullSceneMask),
      m_Layer(0), m_Tag(0), m_IsActive(false), m_IsActiveCached(kActiveNotComputed), m_ActivationState(kNotActivating),
      m_SupportedMessages(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    // The components are not ours; the pair storage and the name are.
    m_ActiveGONode.unlink();
    m_Name.cleanup();
}

void GameObject::MainThreadCleanup()
{
    m_ActiveGONode.unlink();
    EditorExtension::MainThreadCleanup();
}

void GameObject::ComponentPair::SetComponentPtr(Kavex::Component* newComponent)
{
    component = newComponent;
    typeIndex = newComponent != nullptr ? static_cast<int32_t>(newComponent->GetType()->GetRuntimeTypeIndex()) : -1;
}

// --- component list ------------------------------------------------------

void GameObject::AddComponentInternal(Kavex::Component* component)
{
    Assert(component != nullptr);
    m_Component.push_back(ComponentPair::FromComponent(component));
    FinalizeAddComponentInternal(component);
}

void GameObject::FinalizeAddComponentInternal(Kavex::Component* component)
{
    component->m_GameObject = this;
    component->SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::AddComponentInternal(GameObject& gameObject, Kavex::Component& component)
{
    gameObject.m_Component.push_back(ComponentPair::FromComponent(&component));
    component.m_GameObject = &gameObject;
}

void GameObject::AddFirstTransformComponentInternal(Transform* transform)
{
    Assert(transform != nullptr);
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(transform));
    FinalizeAddComponentInternal(transform);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Assert(index >= 0 && index < GetComponentCount());
    Kavex::Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->m_GameObject = nullptr;

    MessageData data;
    data.SetData(component, TypeOf<Kavex::Component>());
    SendMessageAny(kDidRemoveComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentFromGameObjectInternal(Kavex::Component& component)
{
    GameObject* gameObject = component.m_GameObject;
    if (gameObject == nullptr)
        return;
    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        return;
    gameObject->m_Component.erase(gameObject->m_Component.begin() + index);
    component.m_GameObject = nullptr;
}

void GameObject::SetComponentAtIndexInternal(PPtr<Kavex::Component> reference, int index)
{
    Assert(index >= 0 && index < GetComponentCount());
    const int instanceID = reference.GetInstanceID();
    Object* object = nullptr;
    if (instanceID != 0)
    {
        object = Object::IDToPointer(instanceID);
        if (object == nullptr && instanceID > 0)
            object = GetPersistentManager().ReadObject(instanceID, kDefaultAwakeFromLoadInvalid);
    }
    // An object of another kind is no component: the entry becomes empty.
    m_Component[index].SetComponentPtr(dynamic_pptr_cast<Kavex::Component*>(object));
}

void GameObject::SwapComponents(int a, int b)
{
    Assert(a >= 0 && a < GetComponentCount() && b >= 0 && b < GetComponentCount());
    std::swap(m_Component[a], m_Component[b]);
    const int indices[2] = {a, b};
    for (int index : indices)
    {
        Kavex::Component* component = m_Component[index].component;
        if (component == nullptr || !component->IsDerivedFrom(TypeOf<Behaviour>()) || !component->GetEnabled())
            continue;
        component->SetEnabled(false);
        component->SetEnabled(true);
    }
}

int GameObject::GetComponentIndex(const Kavex::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    return -1;
}

Kavex::Component* GameObject::QueryComponentByExactType(const Kavex::Type* type) const
{
    const int32_t wanted = static_cast<int32_t>(type->GetRuntimeTypeIndex());
    for (const ComponentPair& pair : m_Component)
        if (pair.typeIndex == wanted)
            return pair.component;
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return QueryComponent<Transform>();
}

Transform& GameObject::GetTransform() const
{
    Transform* transform = QueryTransform();
    Assert(transform != nullptr);
    return *transform;
}

// --- supported messages ----------------------------------------------------

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_ActivationState == kBeingDestroyed)
        return;
    // Components may join or leave while they are asked: the length is read
    // at every step.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Kavex::Component* component = m_Component[i].component)
            m_SupportedMessages |= component->CalculateSupportedMessages();
    if (m_SupportedMessages == oldMask)
        return;
    const uint32_t newMask = m_SupportedMessages;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Kavex::Component* component = m_Component[i].component)
            component->SupportedMessagesDidChange(newMask);
}

uint32_t GameObject::GetSupportedMessagesRecalculate()
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Kavex::Component* component = m_Component[i].component)
            mask |= component->CalculateSupportedMessages();
    m_SupportedMessages = mask;
    return mask;
}

// --- messages --------------------------------------------------------------

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if ((GetExecutionRestrictions() & kDisableSendMessage) != 0)
        DebugStringToFile("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate", 0, __FILE__,
                          __LINE__, kLogFlagScriptingWarning);

    MessageHandler& handler = *MessageHandler::Get();
    // Callbacks may add or remove components: length and storage are read
    // afresh for every entry.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        // An entry whose component failed to load waits for the consistency
        // check; it receives nothing. DeliverMessage tests the handled bit.
        if (pair.component != nullptr)
            handler.DeliverMessage(pair.component, pair.GetTypeIndex(), message, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = *MessageHandler::Get();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair& pair = m_Component[i];
        if (pair.component != nullptr && handler.HasMessageCallback(pair.GetTypeIndex(), message) &&
            handler.WillHandleMessage(pair.component, pair.GetTypeIndex(), message))
            return true;
    }
    return false;
}

// --- life cycle ------------------------------------------------------------

void GameObject::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        MarkObjectAsRoot(m_Component[i].component, state);
}

void GameObject::WillDestroyGameObject()
{
    Assert(m_ActivationState != kBeingDestroyed);
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Kavex::Component* component = m_Component[i].component)
            component->WillDestroyComponent();
}

void GameObject::RegisterSetGONameCallback(void (*callback)(GameObject*))
{
    s_SetGONameCallback = callback;
}

void GameObject::RegisterDestroyedCallback(void (*callback)(GameObject*))
{
    s_GODestroyedCallback = callback;
}

void GameObject::InvokeDestroyedCallback(GameObject* gameObject)
{
    if (s_GODestroyedCallback != nullptr)
        s_GODestroyedCallback(gameObject);
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name, GetMemoryLabel());
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

void GameObject::SetHideFlags(HideFlags flags)
{
    SetHideFlagsObjectOnly(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Kavex::Component* component = m_Component[i].component)
            component->SetHideFlags(flags);
}

void GameObject::SetHideFlagsObjectOnly(HideFlags flags)
{
    EditorExtension::SetHideFlags(flags);
}

core::string LoadedObjectLocation(const Object& object)
{
    // An asset still knows its file; a scene's objects have left theirs by
    // the time they wake, and are named by the scene being integrated.
    PersistentManager* manager = GetPersistentManagerPtr();
    const core::string path = manager != nullptr ? manager->GetPathName(object.GetInstanceID()) : core::string();
    if (!path.empty())
        return Format(" (path ID %lld in '%s')",
                      static_cast<long long>(manager->GetLocalFileID(object.GetInstanceID())), path.c_str());
    if (RuntimeSceneManager* scenes = GetSceneManager())
        if (KavexScene* scene = scenes->GetIntegratingScene())
            return Format(" in the scene '%s'", scene->GetPath().c_str());
    return core::string();
}

void GameObject::DropUnlinkedComponents()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Kavex::Component* component = m_Component[i].component;
        if (component == nullptr || component->GetGameObjectPtr() != this)
            continue;
        bool repeated = false;
        for (size_t k = 0; k < kept && !repeated; ++k)
            repeated = m_Component[k].component == component;
        if (!repeated)
            m_Component[kept++] = m_Component[i];
    }
    const size_t dropped = m_Component.size() - kept;
    if (dropped == 0)
        return;
    m_Component.resize_uninitialized(kept);
    DebugStringToFile(Format("The GameObject '%s'%s lists %u components that were not loaded, are not components or "
                             "name another GameObject; they were dropped.",
                             GetName(), LoadedObjectLocation(*this).c_str(), static_cast<unsigned>(dropped)),
                      0, __FILE__, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    EditorExtension::AwakeFromLoad(mode);
    if (mode == kDidLoadFromDisk)
        DropUnlinkedComponents();
    if (mode == kDidLoadFromDisk)
        m_IsActiveCached = kActiveNotComputed;
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
    m_CullSceneMask = kDefaultCullSceneMask;
}

void GameObject::CopyProperties(GameObject& target) const
{
    target.m_Layer = m_Layer;
    target.m_Tag = m_Tag;
    target.m_IsActive = m_IsActive;
    target.m_Name.assign(m_Name);
    target.m_IsActiveCached = kActiveNotComputed;
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}

void SetIsWorldPlaying(bool value)
{
    s_IsWorldPlaying = value;
}
