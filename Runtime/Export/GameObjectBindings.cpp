// KavexEngine.GameObject's internal calls: creating game objects and
// primitives, finding and adding components, activity, layer, tag, static
// flags, messages, finding game objects by name and tag, and the scene a
// game object belongs to. Main thread only.

#include "Runtime/Export/GameObjectBindings.h"

#include <cstdio>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/Primitives.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPaths.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const char kGameObjectBindingsSource[] = "Runtime/Export/GameObjectBindings.cpp";

// The first match of a one-result search on the game object.
ScriptingObjectPtr FindFirstComponent(GameObject& gameObject, ScriptingSystemTypeObjectPtr type, bool recursive,
                                      bool includeInactive, int searchParents)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = &gameObject;
    args.systemTypeInstance = type;
    args.recursive = recursive;
    args.returnFirstOnly = true;
    args.includeInactive = includeInactive;
    args.searchParents = searchParents;
    args.useSearchTypeAsArrayElementType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

// The tag number of a script's tag name; a null or empty name raises an
// ArgumentException, an unknown one a KavexException. The text is let go
// before either is raised.
int ExtractTagThrowing(ScriptingStringPtr tag)
{
    bool empty = false;
    char undefined[1024];
    {
        const core::string name = ICallString(tag).ToUTF8();
        empty = name.empty();
        if (!empty)
        {
            TagManager* tags = GetTagManager();
            const int number = tags != nullptr ? tags->StringToTag(name) : -1;
            if (number != -1)
                return number;
            snprintf(undefined, sizeof(undefined), "Tag: %s is not defined.", name.c_str());
        }
    }
    if (empty)
        Scripting::RaiseArgumentException("Tag: tag name is null or empty.");
    Scripting::RaiseMonoException("%s", undefined);
}

void SendFromGameObject(GameObject& gameObject, int kind, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                        int options)
{
    const core::string name = ICallString(methodName).ToUTF8();
    if (kind == 0)
        Scripting::SendScriptingMessage(gameObject, name, value, options);
    else if (kind == 1)
        Scripting::SendScriptingMessageUpwards(gameObject, name, value, options);
    else
        Scripting::BroadcastScriptingMessage(gameObject, name, value, options);
}

// The wrapper of a game object's transform, reusing the one it has.
ScriptingObjectPtr TransformWrapperOf(GameObject& gameObject)
{
    if (gameObject.GetComponentCount() == 0)
        return nullptr;
    Kavex::Component& transform = gameObject.GetComponentAtIndex(0);
    ScriptingObjectPtr cached = transform.GetCachedScriptingObject();
    return cached != nullptr ? cached : Scripting::ScriptingWrapperFor(&transform);
}
} // namespace

ScriptingObjectPtr GameObjectBindings::TransformOf(GameObject& gameObject)
{
    return TransformWrapperOf(gameObject);
}

void GameObjectBindings::SendMessageFrom(GameObject& gameObject, MessageKind kind, ScriptingStringPtr methodName,
                                         ScriptingObjectPtr value, int options)
{
    SendFromGameObject(gameObject, static_cast<int>(kind), methodName, value, options);
}

void GameObjectBindings::GetComponentFastPathInto(GameObject* gameObject, ScriptingObjectPtr self,
                                                  ScriptingSystemTypeObjectPtr type, void* oneFurtherThanResult)
{
    ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(oneFurtherThanResult) - 1;
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        Scripting::RaiseNullExceptionObject(self);
    }
    *slot = ScriptingGetComponentsOfTypeFromGameObjectFastPath(gameObject, type);
}

ScriptingObjectPtr GameObject_CUSTOM_CreatePrimitive(int type)
{
    ThreadAndSerializationSafeCheck("CreatePrimitive");
    return Scripting::ScriptingWrapperFor(CreatePrimitive(type));
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponent");
    return FindFirstComponent(Bindings::GetSelfOrRaise<GameObject>(self), type, false, true, 0);
}

void GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                            void* oneFurtherThanResultValue)
{
    ThreadAndSerializationSafeCheck("GetComponentFastPath");
    GameObjectBindings::GetComponentFastPathInto(Bindings::GetObjectArgument<GameObject>(self), self, type,
                                                 oneFurtherThanResultValue);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponentByName");
    GameObject& gameObject = Bindings::GetSelfOrRaise<GameObject>(self);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, ICallString(type).ToUTF8());
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                            unsigned char includeInactive)
{
    ThreadAndSerializationSafeCheck("GetComponentInChildren");
    return FindFirstComponent(Bindings::GetSelfOrRaise<GameObject>(self), type, true,
                              Bindings::FromScriptBool(includeInactive), 0);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponentInParent");
    return FindFirstComponent(Bindings::GetSelfOrRaise<GameObject>(self), type, true, false, 1);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                           unsigned char useSearchTypeAsArrayReturnType,
                                                           unsigned char recursive, unsigned char includeInactive,
                                                           unsigned char reverse, ScriptingObjectPtr resultList)
{
    ThreadAndSerializationSafeCheck("GetComponentsInternal");
    ScriptingGetComponentsArgs args;
    args.gameObject = &Bindings::GetSelfOrRaise<GameObject>(self);
    args.systemTypeInstance = type;
    args.resultList = resultList;
    args.recursive = Bindings::FromScriptBool(recursive);
    args.returnFirstOnly = false;
    args.includeInactive = Bindings::FromScriptBool(includeInactive);
    args.searchParents = Bindings::FromScriptBool(reverse) ? 1 : 0;
    args.useSearchTypeAsArrayElementType = Bindings::FromScriptBool(useSearchTypeAsArrayReturnType);
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

ScriptingObjectPtr GameObject_CUSTOM_AddComponentInternal(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    ThreadAndSerializationSafeCheck("AddComponentInternal");
    GameObject& gameObject = Bindings::GetSelfOrRaise<GameObject>(self);
    const core::string name = ICallString(className).ToUTF8();
    core::string error;
    Kavex::Component* added = AddComponent(gameObject, name.c_str(), &error);
    if (added == nullptr)
    {
        DebugStringToFile(error, 0, kGameObjectBindingsSource, __LINE__, kLogFlagLog, gameObject.GetInstanceID());
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(added);
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_transform");
    return TransformWrapperOf(Bindings::GetSelfOrRaise<GameObject>(self));
}

int GameObject_Get_Custom_PropLayer(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_layer");
    return Bindings::GetSelfOrRaise<GameObject>(self).GetLayer();
}

void GameObject_Set_Custom_PropLayer(ScriptingObjectPtr self, int value)
{
    ThreadAndSerializationSafeCheck("set_layer");
    Bindings::GetSelfOrRaise<GameObject>(self).SetLayer(value);
}

unsigned char GameObject_Get_Custom_PropActive(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_active");
    return Bindings::GetSelfOrRaise<GameObject>(self).IsActive() ? 1 : 0;
}

void GameObject_Set_Custom_PropActive(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_active");
    Bindings::GetSelfOrRaise<GameObject>(self).SetSelfActive(Bindings::FromScriptBool(value));
}

void GameObject_CUSTOM_SetActive(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("SetActive");
    Bindings::GetSelfOrRaise<GameObject>(self).SetSelfActive(Bindings::FromScriptBool(value));
}

unsigned char GameObject_Get_Custom_PropActiveSelf(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_activeSelf");
    return Bindings::GetSelfOrRaise<GameObject>(self).IsSelfActive() ? 1 : 0;
}

unsigned char GameObject_Get_Custom_PropActiveInHierarchy(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_activeInHierarchy");
    return Bindings::GetSelfOrRaise<GameObject>(self).IsActive() ? 1 : 0;
}

void GameObject_CUSTOM_SetActiveRecursively(ScriptingObjectPtr self, unsigned char state)
{
    ThreadAndSerializationSafeCheck("SetActiveRecursively");
    Bindings::GetSelfOrRaise<GameObject>(self).SetActiveRecursivelyDeprecated(Bindings::FromScriptBool(state));
}

// Static batching is an editor step this player never runs: never static.
unsigned char GameObject_Get_Custom_PropIsStatic(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_isStatic");
    Bindings::GetSelfOrRaise<GameObject>(self);
    return 0;
}

void GameObject_Set_Custom_PropIsStatic(ScriptingObjectPtr self, unsigned char)
{
    ThreadAndSerializationSafeCheck("set_isStatic");
    Bindings::GetSelfOrRaise<GameObject>(self);
}

unsigned char GameObject_Get_Custom_PropIsStaticBatchable(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_isStaticBatchable");
    Bindings::GetSelfOrRaise<GameObject>(self);
    return 0;
}

ScriptingStringPtr GameObject_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_tag");
    GameObject& gameObject = Bindings::GetSelfOrRaise<GameObject>(self);
    TagManager* tags = GetTagManager();
    {
        const core::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : core::string();
        if (!name.empty())
            return scripting_string_new(name);
    }
    Scripting::RaiseMonoException("GameObject has undefined tag!");
}

// The tag is resolved before the self object is tested: a bad tag on a
// destroyed game object is logged without an instance ID.
void GameObject_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    ThreadAndSerializationSafeCheck("set_tag");
    int tag;
    {
        const core::string name = ICallString(value).ToUTF8();
        tag = ExtractTagErroringObject(name.c_str(), Bindings::GetObjectArgument<GameObject>(self));
    }
    if (tag == -1)
        return;
    Bindings::GetSelfOrRaise<GameObject>(self).SetTag(static_cast<uint32_t>(tag));
}

