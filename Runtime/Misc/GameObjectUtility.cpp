#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdarg>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// --- script answers ------------------------------------------------------------
// What the add paths ask of the scripting host. Until script assets and
// their caches exist, no script asset is found, no class forbids a second
// instance and no class requires components; the script caches will answer
// these for real.

bool IsMonoBehaviourType(const Kavex::Type* type)
{
    return type != nullptr && type->IsDerivedFrom(TypeOf<MonoBehaviour>());
}

core::string ScriptClassNameOfComponent(const Kavex::Component& component)
{
    return static_cast<const MonoBehaviour&>(component).GetScriptClassName();
}

MonoScript* FindRuntimeScriptForClass(ScriptingClassPtr)
{
    return nullptr;
}

MonoScript* FindRuntimeScriptByName(const char*)
{
    return nullptr;
}

ScriptingClassPtr ScriptClassOfScript(MonoScript*)
{
    return nullptr;
}

// --- planning --------------------------------------------------------------------

// One planned component: the native type and, for a script, its class.
struct AddComponentData
{
    const Kavex::Type* type;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<AddComponentData> AddComponentList;

void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

// Plans the add of (type, scriptClass): every check of the request and of
// the components it brings passes before anything is appended to toAdd,
// which ends in dependency order (requirements first, the request last).
// `planned` holds what the plan took so far and guards against planning a
// type twice.
bool CollectComponentsWithoutAdding(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                                    AddComponentList& toAdd, AddComponentList& planned, core::string* error)
{
    const char* const name = gameObject.GetName();
    if (gameObject.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(TypeOf<Kavex::Component>()))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", type->GetName()));
        return false;
    }
    if (Kavex::Component* existing = FindConflictingComponent(gameObject, type))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                               "component!",
                               type->GetName(), name, existing->GetType()->GetName()));
        return false;
    }
    const ComponentTypeSet& conflicts = FindConflictingComponents(type);
    for (const AddComponentData& entry : planned)
        for (const Kavex::Type* conflicting : conflicts)
            if (entry.type->IsDerivedFrom(conflicting))
            {
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                       "component!",
                                       type->GetName(), name, conflicting->GetName()));
                return false;
            }
    if (!CanAddComponent(gameObject, type))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the "
                               "game object!",
                               type->GetName(), name));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & Object::kNotEditable) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                               "only be modified through an AssetPostprocessor.",
                               type->GetName(), name));
        return false;
    }
    if (type->IsAbstract())
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               type->GetName(), type->GetName()));
        return false;
    }

    planned.push_back(AddComponentData{type, scriptClass});

    const ComponentTypeSet& required = FindRequiredComponentsForComponent(type);
    for (const Kavex::Type* requiredType : required)
    {
        if (gameObject.QueryComponentByType(requiredType) != nullptr)
            continue;
        bool alreadyPlanned = false;
        for (const AddComponentData& entry : planned)
            alreadyPlanned = alreadyPlanned || entry.type->IsDerivedFrom(requiredType);
        if (alreadyPlanned)
            continue;
        if (!CheckForAbstractClass(gameObject, requiredType, error))
            return false;
        if (!CollectComponentsWithoutAdding(gameObject, requiredType, nullptr, toAdd, planned, error))
            return false;
    }

    // Script rules (single-instance classes, classes a script requires) come
    // with the scripting host; a native request has no script class.

    toAdd.push_back(AddComponentData{type, scriptClass});
    return true;
}

// The one unchecked attach behind the public forms (below).
Kavex::Component* AttachNewComponent(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                                     MonoScript* script, core::string* error);

void AppendText(core::string* error, const core::string& text)
{
    if (error != nullptr)
        error->append(text);
}
} // namespace

// --- checks ------------------------------------------------------------------------

bool CheckForAbstractClass(GameObject& gameObject, const Kavex::Type* type, core::string* error)
{
    if (!type->IsAbstract())
        return true;
    if (error != nullptr)
    {
        dynamic_array<const Kavex::Type*> concrete(kMemTempAlloc);
        type->FindAllDerivedClasses(concrete, Kavex::Type::kOnlyNonAbstract);
        core::string names;
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            if (i != 0)
                names.append(" or ");
            names.append(Format("'%s'", concrete[i]->GetName()));
        }
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        names.c_str(), gameObject.GetName());
    }
    return false;
}

