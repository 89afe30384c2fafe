#include "Runtime/PluginInterface/NativePlugins.h"

#include <dlfcn.h>
#include <openssl/evp.h>

void* PluginOpenLibrary(const char* path, core::string& error)
{
    dlerror();
    void* handle = dlopen(path, RTLD_NOW);
    if (handle == nullptr)
    {
        const char* text = dlerror();
        error = text != nullptr ? text : "unknown error";
    }
    return handle;
}

void* LoadPluginFunction(void* handle, const char* symbol)
{
    return handle != nullptr ? dlsym(handle, symbol) : nullptr;
}

void PluginCloseLibrary(void* handle)
{
    if (handle != nullptr)
        dlclose(handle);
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