unsigned char GameObject_CUSTOM_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    ThreadAndSerializationSafeCheck("CompareTag");
    int number;
    {
        const core::string name = ICallString(tag).ToUTF8();
        number = ExtractTagErroringObject(name.c_str(), Bindings::GetObjectArgument<GameObject>(self));
    }
    if (number == -1)
        return 0;
    return Bindings::GetSelfOrRaise<GameObject>(self).GetTag() == static_cast<uint32_t>(number) ? 1 : 0;
}

ScriptingObjectPtr GameObject_CUSTOM_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    ThreadAndSerializationSafeCheck("FindGameObjectWithTag");
    const int number = ExtractTagThrowing(tag);
    return Scripting::ScriptingWrapperFor(FindGameObjectWithTag(static_cast<uint32_t>(number)));
}

ScriptingArrayPtr GameObject_CUSTOM_FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    ThreadAndSerializationSafeCheck("FindGameObjectsWithTag");
    const int number = ExtractTagThrowing(tag);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(static_cast<uint32_t>(number), found);
    ScriptingClassPtr klass = Scripting::ScriptingWrapperClassForNativeType(TypeOf<GameObject>());
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(ScriptingObjectPtr), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      Scripting::ScriptingWrapperFor(found[i]));
    return array;
}

void GameObject_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                          ScriptingObjectPtr value, int options)
{
    ThreadAndSerializationSafeCheck("SendMessageUpwards");
    SendFromGameObject(Bindings::GetSelfOrRaise<GameObject>(self), 1, methodName, value, options);
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                   int options)
{
    ThreadAndSerializationSafeCheck("SendMessage");
    SendFromGameObject(Bindings::GetSelfOrRaise<GameObject>(self), 0, methodName, value, options);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                        ScriptingObjectPtr value, int options)
{
    ThreadAndSerializationSafeCheck("BroadcastMessage");
    SendFromGameObject(Bindings::GetSelfOrRaise<GameObject>(self), 2, methodName, value, options);
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ScriptingObjectPtr self,
                                                                   ScriptingSystemTypeObjectPtr componentType)
{
    ThreadAndSerializationSafeCheck("Internal_AddComponentWithType");
    GameObject& gameObject = Bindings::GetSelfOrRaise<GameObject>(self);
    ScriptingClassPtr klass =
        componentType != nullptr ? scripting_class_from_systemtypeinstance(componentType) : nullptr;
    if (klass == nullptr)
    {
        WarningString("AddComponent asking for invalid type");
        return nullptr;
    }
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const Kavex::Type* type = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    if (klass == classes.monoBehaviour)
    {
        ErrorString(
            "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and "
            "add it instead.");
        return nullptr;
    }
    if (classes.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, classes.monoBehaviour))
    {
        type = TypeOf<MonoBehaviour>();
        scriptClass = klass;
    }
    else
    {
        const char* className = scripting_class_get_name(klass);
        type = Kavex::Type::FindTypeByName(className, Kavex::Type::kCaseSensitive);
        if (type == nullptr)
        {
            WarningString(Format("AddComponent asking for \"%s\" which is not a Kavex engine type.", className));
            return nullptr;
        }
    }
    core::string error;
    Kavex::Component* added = AddComponent(gameObject, type, scriptClass, &error);
    if (added == nullptr)
    {
        DebugStringToFile(error, 0, kGameObjectBindingsSource, __LINE__, kLogFlagLog, gameObject.GetInstanceID());
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(added);
}

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("Internal_CreateGameObject");
    GameObject* made;
    if (name == nullptr)
        made = &MonoCreateGameObject(nullptr);
    else
    {
        const core::string text = ICallString(name).ToUTF8();
        made = &MonoCreateGameObject(text.c_str());
    }
    Scripting::ConnectScriptingWrapperToObject(mono, made);
}

