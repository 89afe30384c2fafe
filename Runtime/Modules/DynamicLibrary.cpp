#include "Runtime/Modules/DynamicLibrary.h"

#include <cstdarg>
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

namespace
{
typedef std::map<core::string, void*> LoadedLibraryMap;

// Created on first use, so that loaders running from static constructors
// find it; a path occurs at most once.
LoadedLibraryMap& LoadedLibraries()
{
    static LoadedLibraryMap s_Loaded;
    return s_Loaded;
}
} // namespace

core::string GetPathWithPlatformSpecificDllExtension(const core::string& path)
{
    return path + ".so";
}

void* GetLoadedLibrary(const core::string& path)
{
    LoadedLibraryMap& loaded = LoadedLibraries();
    const LoadedLibraryMap::const_iterator found = loaded.find(path);
    if (found != loaded.end())
        return found->second;
    void* handle = dynamiclibrary::OpenIfLoaded(path.c_str());
    if (handle != nullptr)
        loaded[path] = handle;
    return handle;
}

void* LoadDynamicLibrary(const core::string& path)
{
    LoadedLibraryMap& loaded = LoadedLibraries();
    const LoadedLibraryMap::const_iterator found = loaded.find(path);
    if (found != loaded.end())
        return found->second;
    void* handle = dynamiclibrary::Open(path.c_str(), nullptr);
    if (handle != nullptr)
        loaded[path] = handle;
    return handle;
}

void* LookupSymbol(void* handle, const char* name)
{
    core::string error;
    void* address = dynamiclibrary::FindSymbol(handle, name, &error);
    if (address == nullptr)
        ErrorString(Format("Could not load symbol %s : %s\n", name, error.c_str()));
    return address;
}

void* LoadAndLookupSymbol(const char* path, const char* name)
{
    void* handle = LoadDynamicLibrary(core::string(path));
    return handle != nullptr ? LookupSymbol(handle, name) : nullptr;
}

bool LoadAndLookupSymbols(const char* path, ...)
{
    va_list pairs;
    va_start(pairs, path);
    bool complete = true;
    for (const char* name = va_arg(pairs, const char*); name != nullptr; name = va_arg(pairs, const char*))
    {
        void** destination = va_arg(pairs, void**);
        *destination = LoadAndLookupSymbol(path, name);
        if (*destination == nullptr)
        {
            complete = false;
            break;
        }
    }
    va_end(pairs);
    return complete;
}

void UnloadDynamicLibrary(void* handle)
{
    LoadedLibraryMap& loaded = LoadedLibraries();
    for (LoadedLibraryMap::iterator it = loaded.begin(); it != loaded.end(); ++it)
    {
        if (it->second == handle)
        {
            dynamiclibrary::Close(handle);
            loaded.erase(it);
            return;
        }
    }
}

void UnloadDynamicLibrary(const core::string& path)
{
    LoadedLibraryMap& loaded = LoadedLibraries();
    const LoadedLibraryMap::iterator found = loaded.find(path);
    if (found == loaded.end())
        return;
    dynamiclibrary::Close(found->second);
    loaded.erase(found);
}
