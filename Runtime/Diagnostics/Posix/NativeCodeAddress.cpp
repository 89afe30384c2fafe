#include "Runtime/Diagnostics/NativeCodeAddress.h"

#include <dlfcn.h>

bool IsAddressInLoadedSharedObject(const void* address)
{
    if (address == nullptr)
        return false;
    Dl_info info;
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr;
}
