#include "Runtime/Export/ScriptingObjectBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
typedef bool (*MessageFunction)(GameObject&, const core::string&, ScriptingObjectPtr, int);

void SendFromScript(const char* memberName, MessageFunction send, ScriptingObjectPtr self, ScriptingStringPtr name,
                    ScriptingObjectPtr value, int options)
{
    ThreadAndSerializationSafeCheck(memberName);
    GameObject& gameObject = Scripting::GetGameObjectOfWrapperOrRaise(self);
    send(gameObject, scripting_cpp_string_for(name), value, options);
}

bool Send(GameObject& gameObject, const core::string& name, ScriptingObjectPtr value, int options)
{
    return Scripting::SendScriptingMessage(gameObject, name, value, options);
}

bool SendUpwards(GameObject& gameObject, const core::string& name, ScriptingObjectPtr value, int options)
{
    return Scripting::SendScriptingMessageUpwards(gameObject, name, value, options);
}

bool Broadcast(GameObject& gameObject, const core::string& name, ScriptingObjectPtr value, int options)
{
    return Scripting::BroadcastScriptingMessage(gameObject, name, value, options);
}
} // namespace

void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay)
{
    ThreadAndSerializationSafeCheck("Destroy");
    Scripting::DestroyObjectFromScripting(PPtr<Object>(Scripting::GetInstanceIDFor(object)), delay);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    ThreadAndSerializationSafeCheck("DestroyImmediate");
    Scripting::DestroyObjectFromScriptingImmediate(Scripting::GetCachedPtrFromScriptingWrapper(object),
                                                   allowDestroyingAssets);
}

void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                   int options)
{
    SendFromScript("SendMessage", &Send, self, name, value, options);
}

void GameObject_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                          int options)
{
    SendFromScript("SendMessageUpwards", &SendUpwards, self, name, value, options);
}

void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                        int options)
{
    SendFromScript("BroadcastMessage", &Broadcast, self, name, value, options);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                  int options)
{
    SendFromScript("SendMessage", &Send, self, name, value, options);
}

void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                         int options)
{
    SendFromScript("SendMessageUpwards", &SendUpwards, self, name, value, options);
}

void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                       int options)
{
    SendFromScript("BroadcastMessage", &Broadcast, self, name, value, options);
}

void ExportScriptingObjectBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Object::Destroy", &Object_CUSTOM_Destroy);
    RegisterScriptingInternalCall("KavexEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate);
    RegisterScriptingInternalCall("KavexEngine.GameObject::SendMessage", &GameObject_CUSTOM_SendMessage);
    RegisterScriptingInternalCall("KavexEngine.GameObject::SendMessageUpwards", &GameObject_CUSTOM_SendMessageUpwards);
    RegisterScriptingInternalCall("KavexEngine.GameObject::BroadcastMessage", &GameObject_CUSTOM_BroadcastMessage);
    RegisterScriptingInternalCall("KavexEngine.Component::SendMessage", &Component_CUSTOM_SendMessage);
    RegisterScriptingInternalCall("KavexEngine.Component::SendMessageUpwards", &Component_CUSTOM_SendMessageUpwards);
    RegisterScriptingInternalCall("KavexEngine.Component::BroadcastMessage", &Component_CUSTOM_BroadcastMessage);
}
