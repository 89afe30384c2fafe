#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Shared libraries opened by path, with one cached handle per path, and the
// symbols looked up in them. The script runtime loader and the device
// loaders bind their interfaces through this; native plugins open their
// libraries through the raw calls at the end. Main thread: nothing here is
// locked.

// The path with the platform's library extension appended (no separator is
// added).
core::string GetPathWithPlatformSpecificDllExtension(const core::string& path);

// The cached handle, or the handle of a library the process already has
// open under that path (then cached). Never loads anything; null otherwise.
void* GetLoadedLibrary(const core::string& path);
// The cached handle, or the library opened with every symbol resolved now,
// cached when it opens. Null when it cannot be opened; nothing is logged
// (the caller reports it).
void* LoadDynamicLibrary(const core::string& path);
// The symbol's address. A missing symbol logs "Could not load symbol <name>
// : <loader error>" as an error and gives null.
void* LookupSymbol(void* handle, const char* name);
// LoadDynamicLibrary, then LookupSymbol; null when the library cannot be
// loaded.
void* LoadAndLookupSymbol(const char* path, const char* name);
// The variadic arguments are pairs (const char* name, void** destination)
// ended by a null name. Each destination receives its symbol's address in
// order; at the first missing symbol its destination receives null, the
// later ones are left untouched, and the answer is false.
bool LoadAndLookupSymbols(const char* path, ...);
// Closes the library and forgets its path. A handle that is not cached is
// left alone.
void UnloadDynamicLibrary(void* handle);
// Closes the library cached under the path, if any, and forgets the path.
void UnloadDynamicLibrary(const core::string& path);

// The platform's loader, uncached. Open resolves every symbol now; on
// failure it gives null and, when `error` is given, the loader's reason.
namespace dynamiclibrary
{
void* Open(const char* path, core::string* error);
// Null when the process has no library open under the path; takes a
// reference to it otherwise (balanced by Close).
void* OpenIfLoaded(const char* path);
// The address, or null with `error` (when given) holding the reason.
void* FindSymbol(void* handle, const char* name, core::string* error);
void Close(void* handle);
// Makes the symbols of a library the process has open under `path` (and of
// the libraries it depends on) visible to libraries opened later, as if it
// had been opened globally. False when no library is open under the path.
bool ShareSymbols(const char* path);
} // namespace dynamiclibrary
