// KavexEngine.Component's internal calls: a component's game object, its
// transform, its sibling components and messages to them. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingString.h"

namespace
{
// The component's game object; a component without one raises the empty
// NullReferenceException, as a destroyed self does.
GameObject& AttachedGameObjectOrRaise(ScriptingObjectPtr self)
{
    GameObject* gameObject = Bindings::GetSelfOrRaise<Kavex::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *gameObject;
}
} // namespace

ScriptingObjectPtr Component_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_transform");
    GameObject* gameObject = Bindings::GetSelfOrRaise<Kavex::Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    return GameObjectBindings::TransformOf(*gameObject);
}

ScriptingObjectPtr Component_Get_Custom_PropGameObject(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_gameObject");
    return Scripting::ScriptingWrapperFor(Bindings::GetSelfOrRaise<Kavex::Component>(self).GetGameObjectPtr());
}

void Component_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                           void* oneFurtherThanResultValue)
{
    ThreadAndSerializationSafeCheck("GetComponentFastPath");
    Kavex::Component* component = Bindings::GetObjectArgument<Kavex::Component>(self);
    GameObjectBindings::GetComponentFastPathInto(component != nullptr ? component->GetGameObjectPtr() : nullptr, self,
                                                 type, oneFurtherThanResultValue);
}

ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponent");
    GameObject& gameObject = AttachedGameObjectOrRaise(self);
    return Scripting::GetScriptingWrapperOfComponentOfGameObject(gameObject, ICallString(type).ToUTF8());
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr searchType,
                                                   ScriptingObjectPtr resultList)
{
    ThreadAndSerializationSafeCheck("GetComponentsForListInternal");
    ScriptingGetComponentsArgs args;
    args.gameObject = &AttachedGameObjectOrRaise(self);
    args.systemTypeInstance = searchType;
    args.resultList = resultList;
    args.recursive = false;
    args.returnFirstOnly = false;
    args.includeInactive = true;
    args.searchParents = 0;
    args.useSearchTypeAsArrayElementType = false;
    ScriptingGetComponentsOfTypeFromGameObject(args);
}

void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                         ScriptingObjectPtr value, int options)
{
    ThreadAndSerializationSafeCheck("SendMessageUpwards");
    GameObjectBindings::SendMessageFrom(AttachedGameObjectOrRaise(self), GameObjectBindings::kSendMessageUpwards,
                                        methodName, value, options);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                  int options)
{
    ThreadAndSerializationSafeCheck("SendMessage");
    GameObjectBindings::SendMessageFrom(AttachedGameObjectOrRaise(self), GameObjectBindings::kSendMessage, methodName,
                                        value, options);
}

void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                                       int options)
{
    ThreadAndSerializationSafeCheck("BroadcastMessage");
    GameObjectBindings::SendMessageFrom(AttachedGameObjectOrRaise(self), GameObjectBindings::kBroadcastMessage,
                                        methodName, value, options);
}

void ExportComponentBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Component::get_transform", &Component_Get_Custom_PropTransform);
    RegisterScriptingInternalCall("KavexEngine.Component::get_gameObject", &Component_Get_Custom_PropGameObject);
    RegisterScriptingInternalCall("KavexEngine.Component::GetComponentFastPath",
                                  &Component_CUSTOM_GetComponentFastPath);
    RegisterScriptingInternalCall("KavexEngine.Component::GetComponent", &Component_CUSTOM_GetComponent);
    RegisterScriptingInternalCall("KavexEngine.Component::GetComponentsForListInternal",
                                  &Component_CUSTOM_GetComponentsForListInternal);
    RegisterScriptingInternalCall("KavexEngine.Component::SendMessageUpwards", &Component_CUSTOM_SendMessageUpwards);
    RegisterScriptingInternalCall("KavexEngine.Component::SendMessage", &Component_CUSTOM_SendMessage);
    RegisterScriptingInternalCall("KavexEngine.Component::BroadcastMessage", &Component_CUSTOM_BroadcastMessage);
}