bool CanRemoveComponent(Kavex::Component& component, core::string* error)
{
    return CanReplaceComponent(component, nullptr, error);
}

bool CanReplaceComponent(Kavex::Component& component, const Kavex::Type*, core::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const Kavex::Type* const type = component.GetType();
    if (type == TypeOf<Transform>())
    {
        SetError(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                               "please call 'Destroy' on the game object instead. Destroying the transform component "
                               "is not allowed.",
                               gameObject->GetName()));
        return false;
    }

    // Script classes that require components are the scripting host's; here
    // only native requirements hold a component in place.
    bool removable = true;
    int sameKind = 0;
    core::string dependents;
    for (const GameObject::ComponentPair& pair : gameObject->GetComponentContainer())
    {
        const Kavex::Component* other = pair.GetComponentPtr();
        if (other == nullptr)
            continue;
        const Kavex::Type* otherType = other->GetType();
        if (FindRequiredComponentsForComponent(otherType).count(type) != 0)
        {
            removable = false;
            if (error != nullptr)
            {
                if (!dependents.empty())
                    dependents.append(", ");
                dependents.append(otherType->GetName());
            }
        }
        if (otherType == type)
            ++sameKind;
    }
    if (!removable && sameKind <= 1)
    {
        SetError(error, Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(),
                               dependents.c_str()));
        return false;
    }
    SetError(error, core::string());
    return true;
}

core::string GetComponentOrScriptName(Kavex::Component& component)
{
    if (IsMonoBehaviourType(component.GetType()))
        return ScriptClassNameOfComponent(component) + " (Script)";
    return core::string(component.GetType()->GetName());
}

bool WillAddComponentChangeTransform(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass)
{
    if (type == nullptr)
        return false;
    AddComponentList toAdd(kMemTempAlloc);
    AddComponentList planned(kMemTempAlloc);
    if (!CollectComponentsWithoutAdding(gameObject, type, scriptClass, toAdd, planned, nullptr))
        return false;
    for (const AddComponentData& entry : toAdd)
        if (entry.type->IsDerivedFrom(TypeOf<Transform>()))
            return true;
    return false;
}

// --- adding ------------------------------------------------------------------------

Kavex::Component* AddComponent(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                               core::string* error)
{
    if (type == nullptr)
        return nullptr;
    AddComponentList toAdd(kMemTempAlloc);
    AddComponentList planned(kMemTempAlloc);
    if (!CollectComponentsWithoutAdding(gameObject, type, scriptClass, toAdd, planned, error))
        return nullptr;

    // Nothing is undone when an attach in the middle fails: what was
    // attached stays, and the texts of the failures are appended.
    Kavex::Component* last = nullptr;
    for (const AddComponentData& entry : toAdd)
    {
        MonoScript* script = entry.scriptClass != nullptr ? FindRuntimeScriptForClass(entry.scriptClass) : nullptr;
        core::string attachError;
        last = AttachNewComponent(gameObject, entry.type, entry.scriptClass, script,
                                  error != nullptr ? &attachError : nullptr);
        AppendText(error, attachError);
    }
    return last;
}

Kavex::Component* AddComponent(GameObject& gameObject, const char* className, core::string* error)
{
    static const char kEnginePrefix[] = "KavexEngine.";
    const size_t prefixLength = sizeof(kEnginePrefix) - 1;
    if (std::strncmp(className, kEnginePrefix, prefixLength) == 0)
        className += prefixLength;

    const Kavex::Type* type = Kavex::Type::FindTypeByName(className, Kavex::Type::kCaseSensitive);
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Kavex::Component>()))
        return AddComponent(gameObject, type, nullptr, error);
    if (MonoScript* script = FindRuntimeScriptByName(className))
        return AddComponent(gameObject, TypeOf<MonoBehaviour>(), ScriptClassOfScript(script), error);

    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

void AddComponentsFromVAList(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        core::string error;
        if (AddComponent(gameObject, name, &error) == nullptr)
            DebugStringToFile(error, 0, __FILE__, __LINE__, kLogFlagError, gameObject.GetInstanceID());
    }
}

void AddComponents(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsFromVAList(gameObject, firstName, names);
    va_end(names);
}

