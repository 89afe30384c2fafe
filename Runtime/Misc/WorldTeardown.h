#pragma once

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The player's bulk destruction: every object at shutdown, the game
// objects of the loaded scenes when a single load replaces them, the
// housekeeping after a load, and the unloading of asset bundles. The order
// in which objects die is fixed: scene roots (with their hierarchies)
// before loose objects, script objects told before memory goes, ordinary
// objects before global managers, and managers from the last manager-context
// slot down. Main thread; object deletion runs with object creation locked,
// so a loading thread cannot create objects in the middle of a sweep.

// The hide flag of objects that the destruction of a single load and the
// first passes of the shutdown sweep spare (the survivors of a single load
// carry it while the old scene goes).
const int kKeepMarkHideFlag = 4;

// Appends the instance IDs of every loaded game object that is neither
// persistent nor marked with the keep flag (hide flag 4), in the order the
// object registry lists them.
void CollectSceneGameObjects(dynamic_array<int>& ids);
// The same; the flag is not used.
void CollectWorldObjects(dynamic_array<int>& ids, bool unused);
// Destroys the listed game objects, roots (with their hierarchies) first,
// then whatever is still loaded, then runs didDestroyWorld.
void DestroyWorldObjects(const dynamic_array<int>& ids);
// Collects and destroys the scene game objects, then empties the scene
// manager without destroying anything more. The flag is not used.
void DestroyWorld(bool unused);
// The destruction of a single load: as DestroyWorld, timed and printed
// ("UnloadTime: %f ms").
void UnloadGameScene();

// Destroys every object at engine shutdown, in the fixed order above; the
// manager context is empty afterwards (the player settings slot included,
// so nothing reads a destroyed settings object).
void CleanupAllObjects();

// The same order applied only to the objects of `universe` (and to the
// manager-context slots that hold one of them); the test form of
// CleanupAllObjects, which passes every loaded object.
void CleanupObjects(const dynamic_array<int>& universe);

// True when script object `a` runs before `b` in the script execution order.
bool SortBehaviourByExecutionOrder(int a, int b);
// The loaded script objects (MonoBehaviour) among `ids`, stable-sorted
// into script execution order: the order teardown tells them in.
void SortScriptObjectsByExecutionOrder(dynamic_array<int>& ids);

// Housekeeping after a scene load: the cleanupAfterLoad callbacks, repeated
// log messages allowed again, a full managed collection, the 3D physics
// manager re-awoken, the after-load delayed calls run and the quality
// level applied again.
void CleanupAfterLoad();
// What applies the quality level again after a load: the quality settings
// sit above this code, so the player start-up installs it (none: nothing
// is applied). Returns the one it replaces.
typedef void (*LoadedQualityApplier)();
LoadedQualityApplier SetLoadedQualityApplier(LoadedQualityApplier applier);

// Steps of scene processing that have nothing to do in the player.
void PostprocessScene();
void VerifyNothingIsPersistentInLoadedScene(const core::string& path);
void PostprocessSceneGenerateGUITextureAtlas();
void ValidateNoSceneObjectsAreLoaded(bool unused);

// The loaded asset bundles by name.
void GetAllAssetBundles(AssetBundleManager::BundlesByName& out);
// UnloadAssetBundle (AssetBundleUtility.h) for every loaded bundle, in
// the order of their names.
void UnloadAllAssetBundles(bool unloadAllObjects);
