#include "Runtime/Modules/DynamicLibrary.h"

#include <dlfcn.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
void TakeLoaderError(core::string* error, const char* fallback)
{
    const char* text = dlerror();
    if (error != nullptr)
        *error = text != nullptr ? text : fallback;
}
} // namespace

namespace dynamiclibrary
{
void* Open(const char* path, core::string* error)
{
    dlerror();
    void* handle = dlopen(path, RTLD_NOW);
    if (handle == nullptr)
        TakeLoaderError(error, "unknown error");
    return handle;
}

void* OpenIfLoaded(const char* path)
{
    dlerror();
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    dlerror();
    return handle;
}

void* FindSymbol(void* handle, const char* name, core::string* error)
{
    // dlsym takes a null handle for the whole process, which would find the
    // player's own symbols in place of a library's.
    if (handle == nullptr)
    {
        if (error != nullptr)
            *error = "no library";
        return nullptr;
    }
    // A symbol may have the address null, so the pending error tells a
    // missing one apart; clear it first.
    dlerror();
    void* address = dlsym(handle, name);
    const char* text = dlerror();
    if (address != nullptr && text == nullptr)
        return address;
    if (error != nullptr)
        *error = text != nullptr ? text : "symbol has a null address";
    return nullptr;
}

void Close(void* handle)
{
    if (handle != nullptr)
        dlclose(handle);
}

bool ShareSymbols(const char* path)
{
    dlerror();
    // Reopening an open library with RTLD_GLOBAL adds it, and the libraries
    // it pulled in, to the global scope; the extra reference is given back
    // at once, the library stays open through the first one.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
    dlerror();
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}
} // namespace dynamiclibrary