namespace
{
Kavex::Component* AttachNewComponent(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                                     MonoScript* script, core::string* error)
{
    if (type == nullptr)
        return nullptr;
    if (type == TypeOf<Transform>() && gameObject.QueryComponentByExactType(type) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }

    Object* produced = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
    Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(produced);
    if (component == nullptr)
    {
        // A type outside the components is not attached either.
        if (produced != nullptr)
            DestroySingleObject(produced);
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->GetName(),
                               static_cast<unsigned>(type->GetPersistentTypeID())));
        return nullptr;
    }
    component->Reset();

    if (type->IsDerivedFrom(TypeOf<Transform>()))
    {
        Transform* transform = static_cast<Transform*>(component);
        if (gameObject.QueryTransform() != nullptr)
        {
            // The old transform hands over its parent, children and slot.
            gameObject.ReplaceTransformComponentInternal(transform);
            transform->ResetReplacement();
        }
        else
        {
            gameObject.AddFirstTransformComponentInternal(transform);
            transform->Reset();
            transform->SmartReset();
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        if (IsMonoBehaviourType(type) &&
            !SetupScriptForMonoBehaviour(static_cast<MonoBehaviour*>(component), scriptClass, script))
            return nullptr;
        component->Reset();
        component->SmartReset();
    }

    MessageData data;
    data.SetData(component, TypeOf<Kavex::Component>());
    gameObject.SendMessageAny(kDidAddComponent, data);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}
} // namespace

Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type, ScriptingClassPtr scriptClass,
                                        core::string* error)
{
    return AttachNewComponent(gameObject, type, scriptClass, FindRuntimeScriptForClass(scriptClass), error);
}

Kavex::Component* AddComponentUnchecked(GameObject& gameObject, const Kavex::Type* type, MonoScript* script,
                                        core::string* error)
{
    return AttachNewComponent(gameObject, type, ScriptClassOfScript(script), script, error);
}

Transform* AddTransformComponentUnchecked(GameObject& gameObject, const Kavex::Type* type)
{
    Object* produced = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
    Transform* transform = dynamic_pptr_cast<Transform*>(produced);
    if (transform == nullptr)
    {
        if (produced != nullptr)
            DestroySingleObject(produced);
        return nullptr;
    }
    transform->Reset();
    gameObject.AddComponentInternal(transform);
    transform->Reset();
    transform->SmartReset();
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return transform;
}

Object* CreateScriptableObjectUnchecked(const Kavex::Type* type, MonoScript* script, core::string* error)
{
    // Only script behaviours are made here: any other type is refused before
    // anything is produced, so no half-made object is left registered.
    if (!IsMonoBehaviourType(type))
    {
        SetError(error, Format("Can't create a scriptable object of type '%s' because it does not derive from "
                               "MonoBehaviour.",
                               type != nullptr ? type->GetName() : "null"));
        return nullptr;
    }
    Object* object = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
    if (object == nullptr)
    {
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->GetName(),
                               static_cast<unsigned>(type->GetPersistentTypeID())));
        return nullptr;
    }
    object->Reset();
    if (!SetupScriptForMonoBehaviour(static_cast<MonoBehaviour*>(object), nullptr, script))
        return nullptr;
    object->Reset();
    object->SmartReset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return object;
}

bool SetupScriptForMonoBehaviour(MonoBehaviour* behaviour, ScriptingClassPtr scriptClass, MonoScript* script)
{
    if (behaviour == nullptr)
        return false;
    const int instanceID = behaviour->GetInstanceID();
    if (script != nullptr)
        behaviour->SetScript(script);
    else
        behaviour->SetClass(scriptClass);
    // Assigning a script or class may run script code that destroys the
    // behaviour: the answer is whether it still exists.
    return instanceID != 0 && ResolvePPtrInstanceID(instanceID, TypeOf<Object>()) != nullptr;
}

// --- creating game objects ------------------------------------------------------

