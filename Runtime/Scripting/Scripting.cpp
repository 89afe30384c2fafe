#include "Runtime/Scripting/Scripting.h"

#include <cstring>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Scripting/TrackedReferenceBase.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EnumTraits.h"
#include "Runtime/Utilities/Format.h"

namespace
{
bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && strcmp(scripting_class_get_name(klass), name) == 0 &&
           scripting_class_get_image(klass) == scripting_get_corlib();
}

// Sends to the scripts of one game object; `destroyed` is set when a
// receiver destroyed the game object, which ends every walk at once.
bool SendToScriptsOf(GameObject& gameObject, const char* name, ScriptingObjectPtr argument, bool& destroyed)
{
    if (!gameObject.IsActive())
        return false;
    if ((GetExecutionRestrictions() & kDisableSendMessage) != 0)
        DebugStringToFile("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", 0, __FILE__,
                          __LINE__, kLogFlagScriptingWarning);

    const int gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The count is read anew each turn: a receiver may add or remove
    // components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavex::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component->GetType() != TypeOf<MonoBehaviour>())
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = Scripting::FindMethodCached(behaviour->GetClass(), name);
        if (method.IsNull())
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        called = true;
        if (PPtr<GameObject>(gameObjectID).Resolve() == nullptr)
        {
            destroyed = true;
            return true;
        }
    }
    return called;
}

bool BroadcastTo(GameObject& gameObject, const char* name, ScriptingObjectPtr argument, bool& destroyed)
{
    bool called = SendToScriptsOf(gameObject, name, argument, destroyed);
    if (destroyed)
        return true;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return called;
    // Copied first, so that scripts changing the hierarchy do not disturb
    // the walk.
    dynamic_array<int> children(kMemTempAlloc);
    children.reserve(transform->GetChildrenCount());
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(transform->GetChild(i).GetGameObject().GetInstanceID());
    for (int childID : children)
    {
        GameObject* child = PPtr<GameObject>(childID).Resolve();
        if (child == nullptr)
            continue;
        bool childDestroyed = false;
        called |= BroadcastTo(*child, name, argument, childDestroyed);
    }
    return called;
}

void DisableBehavioursOf(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavex::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component->GetType()->IsDerivedFrom<Behaviour>())
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}

void LogScriptingError(const core::string& message, int instanceID = 0)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, instanceID);
}

// The slot of a reference array; references are pointer-sized here.
template<class T>
T* ReferenceSlot(ScriptingArrayPtr array, int index)
{
    return static_cast<T*>(scripting_array_element_ptr(array, index, sizeof(T)));
}

// A managed string array of `count` texts; a null text gives a null element.
ScriptingArrayPtr NewStringArray(const char* const* texts, uint32_t count)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().string, sizeof(ScriptingStringPtr), count);
    for (uint32_t i = 0; i < count; ++i)
        *ReferenceSlot<ScriptingStringPtr>(array, i) =
            texts != nullptr && texts[i] != nullptr ? scripting_string_new(texts[i]) : nullptr;
    return array;
}

MonoBehaviour& NewScriptObject()
{
    MonoBehaviour* behaviour = BaseObjectInternal::NewObject<MonoBehaviour>(kMemBaseObject, kObjectCreationDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    return *behaviour;
}
} // namespace

namespace Scripting
{
int GetInstanceIDFor(ScriptingObjectPtr object)
{
    Object* native = GetCachedPtrFromScriptingWrapper(object);
    return native != nullptr ? native->GetInstanceID() : 0;
}

GameObject& GetGameObjectOfWrapperOrRaise(ScriptingObjectPtr wrapper)
{
    Object* native = GetCachedPtrFromScriptingWrapper(wrapper);
    GameObject* gameObject = nullptr;
    if (native != nullptr)
    {
        if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(native))
            gameObject = component->GetGameObjectPtr();
        else
            gameObject = dynamic_pptr_cast<GameObject*>(native);
    }
    if (gameObject == nullptr)
        RaiseNullExceptionObject(wrapper);
    return *gameObject;
}

ScriptingClassPtr TypeToScriptingType(const Kavex::Type* type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (type == nullptr || manager == nullptr)
        return nullptr;
    const uint32_t index = type->GetRuntimeTypeIndex();
    return index < manager->nativeTypeToScriptingClass.size() ? manager->nativeTypeToScriptingClass[index] : nullptr;
}

ScriptingClassPtr ScriptingWrapperClassForNativeType(const Kavex::Type* type)
{
    for (; type != nullptr; type = type->GetBaseClass())
    {
        if (ScriptingClassPtr klass = TypeToScriptingType(type))
            return klass;
        if (type == TypeOf<Object>())
            return nullptr;
    }
    return nullptr;
}

