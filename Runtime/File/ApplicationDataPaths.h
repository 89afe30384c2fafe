#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// The folders the engine offers to the game and to its own caches. The
// persistent and temporary folders are the application's own: named after
// the player settings' company and product, or after the application's
// identifier, and an existing folder of an older layout is preferred, so
// that data saved by earlier builds of a game is found again. Every
// function returns the empty text when a base folder is unknown or a folder
// cannot be created; nothing is logged. Main thread.

// The layouts of the application-specific folder name, as stored values.
enum PathVersion : int
{
    kPathVersionCompanyAndProduct = 0, // "<company>/<product>", both rewritten (see below)
    kPathVersionIdentifier1 = 1,       // 1 to 3: the application's identifier
    kPathVersionIdentifier2 = 2,
    kPathVersionIdentifier = 3, // the current layout
};

// The company and product names the application's own folders are named
// after (and the player preferences are filed under): "DefaultCompany" and
// "DefaultProduct" until the player settings give theirs. An empty name
// stands for its default.
void SetApplicationCompanyAndProductNames(const core::string& company, const core::string& product);
const core::string& GetApplicationCompanyName();
const core::string& GetApplicationProductName();

// The application's contents folder (on this platform the executable's
// folder stands for the application bundle and its contents).
core::string GetAppDataPath();
// "StreamingAssets" in the player's data folder.
core::string GetStreamingAssetsPath();
// The application's folder under the persistent base, created on first use;
// an existing folder under the older base ("$HOME/.cache/kavex3d") wins.
core::string GetPersistentDataPathApplicationSpecific();
// The application's folder under the temporary base, created on first use.
core::string GetTemporaryCachePathApplicationSpecific();

// The folder name of a layout. For the company and product layout every
// character that follows one that is neither a letter, a digit nor white
// space (bytes from 128 and zero bytes count as such) becomes '_': "Acme,
// Inc." gives "Acme,_Inc.", "A/B" gives "A/_".
core::string GetApplicationSpecificDataPathAppendixForVersion(PathVersion version);
// Tries the layouts 0, 1 and 2 under `base`: true, with `out` the folder,
// for the first that exists as a directory; otherwise false with `out` the
// folder of the current layout.
bool GetApplicationSpecificDataPathAppendix(const core::string& base, core::string& out);

// The asset bundle cache's default name: for layout 0 "Kavex/<company>_<product>"
// without rewriting, otherwise the application's identifier.
core::string GetDefaultApplicationIdentifierForCacheForVersion(PathVersion version);
// The name of layout 0 when it exists as a directory (relative to the
// current directory), else that of layout 1 when it exists, else that of
// the current layout.
core::string GetDefaultApplicationIdentifierForCache();