namespace
{
GameObject& NewGameObject()
{
    GameObject* gameObject = BaseObjectInternal::NewObject<GameObject>(kMemBaseObject, kObjectCreationDefault);
    Object::AllocateAndAssignInstanceID(gameObject);
    return *gameObject;
}

void ResetNameAndAwake(GameObject& gameObject, const char* name)
{
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
} // namespace

GameObject& CreateGameObjectWithVAList(const char* name, const char* firstName, va_list names)
{
    GameObject& gameObject = NewGameObject();
    ResetNameAndAwake(gameObject, name);
    // Active before its components come, so that they are awoken as
    // components of an active game object.
    gameObject.Activate();
    AddComponentsFromVAList(gameObject, firstName, names);
    return gameObject;
}

GameObject& CreateGameObject(const char* name, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    GameObject& gameObject = CreateGameObjectWithVAList(name, firstName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstName, ...)
{
    GameObject& gameObject = NewGameObject();
    gameObject.SetHideFlags(static_cast<Object::HideFlags>(hideFlags));
    ResetNameAndAwake(gameObject, name);
    if (activate)
        gameObject.Activate();
    va_list names;
    va_start(names, firstName);
    AddComponentsFromVAList(gameObject, firstName, names);
    va_end(names);
    return gameObject;
}

void ActivateGameObject(GameObject& gameObject, const char* name)
{
    ResetNameAndAwake(gameObject, name);
    gameObject.Activate();
}

void SetNameAndResetGameObject(GameObject& gameObject, const char* name)
{
    ResetNameAndAwake(gameObject, name);
}

void SmartResetObject(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

GameObject& MonoCreateGameObject(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// --- finding ------------------------------------------------------------------------

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<GameObject>(), ids, false);
    for (int id : ids)
    {
        // Only what is still loaded: a receiver may have destroyed others.
        GameObject* gameObject = Object::IDToPointer<GameObject>(id);
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    GameObjectManager::GameObjectList& tagged = GetGameObjectManager().m_TaggedNodes;
    for (GameObjectManager::GameObjectList::iterator it = tagged.begin(); it != tagged.end(); ++it)
    {
        GameObject* gameObject = it->GetData();
        if (gameObject->GetTag() == tag)
            return gameObject;
    }
    return nullptr;
}

void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out)
{
    GameObjectManager::GameObjectList& tagged = GetGameObjectManager().m_TaggedNodes;
    for (GameObjectManager::GameObjectList::iterator it = tagged.begin(); it != tagged.end(); ++it)
    {
        GameObject* gameObject = it->GetData();
        if (gameObject->GetTag() == tag)
            out.push_back(gameObject);
    }
}

Kavex::Component* GetComponentWithScript(GameObject& gameObject, const Kavex::Type* type, MonoScript* script)
{
    if (type != TypeOf<MonoBehaviour>())
        return gameObject.QueryComponentByType(type);
    // Script classes are the scripting host's: without a class no script
    // behaviour matches.
    ScriptingClassPtr scriptClass = ScriptClassOfScript(script);
    if (script == nullptr || scriptClass == nullptr)
        return nullptr;
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        Kavex::Component* component = pair.GetComponentPtr();
        if (component != nullptr && IsMonoBehaviourType(component->GetType()) &&
            static_cast<MonoBehaviour*>(component)->GetClass() == scriptClass)
            return component;
    }
    return nullptr;
}

namespace
{
void AppendComponentsOf(const GameObject& gameObject, const Kavex::Type* type, bool exactType,
                        dynamic_array<Kavex::Component*>& out)
{
    for (const GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
    {
        Kavex::Component* component = pair.GetComponentPtr();
        if (component == nullptr)
            continue;
        const bool matches = exactType ? component->GetType() == type : component->GetType()->IsDerivedFrom(type);
        if (matches)
            out.push_back(component);
    }
}

// Depth first, children in their order, without recursion: deep
// hierarchies must not run out of stack. visit answers whether to take the
// game object's components.
template<class Visit>
void WalkHierarchy(GameObject& root, Visit visit)
{
    dynamic_array<GameObject*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        GameObject* gameObject = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        visit(*gameObject);
        Transform* transform = gameObject->QueryTransform();
        if (transform == nullptr)
            continue;
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                pending.push_back(child);
    }
}

Kavex::Component* FindAncestorComponent(GameObject& gameObject, const Kavex::Type* type, bool exactType)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return exactType ? gameObject.QueryComponentByExactType(type) : gameObject.QueryComponentByType(type);
    for (; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        Kavex::Component* found =
            exactType ? owner->QueryComponentByExactType(type) : owner->QueryComponentByType(type);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}
} // namespace

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const Kavex::Type* type,
                             dynamic_array<Kavex::Component*>& out)
{
    WalkHierarchy(gameObject,
                  [&](GameObject& member)
                  {
                      if (includeInactive || member.IsActive())
                          AppendComponentsOf(member, type, false, out);
                  });
}

