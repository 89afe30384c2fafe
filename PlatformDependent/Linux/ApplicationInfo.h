#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// What the player knows of its own program on Linux: the executable and the
// libraries the dynamic loader has mapped (for system information), the
// application's identity for scripts and the cloud services, the proxy for a
// web address, and the executable inside a plugin folder. The executable's
// folder stands for an application bundle.

// The running executable (/proc/self/exe); empty when it cannot be read.
core::string GetApplicationExecutablePath();
// The size in bytes of that file, or -1 when it cannot be examined.
int64_t GetApplicationExecutableFileSize();
// The size in bytes of the file at path (links followed), or -1.
int64_t GetFileSize(const core::string& path);

// The paths of every image the dynamic loader has mapped, in the loader's
// order, system libraries included, without the main executable and without
// images that have no file (the kernel's vDSO).
std::vector<core::string> GetLoadedDylibs();
// The sum of the sizes of those images; an image that cannot be examined
// adds 0.
int64_t GetLoadedDylibFileSize();

enum ApplicationSandboxType
{
    kSandboxTypeUnknown = 0, // not yet determined
    kSandboxTypeNotSandboxed = 1,
    kSandboxTypeSandboxed = 2,
    kSandboxTypeBroken = 3 // a rooted device; never reported here
};

// The application's identity, one process-wide object created by the ordered
// initialisation and destroyed by the ordered clean-up. Each getter fills its
// cache on first use and returns the cached value afterwards. Main thread
// only: the caches are filled without a lock.
class ApplicationInfo
{
public:
    // The reverse-domain identifier of the player; a build constant, as
    // Linux keeps no bundle metadata.
    static const char* const kDefaultIdentifier;
    // The version of the player build.
    static const char* const kDefaultVersion;

    const core::string& GetApplicationIdentifier();
    const core::string& GetVersion();
    // Always empty: no store installs the player.
    const core::string& GetInstallerName();
    // Always 0; not cached.
    int GetInstallMode() const { return 0; }
    // kSandboxTypeSandboxed inside a Flatpak or Snap sandbox, else
    // kSandboxTypeNotSandboxed; computed once.
    int GetSandboxType();

    // What GetSandboxType decides from: the paths whose existence means a
    // sandbox and the environment variables whose presence does.
    static int DetectSandboxType(const std::vector<const char*>& markerFiles,
                                 const std::vector<const char*>& markerVariables);

private:
    core::string m_ApplicationIdentifier;
    core::string m_Version;
    core::string m_InstallerName;
    int m_SandboxType = kSandboxTypeUnknown;
};

// The held object; null before the ordered initialisation and after the
// clean-up.
ApplicationInfo* GetApplicationInfo();

// The proxy the environment names for a web address, as libcurl and most
// Linux programs read it: https_proxy / HTTPS_PROXY for "https://",
// http_proxy / HTTP_PROXY for "http://", then all_proxy / ALL_PROXY; none
// when no_proxy / NO_PROXY names the host ("*", a host, or a domain suffix,
// ports ignored). A proxy value is "[scheme://][user[:password]@]host:port".
// Both outputs are cleared first; proxy becomes "host:port" when the value
// has a host and a port of at most 255 and 65535; then userAndPassword
// becomes "user:" or "user:password" when the value has a user (each at
// most 255 characters). True exactly when proxy is not empty. Neither text
// is ever logged.
bool GetProxyForURL(const core::string& url, core::string& proxy, core::string& userAndPassword);

// A plugin may be a file or a folder that holds it. A path that names a file
// is returned unchanged; a folder F holding a file named after F's last
// component without its extension (as is, or with ".so") gives that file;
// anything else gives the empty string.
core::string BundlePathToExecutablePath(const core::string& path);
