#include "Runtime/Export/ComponentQueryBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
// The game object of a GameObject or Component wrapper; raises a
// NullReferenceException (and does not return) when there is none.
GameObject& GameObjectOf(ScriptingObjectPtr self)
{
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(self);
    GameObject* gameObject = nullptr;
    if (native != nullptr)
    {
        if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(native))
            gameObject = component->GetGameObjectPtr();
        else
            gameObject = dynamic_pptr_cast<GameObject*>(native);
    }
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *gameObject;
}

ScriptingObjectPtr FirstOf(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, bool includeInactive,
                           int searchParents)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = &GameObjectOf(self);
    args.systemTypeInstance = type;
    args.recursive = true;
    args.returnFirstOnly = true;
    args.includeInactive = includeInactive;
    args.searchParents = searchParents;
    args.useSearchTypeAsArrayElementType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}
} // namespace

ScriptingObjectPtr GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponentFastPath");
    GameObject& gameObject = GameObjectOf(self);
    return ScriptingGetComponentsOfTypeFromGameObjectFastPath(&gameObject, type);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                            bool includeInactive)
{
    ThreadAndSerializationSafeCheck("GetComponentInChildren");
    return FirstOf(self, type, includeInactive, 0);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("GetComponentInParent");
    return FirstOf(self, type, false, 1);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                           bool useSearchTypeAsArrayElementType, bool recursive,
                                                           bool includeInactive, bool reverse,
                                                           ScriptingObjectPtr resultList)
{
    ThreadAndSerializationSafeCheck("GetComponentsInternal");
    ScriptingGetComponentsArgs args;
    args.gameObject = &GameObjectOf(self);
    args.systemTypeInstance = type;
    args.resultList = resultList;
    args.recursive = recursive;
    args.includeInactive = includeInactive;
    args.searchParents = reverse ? 1 : 0;
    args.useSearchTypeAsArrayElementType = useSearchTypeAsArrayElementType;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("FindObjectsOfType");
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

void ExportComponentQueryBindings()
{
    for (const char* owner : {"KavexEngine.GameObject::", "KavexEngine.Component::"})
    {
        const core::string prefix(owner);
        RegisterScriptingInternalCall((prefix + "GetComponentFastPath").c_str(),
                                      &GameObject_CUSTOM_GetComponentFastPath);
        RegisterScriptingInternalCall((prefix + "GetComponentInChildren").c_str(),
                                      &GameObject_CUSTOM_GetComponentInChildren);
        RegisterScriptingInternalCall((prefix + "GetComponentInParent").c_str(),
                                      &GameObject_CUSTOM_GetComponentInParent);
        RegisterScriptingInternalCall((prefix + "GetComponentsInternal").c_str(),
                                      &GameObject_CUSTOM_GetComponentsInternal);
    }
    RegisterScriptingInternalCall("KavexEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType);
}