ScriptingObjectPtr InstantiateScriptingWrapperForNativeType(const Kavex::Type* type)
{
    ScriptingClassPtr klass = ScriptingWrapperClassForNativeType(type);
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr wrapper = object->GetCachedScriptingObject())
        return wrapper;
    if (object->IsAScriptedObject())
        return nullptr;
    ScriptingClassPtr klass = ScriptingWrapperClassForNativeType(object->GetType());
    return klass != nullptr ? scripting_kavex_engine_object_new(klass, object) : nullptr;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            object = manager->ReadObject(instanceID);
    }
    return ScriptingWrapperFor(object);
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Kavex::Component* component, GameObject&, const Kavex::Type*)
{
    return ScriptingWrapperFor(component);
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, GameObject&, const Kavex::Type*)
{
    return ScriptingWrapperFor(component);
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    AutoLockObjectCreation lock;
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass)
{
    if (reference == nullptr)
        return nullptr;
    ScriptingGCHandle& handle = reference->m_MonoObjectReference;
    if (handle.HasTarget())
    {
        if (ScriptingObjectPtr alive = handle.Resolve())
            return alive;
        handle.ReleaseAndClear();
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    handle.AcquireStrong(object);
    *reinterpret_cast<TrackedReferenceBase**>(reinterpret_cast<char*>(object) + kScriptingWrapperCachedPtrOffset) =
        reference;
    return object;
}

const Kavex::Type* GetTypeFromScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (klass == nullptr || core.object == nullptr ||
        (klass != core.object && !scripting_class_is_subclass_of(klass, core.object)))
        return nullptr;

    auto derivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr base)
    { return base != nullptr && (k == base || scripting_class_is_subclass_of(k, base)); };
    const bool isScriptClass = derivesFrom(klass, core.monoBehaviour) || derivesFrom(klass, core.scriptableObject);
    const Kavex::Type* monoBehaviourType = TypeOf<MonoBehaviour>();

    for (; klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        const char* name = scripting_class_get_name(klass);
        if (strcmp(name, "ScriptableObject") == 0 && strcmp(scripting_class_get_namespace(klass), "KavexEngine") == 0)
            name = "MonoBehaviour";
        const Kavex::Type* type = Kavex::Type::FindTypeByName(name, Kavex::Type::kCaseSensitive);
        if (type != nullptr && type->IsDerivedFrom(monoBehaviourType) == isScriptClass)
            return type;
    }
    return nullptr;
}

ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = scripting_object_new_and_invoke_default_constructor(klass, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr);
    return object;
}

ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr klass)
{
    // Reference slots are pointer-sized on this platform.
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
        *static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(array, i, sizeof(ScriptingObjectPtr))) =
            objects[i];
    return array;
}

bool IsSystemCollectionsGenericDictionary(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

bool IsSystemCollectionsGenericList(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "List`1");
}

ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass)
{
    if (!IsSystemCollectionsGenericList(klass))
        return nullptr;
    ScriptingTempVector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(klass, fields);
    return fields.size() > 1 ? fields[1] : nullptr;
}

ScriptingObjectPtr CreateEnumInfoFromNativeEnum(const EnumTraits::ReflectionInfo& info)
{
    // Without the method there is nothing to describe the enum with.
    ScriptingMethodPtr method = GetCoreScriptingClasses().createEnumInfoFromNativeEnum;
    if (method.IsNull())
        return nullptr;

    const uint32_t valueCount = info.values != nullptr ? info.count : 0;
    ScriptingArrayPtr values = scripting_array_new(GetCommonScriptingClasses().int_32, sizeof(int), valueCount);
    if (valueCount > 0)
        memcpy(scripting_array_element_ptr(values, 0, sizeof(int)), info.values, valueCount * sizeof(int));

    ScriptingInvocation invocation(method);
    invocation.AddArray(NewStringArray(info.names, info.count));
    invocation.AddArray(values);
    invocation.AddArray(NewStringArray(info.annotations, info.count));
    invocation.AddBoolean(info.isFlags);
    return invocation.Invoke();
}

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value)
{
    *ReferenceSlot<ScriptingObjectPtr>(array, index) = value;
}

void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value)
{
    *ReferenceSlot<ScriptingStringPtr>(array, index) = value;
}

void SetScriptingArrayTypeElementImpl(ScriptingArrayPtr array, int index, ScriptingSystemTypeObjectPtr value)
{
    *ReferenceSlot<ScriptingSystemTypeObjectPtr>(array, index) = value;
}

ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index)
{
    return ReferenceSlot<ScriptingObjectPtr>(array, index);
}

ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index)
{
    return ReferenceSlot<ScriptingStringPtr>(array, index);
}

ScriptingObjectPtr* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array)
{
    return ReferenceSlot<ScriptingObjectPtr>(array, 0);
}

ScriptingStringPtr* GetScriptingArrayStringStartImpl(ScriptingArrayPtr array)
{
    return ReferenceSlot<ScriptingStringPtr>(array, 0);
}

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return *ReferenceSlot<ScriptingObjectPtr>(array, index);
}

ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return *ReferenceSlot<ScriptingStringPtr>(array, index);
}

