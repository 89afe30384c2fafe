#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the core module's object classes that reach the
// engine object services: destroying objects (KavexEngine.Object), named
// messages (KavexEngine.GameObject and KavexEngine.Component) and creating
// scriptable objects (KavexEngine.ScriptableObject). Main thread; each call
// but the scriptable-object constructor's runs the thread and serialization
// check under its script-side name first.

// "KavexEngine.Object::Destroy": queues the object (null or destroyed: ID 0)
// for destruction after `delay` seconds.
void Object_CUSTOM_Destroy(ScriptingObjectPtr object, float delay);
// "KavexEngine.Object::DestroyImmediate".
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets);

// "KavexEngine.GameObject::SendMessage", "SendMessageUpwards" and
// "BroadcastMessage": a destroyed self raises a NullReferenceException; the
// options are passed on unused.
void GameObject_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                   int options);
void GameObject_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                          int options);
void GameObject_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                        int options);
// The same three of "KavexEngine.Component", on the component's game object;
// a component without one raises as a destroyed self does.
void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                  int options);
void Component_CUSTOM_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                         int options);
void Component_CUSTOM_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                       int options);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportScriptingObjectBindings();
