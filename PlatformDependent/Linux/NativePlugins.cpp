#include "Runtime/PluginInterface/NativePlugins.h"

#include <openssl/evp.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Modules/DynamicLibrary.h"

// Plugins are opened uncached: each load is balanced by its own close.
void* PluginOpenLibrary(const char* path, core::string& error)
{
    return dynamiclibrary::Open(path, &error);
}

// A plugin without an optional entry point is normal, so no error is kept.
void* LoadPluginFunction(void* handle, const char* symbol)
{
    return handle != nullptr ? dynamiclibrary::FindSymbol(handle, symbol, nullptr) : nullptr;
}

void PluginCloseLibrary(void* handle)
{
    dynamiclibrary::Close(handle);
}

namespace
{
bool ComputeDigest(const EVP_MD* type, const unsigned char* data, unsigned long length, unsigned char* digest)
{
    unsigned int size = 0;
    return EVP_Digest(data, length, digest, &size, type, nullptr) == 1;
}
} // namespace

bool ComputeMD5Hash(const unsigned char* data, unsigned long length, unsigned char* digest)
{
    return ComputeDigest(EVP_md5(), data, length, digest);
}

bool ComputeSHA1Hash(const unsigned char* data, unsigned long length, unsigned char* digest)
{
    return ComputeDigest(EVP_sha1(), data, length, digest);
}
