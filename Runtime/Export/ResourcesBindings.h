#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of KavexEngine.Resources (the build's resources by
// path, built-in resources by name, every loaded object of a type,
// unloading) and KavexEngine.RuntimeUndo (which records nothing in the
// player). Every call is static and main-thread only: the thread and
// serialization safety check runs first under the script member name.
//
// Paths from scripts have their backslashes turned into '/' first and are
// matched ignoring ASCII case. A null type raises NullReferenceException
// "(null)"; LoadAll of a null path raises ArgumentException "Input path is
// null."; assets that cannot be loaded are skipped silently.

// A copy of `path` with every backslash replaced by '/'.
core::string ConvertSeparatorsToKavexCopy(const core::string& path);

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type);
ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance);
ScriptingObjectPtr Resources_CUSTOM_LoadAsync(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type);
// An Object[] (whatever type was asked) of the matches in key order: the
// empty path matches every entry, a folder path its own entry and every
// entry below it, never an entry whose name merely begins with it.
ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance);
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ScriptingStringPtr path);
void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr assetToUnload);
ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets();

void RuntimeUndo_CUSTOM_SetTransformParent(ScriptingObjectPtr transform, ScriptingObjectPtr newParent,
                                           ScriptingStringPtr name);
void RuntimeUndo_CUSTOM_RecordObject(ScriptingObjectPtr objectToUndo, ScriptingStringPtr name);
void RuntimeUndo_CUSTOM_RecordObjects(ScriptingArrayPtr objectsToUndo, ScriptingStringPtr name);