ScriptingSystemTypeObjectPtr GetScriptingArrayTypeElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return *ReferenceSlot<ScriptingSystemTypeObjectPtr>(array, index);
}

bool SendScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    bool destroyed = false;
    return SendToScriptsOf(gameObject, name, argument, destroyed);
}

bool SendScriptingMessageUpwards(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    const int startID = gameObject.GetInstanceID();
    bool called = false;
    // Each step resolves its game object again: a receiver may have
    // destroyed the one above.
    for (GameObject* current = PPtr<GameObject>(startID).Resolve(); current != nullptr;)
    {
        bool destroyed = false;
        called |= SendToScriptsOf(*current, name, argument, destroyed);
        if (destroyed)
            return true;
        Transform* transform = current->QueryComponent<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return called;
}

bool BroadcastScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    bool destroyed = false;
    return BroadcastTo(gameObject, name, argument, destroyed);
}

bool SendScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessage(gameObject, name.c_str(), argument);
}

bool SendScriptingMessageUpwards(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessageUpwards(gameObject, name.c_str(), argument);
}

bool BroadcastScriptingMessage(GameObject& gameObject, const core::string& name, ScriptingObjectPtr argument, int)
{
    return BroadcastScriptingMessage(gameObject, name.c_str(), argument);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (CheckAllowDestruction(object))
        DestroyObjectHighLevel(object, false);
}

void DestroyObjectFromScripting(PPtr<Object> object, float delay)
{
    if (!IsWorldPlaying())
    {
        LogScriptingError("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice "
                          "if you really want to destroy something in edit mode. Since this will destroy objects "
                          "permanently.");
        return;
    }
    Object* target = object.Resolve();
    if (target == nullptr)
        return;
    // A NaN delay is not "0 or less".
    if (delay <= 0.0f)
    {
        if (target->GetType()->IsDerivedFrom<Behaviour>())
            static_cast<Behaviour*>(target)->SetEnabled(false);
        else if (GameObject* gameObject = dynamic_pptr_cast<GameObject*>(target))
        {
            DisableBehavioursOf(*gameObject);
            if (Transform* transform = gameObject->QueryComponent<Transform>())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    DisableBehavioursOf(transform->GetChild(i).GetGameObject());
        }
    }
    // Disabling ran scripts, which may have destroyed the object already.
    target = object.Resolve();
    if (target != nullptr && CheckAllowDestruction(target))
        DestroyObjectDelayed(target, delay);
}

void UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        LogScriptingError("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    MonoBehaviour* script = dynamic_pptr_cast<MonoBehaviour*>(object);
    const bool isComponent =
        object->GetType()->IsDerivedFrom<Kavex::Component>() && (script == nullptr || !script->IsScriptableObject());
    if (dynamic_pptr_cast<GameObject*>(object) != nullptr || dynamic_pptr_cast<AssetBundle*>(object) != nullptr ||
        isComponent)
    {
        LogScriptingError("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                          "Components or AssetBundles",
                          object->GetInstanceID());
        return;
    }
    if (script != nullptr)
        script->WillDestroyScriptableObject();
    UnloadObject(object);
}

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool applyDefaultReferences)
{
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour& behaviour = NewScriptObject();
    behaviour.SetClass(klass, nullptr);
    if (applyDefaultReferences)
        ResetAndApplyDefaultReferencesOnNewMonoBehaviour(behaviour, true);
    return behaviour.GetCachedScriptingObject();
}

ScriptingObjectPtr CreateScriptableObject(const core::string& className)
{
    MonoScript* script = GetScriptingManager().GetScriptManager().FindRuntimeScript(className);
    if (script == nullptr)
    {
        LogScriptingError(
            Format("Instance of %s couldn't be created because there is no script with that name.", className.c_str()));
        return nullptr;
    }
    if (script->GetScriptType() != kMonoScriptTypeScriptableObject)
    {
        LogScriptingError(
            Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                   className.c_str()));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        LogScriptingError(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                                 className.c_str()));
        return nullptr;
    }
    MonoBehaviour& behaviour = NewScriptObject();
    behaviour.SetScript(PPtr<MonoScript>(script), nullptr);
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(behaviour, true);
    return behaviour.GetCachedScriptingObject();
}

void CreateEngineScriptableObject(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr || GetCachedPtrFromScriptingWrapper(wrapper) != nullptr)
        return;
    ThreadAndSerializationSafeCheck("ScriptableObject.ctor");

    ScriptingClassPtr klass = scripting_object_get_class(wrapper);
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    DebugStringToFile(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                             "new %s.",
                             nameSpace, nameSpace[0] != '\0' ? "." : "", name, name),
                      0, __FILE__, __LINE__, kLogFlagScriptingWarning);

    MonoBehaviour& behaviour = NewScriptObject();
    behaviour.SetClass(klass, wrapper);
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(behaviour, true);
}
} // namespace Scripting