template<bool kExactType>
void GetComponentsInChildrenImpl(GameObject& gameObject, const Kavex::Type* type, dynamic_array<Kavex::Component*>& out)
{
    WalkHierarchy(gameObject, [&](GameObject& member) { AppendComponentsOf(member, type, kExactType, out); });
}
template void GetComponentsInChildrenImpl<false>(GameObject&, const Kavex::Type*, dynamic_array<Kavex::Component*>&);
template void GetComponentsInChildrenImpl<true>(GameObject&, const Kavex::Type*, dynamic_array<Kavex::Component*>&);

Kavex::Component* FindAncestorComponentImpl(GameObject& gameObject, const Kavex::Type* type)
{
    return FindAncestorComponent(gameObject, type, false);
}

Kavex::Component* FindAncestorComponentExactTypeImpl(GameObject& gameObject, const Kavex::Type* type)
{
    return FindAncestorComponent(gameObject, type, true);
}

void CollectObjectHierarchyWithHideFlagFilter(GameObject& gameObject, uint32_t hideFlags, dynamic_array<Object*>& out)
{
    if ((gameObject.GetHideFlags() & hideFlags) != 0)
        return;
    dynamic_array<GameObject*> pending(kMemTempAlloc);
    pending.push_back(&gameObject);
    while (!pending.empty())
    {
        GameObject* member = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        out.push_back(member);
        for (const GameObject::ComponentPair& pair : member->GetComponentContainer())
        {
            Kavex::Component* component = pair.GetComponentPtr();
            if (component != nullptr && (component->GetHideFlags() & hideFlags) == 0)
                out.push_back(component);
        }
        Transform* transform = member->QueryTransform();
        if (transform == nullptr)
            continue;
        for (int i = transform->GetChildrenCount(); i-- > 0;)
        {
            Transform& child = transform->GetChild(i);
            GameObject* childObject = child.GetGameObjectPtr();
            if ((child.GetHideFlags() & hideFlags) == 0 && childObject != nullptr &&
                (childObject->GetHideFlags() & hideFlags) == 0)
                pending.push_back(childObject);
        }
    }
}

Transform* GetTransformFromComponentOrGameObject(Object* object)
{
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject*>(object))
        return gameObject->QueryTransform();
    if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(object))
        if (GameObject* gameObject = component->GetGameObjectPtr())
            return gameObject->QueryTransform();
    return nullptr;
}

int ExtractTagErroringObject(const char* tagName, Object* object)
{
    const int context = object != nullptr ? object->GetInstanceID() : 0;
    if (tagName == nullptr || tagName[0] == '\0')
    {
        DebugStringToFile("Tag: tag name is null or empty.", 0, __FILE__, __LINE__, kLogFlagError, context);
        return -1;
    }
    TagManager* tags = GetTagManager();
    const int tag = tags != nullptr ? tags->StringToTag(core::string(tagName)) : -1;
    if (tag == -1)
        DebugStringToFile(Format("Tag: %s is not defined.", tagName), 0, __FILE__, __LINE__, kLogFlagError, context);
    return tag;
}

core::string GetSceneHierarchyPath(Object* object)
{
    core::string path;
    for (Transform* transform = GetTransformFromComponentOrGameObject(object); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        core::string step(gameObject != nullptr ? gameObject->GetName() : "");
        if (!path.empty())
            step.append("/");
        step.append(path);
        path = step;
    }
    return path;
}

core::string GetSceneHierarchyPathDescriptive(Object* object)
{
    const core::string path = GetSceneHierarchyPath(object);
    if (path.empty())
        return path;
    return Format("Scene hierarchy path \"%s\"", path.c_str());
}

core::string KavexObjectToString(Object* object)
{
    if (object == nullptr)
        return core::string("null");
    if (object->GetType() == TypeOf<MonoBehaviour>())
        return Format("%s (%s)", object->GetName(),
                      static_cast<MonoBehaviour*>(object)->GetScriptFullClassName().c_str());
    return Format("%s (KavexEngine.%s)", object->GetName(), object->GetType()->GetName());
}
