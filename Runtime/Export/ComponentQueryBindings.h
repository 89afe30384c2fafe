#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of KavexEngine.GameObject, KavexEngine.Component and
// KavexEngine.Object that find components by type and loaded objects of a
// type. The GameObject and Component calls share one function each: `self`
// is either wrapper, and a component's search starts at its game object.
// Each runs the thread and serialization check first; a destroyed self
// raises a NullReferenceException.

// "GetComponentFastPath": the first component of the type, or null.
ScriptingObjectPtr GameObject_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type);
// "GetComponentInChildren": the game object's own components whatever its
// state, then its children depth first (inactive ones only when asked).
ScriptingObjectPtr GameObject_CUSTOM_GetComponentInChildren(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                            bool includeInactive);
// "GetComponentInParent": the game object and its ancestors, nearest first,
// skipping inactive ones.
ScriptingObjectPtr GameObject_CUSTOM_GetComponentInParent(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type);
// "GetComponentsInternal": every match, into `resultList` (a List`1; the
// answer is then null) or a new array.
ScriptingObjectPtr GameObject_CUSTOM_GetComponentsInternal(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type,
                                                           bool useSearchTypeAsArrayElementType, bool recursive,
                                                           bool includeInactive, bool reverse,
                                                           ScriptingObjectPtr resultList);
// "KavexEngine.Object::FindObjectsOfType": the active scene objects of the type.
ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingSystemTypeObjectPtr type);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportComponentQueryBindings();
