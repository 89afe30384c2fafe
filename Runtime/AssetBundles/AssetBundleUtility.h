#pragma once

class AssetBundle;

// Unloads a bundle (main thread): takes it out of the bundle manager, then,
// when it still has its archive, for every serialized file of the archive
// destroys the file's loaded objects (with unloadAllObjects) or leaves them
// loaded without their file, and closes the read manager's cached handle of
// the file (asynchronous uploads read through it); then destroys the bundle object, unloads the files'
// streams, unmounts the archive from "archive:/", drops the bundle's
// reference to it, and deletes the folder of a converted copy (a cached
// copy stays in the disk cache, whose caching manager is told). A bundle whose archive is gone already is
// reported ("Resource file has already been unloaded.") and left alone.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllObjects);
