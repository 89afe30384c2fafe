#include "Runtime/Export/ComponentQueryBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
ScriptingObjectPtr FirstOf(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type, bool includeInactive,
                           int searchParents)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = &Scripting::GetGameObjectOfWrapperOrRaise(self);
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
    GameObject& gameObject = Scripting::GetGameObjectOfWrapperOrRaise(self);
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
    args.gameObject = &Scripting::GetGameObjectOfWrapperOrRaise(self);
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
