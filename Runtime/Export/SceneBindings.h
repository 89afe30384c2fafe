#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of KavexEngine.SceneManagement.Scene, SceneManager and
// SceneUtility over the runtime scene manager and the build settings.
//
// Every call is static and main-thread only: it first runs the thread and
// serialization safety check under its script member name, which raises
// into the script off the main thread. A scene crosses as its integer
// handle (0 names no scene); the INTERNAL_CALL_ forms take a scene by
// reference and answer one through an out-reference. A handle that names no
// scene answers the neutral value of each getter (null text, 0, -1, false,
// the all-zero GUID). Failures raise the managed exceptions of each call
// before anything changes; none logs.

// Scene.
bool Scene_CUSTOM_IsValidInternal(int handle);
ScriptingStringPtr Scene_CUSTOM_GetPathInternal(int handle);
ScriptingStringPtr Scene_CUSTOM_GetNameInternal(int handle);
// Renames a scene created at run time; a scene loaded from a file raises
// InvalidOperationException with its path.
void Scene_CUSTOM_SetNameInternal(int handle, ScriptingStringPtr name);
ScriptingStringPtr Scene_CUSTOM_GetGUIDInternal(int handle);
bool Scene_CUSTOM_GetIsLoadedInternal(int handle);
int Scene_CUSTOM_GetLoadingStateInternal(int handle);
bool Scene_CUSTOM_GetIsDirtyInternal(int handle);
int Scene_CUSTOM_GetBuildIndexInternal(int handle);
int Scene_CUSTOM_GetRootCountInternal(int handle);
// Fills the List<GameObject> with the scene's root game objects in root
// order. A handle that names no scene fills nothing and leaves the count 0;
// a backing array shorter than needed is replaced by one of the right
// length, so nothing is written past an array.
void Scene_CUSTOM_GetRootGameObjectsInternal(int handle, ScriptingObjectPtr list);

// SceneManager.
int SceneManager_Get_Custom_PropSceneCount();
int SceneManager_Get_Custom_PropSceneCountInBuildSettings();
void SceneManager_CUSTOM_INTERNAL_CALL_GetActiveScene(int* scene);
bool SceneManager_CUSTOM_INTERNAL_CALL_SetActiveScene(int* scene);
void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByPath(ScriptingStringPtr path, int* scene);
void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByName(ScriptingStringPtr name, int* scene);
void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByBuildIndex(int buildIndex, int* scene);
void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneAt(int index, int* scene);
ScriptingObjectPtr SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr name, int buildIndex,
                                                                       unsigned char additive,
                                                                       unsigned char mustCompleteNextFrame);
void SceneManager_CUSTOM_INTERNAL_CALL_CreateScene(ScriptingStringPtr name, int* scene);
bool SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneInternal(int* scene);
ScriptingObjectPtr SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneAsyncInternal(int* scene);
ScriptingObjectPtr SceneManager_CUSTOM_UnloadSceneNameIndexInternal(ScriptingStringPtr name, int buildIndex,
                                                                    unsigned char immediately, unsigned char* success);
void SceneManager_CUSTOM_INTERNAL_CALL_MergeScenes(int* source, int* destination);
void SceneManager_CUSTOM_INTERNAL_CALL_MoveGameObjectToScene(ScriptingObjectPtr gameObject, int* scene);

// SceneUtility.
ScriptingStringPtr SceneUtility_CUSTOM_GetScenePathByBuildIndex(int buildIndex);
int SceneUtility_CUSTOM_GetBuildIndexByScenePath(ScriptingStringPtr path);
