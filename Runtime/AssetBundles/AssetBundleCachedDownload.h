#pragma once

class AssetBundle;
class WWW;

// The bundle of a legacy download: waits for it when it may be waited for;
// a cached download hands over its bundle, a plain one the bundle its web
// stream loaded. Null when there is none (or the download can neither
// finish nor be waited for). Main thread.
AssetBundle* ExtractAssetBundle(WWW& download);

// Installs the services of the cached download over the bundle load
// operations: loads from the disk cache run as cache load operations on
// background jobs and are integrated by the preload manager. Installed at
// start-up; tests that replace the services call it again to restore them.
// Main thread.
void InstallCachedDownloadServices();