ScriptingObjectPtr GameObject_CUSTOM_Find(ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("Find");
    Transform* found;
    {
        const core::string path = ICallString(name).ToUTF8();
        found = FindActiveTransformWithPath(path.c_str());
    }
    return found != nullptr ? Scripting::ScriptingWrapperFor(found->GetGameObjectPtr()) : nullptr;
}

void GameObject_CUSTOM_INTERNAL_get_scene(ScriptingObjectPtr self, int* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_scene");
    GameObject& gameObject = Bindings::GetSelfOrRaise<GameObject>(self);
    Transform* transform = gameObject.QueryComponent<Transform>();
    KavexScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    *value = scene != nullptr ? scene->GetHandle() : 0;
}

namespace
{
const char* const s_GameObject_IcallNames[] = {
    "KavexEngine.GameObject::CreatePrimitive",
    "KavexEngine.GameObject::GetComponent",
    "KavexEngine.GameObject::GetComponentFastPath",
    "KavexEngine.GameObject::GetComponentByName",
    "KavexEngine.GameObject::GetComponentInChildren",
    "KavexEngine.GameObject::GetComponentInParent",
    "KavexEngine.GameObject::GetComponentsInternal",
    "KavexEngine.GameObject::AddComponentInternal",
    "KavexEngine.GameObject::get_transform",
    "KavexEngine.GameObject::get_layer",
    "KavexEngine.GameObject::set_layer",
    "KavexEngine.GameObject::get_active",
    "KavexEngine.GameObject::set_active",
    "KavexEngine.GameObject::SetActive",
    "KavexEngine.GameObject::get_activeSelf",
    "KavexEngine.GameObject::get_activeInHierarchy",
    "KavexEngine.GameObject::SetActiveRecursively",
    "KavexEngine.GameObject::get_isStatic",
    "KavexEngine.GameObject::set_isStatic",
    "KavexEngine.GameObject::get_isStaticBatchable",
    "KavexEngine.GameObject::get_tag",
    "KavexEngine.GameObject::set_tag",
    "KavexEngine.GameObject::CompareTag",
    "KavexEngine.GameObject::FindGameObjectWithTag",
    "KavexEngine.GameObject::FindGameObjectsWithTag",
    "KavexEngine.GameObject::SendMessageUpwards",
    "KavexEngine.GameObject::SendMessage",
    "KavexEngine.GameObject::BroadcastMessage",
    "KavexEngine.GameObject::Internal_AddComponentWithType",
    "KavexEngine.GameObject::Internal_CreateGameObject",
    "KavexEngine.GameObject::Find",
    "KavexEngine.GameObject::INTERNAL_get_scene",
    nullptr,
};

struct GameObjectIcall
{
    ScriptingInternalCallFunction function;
    int parameterCount;
};

template<typename Result, typename... Parameters>
constexpr GameObjectIcall GameObjectCall(Result (*function)(Parameters...))
{
    return {reinterpret_cast<ScriptingInternalCallFunction>(function), static_cast<int>(sizeof...(Parameters))};
}

const GameObjectIcall s_GameObject_IcallFuncs[] = {
    GameObjectCall(&GameObject_CUSTOM_CreatePrimitive),
    GameObjectCall(&GameObject_CUSTOM_GetComponent),
    GameObjectCall(&GameObject_CUSTOM_GetComponentFastPath),
    GameObjectCall(&GameObject_CUSTOM_GetComponentByName),
    GameObjectCall(&GameObject_CUSTOM_GetComponentInChildren),
    GameObjectCall(&GameObject_CUSTOM_GetComponentInParent),
    GameObjectCall(&GameObject_CUSTOM_GetComponentsInternal),
    GameObjectCall(&GameObject_CUSTOM_AddComponentInternal),
    GameObjectCall(&GameObject_Get_Custom_PropTransform),
    GameObjectCall(&GameObject_Get_Custom_PropLayer),
    GameObjectCall(&GameObject_Set_Custom_PropLayer),
    GameObjectCall(&GameObject_Get_Custom_PropActive),
    GameObjectCall(&GameObject_Set_Custom_PropActive),
    GameObjectCall(&GameObject_CUSTOM_SetActive),
    GameObjectCall(&GameObject_Get_Custom_PropActiveSelf),
    GameObjectCall(&GameObject_Get_Custom_PropActiveInHierarchy),
    GameObjectCall(&GameObject_CUSTOM_SetActiveRecursively),
    GameObjectCall(&GameObject_Get_Custom_PropIsStatic),
    GameObjectCall(&GameObject_Set_Custom_PropIsStatic),
    GameObjectCall(&GameObject_Get_Custom_PropIsStaticBatchable),
    GameObjectCall(&GameObject_Get_Custom_PropTag),
    GameObjectCall(&GameObject_Set_Custom_PropTag),
    GameObjectCall(&GameObject_CUSTOM_CompareTag),
    GameObjectCall(&GameObject_CUSTOM_FindGameObjectWithTag),
    GameObjectCall(&GameObject_CUSTOM_FindGameObjectsWithTag),
    GameObjectCall(&GameObject_CUSTOM_SendMessageUpwards),
    GameObjectCall(&GameObject_CUSTOM_SendMessage),
    GameObjectCall(&GameObject_CUSTOM_BroadcastMessage),
    GameObjectCall(&GameObject_CUSTOM_Internal_AddComponentWithType),
    GameObjectCall(&GameObject_CUSTOM_Internal_CreateGameObject),
    GameObjectCall(&GameObject_CUSTOM_Find),
    GameObjectCall(&GameObject_CUSTOM_INTERNAL_get_scene),
};

constexpr int kGameObjectIcallCount = 32;
static_assert(sizeof(s_GameObject_IcallNames) / sizeof(s_GameObject_IcallNames[0]) == kGameObjectIcallCount + 1,
              "every name has a function, and the names end with a null entry");
static_assert(sizeof(s_GameObject_IcallFuncs) / sizeof(s_GameObject_IcallFuncs[0]) == kGameObjectIcallCount,
              "every name has a function");
} // namespace

void ExportGameObjectBindings()
{
    for (int i = 0; i < kGameObjectIcallCount; ++i)
        RegisterScriptingInternalCall(s_GameObject_IcallNames[i], s_GameObject_IcallFuncs[i].function,
                                      s_GameObject_IcallFuncs[i].parameterCount);
}
