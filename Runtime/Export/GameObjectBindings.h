#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

// What KavexEngine.GameObject's and KavexEngine.Component's internal calls
// share (a component's calls act on its game object). Main thread.
namespace GameObjectBindings
{
enum MessageKind
{
    kSendMessage = 0,
    kSendMessageUpwards = 1,
    kBroadcastMessage = 2
};

// The wrapper of the game object's transform (its first component), the
// one it has when there is one; null for a game object without components.
ScriptingObjectPtr TransformOf(GameObject& gameObject);
// Sends the named message with the UTF-8 name; the options are not used.
void SendMessageFrom(GameObject& gameObject, MessageKind kind, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                     int options);
// GetComponentFastPath's answer goes into the reference slot that ends at
// `oneFurtherThanResult`; a null game object stores null there and then
// raises the empty NullReferenceException for `self` (does not return).
void GetComponentFastPathInto(GameObject* gameObject, ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                              void* oneFurtherThanResult);
} // namespace GameObjectBindings
