// KavexEngine.Object's internal calls: cloning and instantiation,
// destruction, finding by type, name, hide flags, surviving scene loads,
// the string form, and the two services the managed side uses to read the
// native object directly. Main thread, except the instance-ID offset and the
// existence test (any thread) and EnsureRunningOnMainThread (its own test).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data)
{
    ThreadAndSerializationSafeCheck("Internal_CloneSingle");
    Object& original = Bindings::GetSelfOrRaise<Object>(data);
    return Scripting::ScriptingWrapperFor(CloneObject(original));
}

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                                unsigned char instantiateInWorldSpace)
{
    ThreadAndSerializationSafeCheck("Internal_CloneSingleWithParent");
    Object& original = Bindings::GetSelfOrRaise<Object>(data);
    Transform& father = Bindings::GetSelfOrRaise<Transform>(parent);
    return Scripting::ScriptingWrapperFor(
        CloneObject(original, father, Bindings::FromScriptBool(instantiateInWorldSpace)));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data,
                                                                          const Vector3f& position,
                                                                          const Quaternionf& rotation)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_Internal_InstantiateSingle");
    Object& original = Bindings::GetSelfOrRaise<Object>(data);
    return Scripting::ScriptingWrapperFor(InstantiateObject(original, position, rotation));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr data,
                                                                                    ScriptingObjectPtr parent,
                                                                                    const Vector3f& position,
                                                                                    const Quaternionf& rotation)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_Internal_InstantiateSingleWithParent");
    Object& original = Bindings::GetSelfOrRaise<Object>(data);
    Transform& father = Bindings::GetSelfOrRaise<Transform>(parent);
    return Scripting::ScriptingWrapperFor(InstantiateObject(original, father, position, rotation));
}

// Any thread: a constant of the native class.
int Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int>(Object::GetOffsetOfInstanceIdMember());
}

// Any thread; unlike the check word, a script constructor on the main thread
// passes.
void Object_CUSTOM_EnsureRunningOnMainThread()
{
    if (!Thread::CurrentThreadIsMainThread())
        Scripting::RaiseMonoException("EnsureRunningOnMainThread can only be called from the main thread");
}

void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    ThreadAndSerializationSafeCheck("Destroy");
    Scripting::DestroyObjectFromScripting(PPtr<Object>(Scripting::GetInstanceIDFor(object)), delay);
}

void Object_CUSTOM_DestroyObject(ScriptingObjectPtr object, float delay)
{
    ThreadAndSerializationSafeCheck("DestroyObject");
    Scripting::DestroyObjectFromScripting(PPtr<Object>(Scripting::GetInstanceIDFor(object)), delay);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, unsigned char allowDestroyingAssets)
{
    ThreadAndSerializationSafeCheck("DestroyImmediate");
    Scripting::DestroyObjectFromScriptingImmediate(Bindings::GetObjectArgument<Object>(object),
                                                   Bindings::FromScriptBool(allowDestroyingAssets));
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("FindObjectsOfType");
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

ScriptingArrayPtr Object_CUSTOM_FindSceneObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("FindSceneObjectsOfType");
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("FindObjectsOfTypeIncludingAssets");
    return Scripting::FindObjectsOfType(type, Scripting::kFindIncludingAssets);
}

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_name");
    return scripting_string_new(Bindings::GetSelfOrRaise<Object>(self).GetName());
}

void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    ThreadAndSerializationSafeCheck("set_name");
    Object& object = Bindings::GetSelfOrRaise<Object>(self);
    const core::string name = ICallString(value).ToUTF8();
    object.SetName(name.c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    ThreadAndSerializationSafeCheck("DontDestroyOnLoad");
    Object* object = Bindings::GetObjectArgument<Object>(target);
    RuntimeSceneManager* scenes = GetSceneManager();
    if (object != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(*object);
}

int Object_Get_Custom_PropHideFlags(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_hideFlags");
    return static_cast<int>(Bindings::GetSelfOrRaise<Object>(self).GetHideFlags());
}

void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int value)
{
    ThreadAndSerializationSafeCheck("set_hideFlags");
    Bindings::GetSelfOrRaise<Object>(self).SetHideFlags(static_cast<Object::HideFlags>(value));
}

ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr object)
{
    ThreadAndSerializationSafeCheck("ToString");
    return scripting_string_new(KavexObjectToString(Bindings::GetObjectArgument<Object>(object)));
}

// Any thread: the ID map is read under the object-creation lock, which is
// let go before the persistent manager is asked.
unsigned char Object_CUSTOM_DoesObjectWithInstanceIDExist(int instanceID)
{
    if (instanceID == 0)
        return 0;
    if (Object::IDToPointerThreadSafe(instanceID) != nullptr)
        return 1;
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->IsObjectAvailable(instanceID) ? 1 : 0;
}

void ExportKavexEngineObjectBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle);
    RegisterScriptingInternalCall("KavexEngine.Object::Internal_CloneSingleWithParent",
                                  &Object_CUSTOM_Internal_CloneSingleWithParent);
    RegisterScriptingInternalCall("KavexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                                  &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterScriptingInternalCall("KavexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
                                  &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingleWithParent);
    RegisterScriptingInternalCall("KavexEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                                  &Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject);
    RegisterScriptingInternalCall("KavexEngine.Object::EnsureRunningOnMainThread",
                                  &Object_CUSTOM_EnsureRunningOnMainThread);
    RegisterScriptingInternalCall("KavexEngine.Object::Destroy", &Object_CUSTOM_Destroy);
    RegisterScriptingInternalCall("KavexEngine.Object::DestroyObject", &Object_CUSTOM_DestroyObject);
    RegisterScriptingInternalCall("KavexEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate);
    RegisterScriptingInternalCall("KavexEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType);
    RegisterScriptingInternalCall("KavexEngine.Object::FindSceneObjectsOfType", &Object_CUSTOM_FindSceneObjectsOfType);
    RegisterScriptingInternalCall("KavexEngine.Object::FindObjectsOfTypeIncludingAssets",
                                  &Object_CUSTOM_FindObjectsOfTypeIncludingAssets);
    RegisterScriptingInternalCall("KavexEngine.Object::get_name", &Object_Get_Custom_PropName);
    RegisterScriptingInternalCall("KavexEngine.Object::set_name", &Object_Set_Custom_PropName);
    RegisterScriptingInternalCall("KavexEngine.Object::DontDestroyOnLoad", &Object_CUSTOM_DontDestroyOnLoad);
    RegisterScriptingInternalCall("KavexEngine.Object::get_hideFlags", &Object_Get_Custom_PropHideFlags);
    RegisterScriptingInternalCall("KavexEngine.Object::set_hideFlags", &Object_Set_Custom_PropHideFlags);
    RegisterScriptingInternalCall("KavexEngine.Object::ToString", &Object_CUSTOM_ToString);
    RegisterScriptingInternalCall("KavexEngine.Object::DoesObjectWithInstanceIDExist",
                                  &Object_CUSTOM_DoesObjectWithInstanceIDExist);
}
