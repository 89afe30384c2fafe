#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdarg>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const int kHideFlagDontAllowDestruction = 64;

template<class T>
T* ProduceAndReset(const Kavex::Type* type)
{
    Object* object = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
    T* result = dynamic_pptr_cast<T*>(object);
    if (result == nullptr)
    {
        DestroySingleObject(object);
        return nullptr;
    }
    result->Reset();
    return result;
}
} // namespace

Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr,
                                        core::string*)
{
    Kavex::Component* component = ProduceAndReset<Kavex::Component>(type);
    if (component == nullptr)
        return nullptr;

    if (component->IsDerivedFrom(TypeOf<Transform>()))
    {
        Transform* transform = static_cast<Transform*>(component);
        if (gameObject.QueryTransform() != nullptr)
            gameObject.ReplaceTransformComponentInternal(transform);
        else
            gameObject.AddFirstTransformComponentInternal(transform);
    }
    else
    {
        gameObject.AddComponentInternal(component);
    }

    MessageData data;
    data.SetData(component, TypeOf<Kavex::Component>());
    gameObject.SendMessageAny(kDidAddComponent, data);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Transform* AddTransformComponentUnchecked(GameObject& gameObject, const Kavex::Type* type)
{
    Transform* transform = ProduceAndReset<Transform>(type);
    if (transform == nullptr)
        return nullptr;
    gameObject.AddComponentInternal(transform);
    transform->Reset();
    transform->SmartReset();
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return transform;
}

namespace
{
bool AddComponentsVA(GameObject& gameObject, const char* first, va_list names)
{
    bool allFound = true;
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByName(name, Kavex::Type::kCaseSensitive);
        if (type == nullptr || !type->IsDerivedFrom(TypeOf<Kavex::Component>()) ||
            AddComponentUnchecked(gameObject, type) == nullptr)
        {
            ErrorString(Format("Can't add component '%s': no such component class.", name));
            allFound = false;
        }
    }
    return allFound;
}
} // namespace

void AddComponents(GameObject& gameObject, const char* componentClassName, ...)
{
    va_list names;
    va_start(names, componentClassName);
    AddComponentsVA(gameObject, componentClassName, names);
    va_end(names);
}

GameObject& CreateGameObject(const char* name, const char* componentClassName, ...)
{
    GameObject* gameObject = ProduceAndReset<GameObject>(TypeOf<GameObject>());
    Assert(gameObject != nullptr);
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    AddComponentUnchecked(*gameObject, TypeOf<Transform>());

    va_list names;
    va_start(names, componentClassName);
    AddComponentsVA(*gameObject, componentClassName, names);
    va_end(names);

    gameObject->Activate();
    return *gameObject;
}

bool CheckAllowDestruction(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & kHideFlagDontAllowDestruction) == 0)
        return true;
    DebugStringToFile(Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()), 0, __FILE__,
                      __LINE__, kLogFlagError, object->GetInstanceID());
    return false;
}

namespace
{
// Pre-order list of the game objects of a hierarchy, over children whose
// parent pointer agrees and never back to the start.
void CollectHierarchy(GameObject& root, dynamic_array<GameObject*>& out)
{
    out.push_back(&root);
    Transform* start = root.QueryTransform();
    if (start == nullptr)
        return;
    dynamic_array<Transform*> pending(kMemTempAlloc);
    for (int i = start->GetChildrenCount(); i-- > 0;)
        pending.push_back(start->GetChildrenInternal()[i]);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (transform == nullptr || transform == start)
            continue;
        if (GameObject* gameObject = transform->GetGameObjectPtr())
            out.push_back(gameObject);
        for (int i = transform->GetChildrenCount(); i-- > 0;)
        {
            Transform* child = transform->GetChildrenInternal()[i];
            if (child != nullptr && child->GetParent() == transform)
                pending.push_back(child);
        }
    }
}
} // namespace

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    if (gameObject.IsDestroying())
        return;
    // Components hear of the deactivation first, while their game objects
    // still count as live, then that the hierarchy is going.
    if (gameObject.IsActive())
        gameObject.Deactivate(kWillDestroyGameObjectDeactivate);

    dynamic_array<GameObject*> hierarchy(kMemTempAlloc);
    CollectHierarchy(gameObject, hierarchy);
    // The hierarchy leaves its parent first, with its storage slots.
    if (Transform* top = gameObject.QueryTransform())
        top->RemoveFromParent(Transform::kReleaseHierarchySlots);
    for (GameObject* member : hierarchy)
    {
        if (member->IsDestroying())
            continue;
        member->WillDestroyGameObject();
        GameObject::InvokeDestroyedCallback(member);
    }

    // Children before their parents, each game object's components last to
    // first (the transform goes last), then the game object.
    for (size_t i = hierarchy.size(); i-- > 0;)
    {
        GameObject* member = hierarchy[i];
        while (member->GetComponentCount() > 0)
        {
            const int last = member->GetComponentCount() - 1;
            Kavex::Component* component = member->GetComponentPtrAtIndex(last);
            GameObject::Container& list = member->GetComponentContainerInternal();
            list.erase(list.begin() + last);
            if (component != nullptr)
            {
                GameObject::RemoveComponentFromGameObjectInternal(*component);
                DestroySingleObject(component);
            }
        }
        DestroySingleObject(member);
    }
}

void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    if (object == nullptr)
        return;
    GameObject* gameObject = dynamic_pptr_cast<GameObject*>(object);
    Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(object);
    if ((GetExecutionRestrictions() & kDisableImmediateDestruction) != 0)
    {
        if (gameObject != nullptr)
            ErrorString("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.");
        else if (component != nullptr)
            ErrorString("Destroying components immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (!forceDestroy && !CheckAllowDestruction(object))
        return;

    if (gameObject != nullptr)
    {
        DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    if (component != nullptr)
    {
        if (GameObject* owner = component->GetGameObjectPtr())
        {
            if (owner->IsActive())
                component->Deactivate(kNormalDeactivate);
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
        }
    }
    DestroySingleObject(object);
}
