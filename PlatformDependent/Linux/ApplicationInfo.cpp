#include "PlatformDependent/Linux/ApplicationInfo.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Longest host, user and password a proxy value may give.
const size_t kMaxProxyFieldLength = 255;
const long kMaxPort = 65535;

RuntimeStatic<ApplicationInfo> s_ApplicationInfo(kMemManager, 16);

bool IsRegularFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int CollectLoadedImage(dl_phdr_info* info, size_t, void* data)
{
    // The main program comes with an empty name and the vDSO with a bare
    // one: neither names a file.
    if (info->dlpi_name != nullptr && strchr(info->dlpi_name, '/') != nullptr)
        static_cast<std::vector<core::string>*>(data)->push_back(core::string(info->dlpi_name));
    return 0;
}

const char* FirstVariable(const char* lower, const char* upper)
{
    const char* value = getenv(lower);
    if (value == nullptr || value[0] == '\0')
        value = getenv(upper);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The host of a web address: after "scheme://" and any "user@", up to a
// port, path, query or fragment.
std::string HostOfURL(const std::string& url)
{
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        return authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// no_proxy: entries separated by ',' or spaces; "*" matches every host, an
// entry matches the host itself and every host below it (".example.com"
// and "example.com" alike); ports are ignored.
bool IsExcludedFromProxy(const std::string& host)
{
    const char* list = FirstVariable("no_proxy", "NO_PROXY");
    if (list == nullptr || host.empty())
        return false;
    const std::string entries(list);
    size_t position = 0;
    while (position < entries.size())
    {
        const size_t end = entries.find_first_of(", ", position);
        std::string entry = entries.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end == std::string::npos ? entries.size() : end + 1;
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry[0] != '[')
            entry = entry.substr(0, entry.find(':'));
        while (!entry.empty() && entry[0] == '.')
            entry = entry.substr(1);
        if (entry.empty())
            continue;
        if (EqualsIgnoringCase(host, entry))
            return true;
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
            EqualsIgnoringCase(host.substr(host.size() - entry.size()), entry))
            return true;
    }
    return false;
}

bool IsPrintableAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}
} // namespace

const char* const ApplicationInfo::kDefaultIdentifier = "com.kavex.StandalonePlayer";
const char* const ApplicationInfo::kDefaultVersion = "1.0";

core::string GetApplicationExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return core::string();
    return core::string(buffer, static_cast<size_t>(length));
}

int64_t GetFileSize(const core::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t GetApplicationExecutableFileSize()
{
    return GetFileSize(GetApplicationExecutablePath());
}

std::vector<core::string> GetLoadedDylibs()
{
    std::vector<core::string> images;
    dl_iterate_phdr(CollectLoadedImage, &images);
    const core::string executable = GetApplicationExecutablePath();
    std::vector<core::string> libraries;
    for (const core::string& image : images)
        if (image != executable)
            libraries.push_back(image);
    return libraries;
}

int64_t GetLoadedDylibFileSize()
{
    int64_t total = 0;
    for (const core::string& library : GetLoadedDylibs())
    {
        const int64_t size = GetFileSize(library);
        total += size > 0 ? size : 0;
    }
    return total;
}

const core::string& ApplicationInfo::GetApplicationIdentifier()
{
    if (m_ApplicationIdentifier.empty())
        m_ApplicationIdentifier = kDefaultIdentifier;
    return m_ApplicationIdentifier;
}

const core::string& ApplicationInfo::GetVersion()
{
    if (m_Version.empty())
        m_Version = kDefaultVersion;
    return m_Version;
}

const core::string& ApplicationInfo::GetInstallerName()
{
    return m_InstallerName;
}

int ApplicationInfo::DetectSandboxType(const std::vector<const char*>& markerFiles,
                                       const std::vector<const char*>& markerVariables)
{
    for (const char* file : markerFiles)
        if (access(file, F_OK) == 0)
            return kSandboxTypeSandboxed;
    for (const char* variable : markerVariables)
        if (getenv(variable) != nullptr)
            return kSandboxTypeSandboxed;
    return kSandboxTypeNotSandboxed;
}

int ApplicationInfo::GetSandboxType()
{
    if (m_SandboxType == kSandboxTypeUnknown)
        m_SandboxType = DetectSandboxType({"/.flatpak-info"}, {"SNAP"});
    return m_SandboxType;
}

ApplicationInfo* GetApplicationInfo()
{
    return s_ApplicationInfo.GetPointer();
}

bool GetProxyForURL(const core::string& url, core::string& proxy, core::string& userAndPassword)
{
    proxy.clear();
    userAndPassword.clear();
    const std::string address(url.c_str());
    if (address.empty() || !IsPrintableAscii(address))
        return false;

    const char* value = nullptr;
    if (strncasecmp(address.c_str(), "https://", 8) == 0)
        value = FirstVariable("https_proxy", "HTTPS_PROXY");
    else if (strncasecmp(address.c_str(), "http://", 7) == 0)
        value = FirstVariable("http_proxy", "HTTP_PROXY");
    if (value == nullptr)
        value = FirstVariable("all_proxy", "ALL_PROXY");
    if (value == nullptr || IsExcludedFromProxy(HostOfURL(address)))
        return false;

    std::string entry(value);
    if (!IsPrintableAscii(entry))
        return false;
    const size_t scheme = entry.find("://");
    if (scheme != std::string::npos)
        entry = entry.substr(scheme + 3);
    entry = entry.substr(0, entry.find('/'));
    std::string user, password;
    bool hasPassword = false;
    const size_t at = entry.rfind('@');
    if (at != std::string::npos)
    {
        const std::string credentials = entry.substr(0, at);
        entry = entry.substr(at + 1);
        const size_t colon = credentials.find(':');
        user = credentials.substr(0, colon);
        if (colon != std::string::npos)
        {
            password = credentials.substr(colon + 1);
            hasPassword = true;
        }
    }
    const size_t portColon = entry.rfind(':');
    if (portColon == std::string::npos || portColon == 0 || portColon + 1 == entry.size())
        return false;
    const std::string host = entry.substr(0, portColon);
    const std::string portText = entry.substr(portColon + 1);
    char* end = nullptr;
    const long port = strtol(portText.c_str(), &end, 10);
    if (*end != '\0' || port <= 0 || port > kMaxPort || host.size() > kMaxProxyFieldLength)
        return false;
    proxy = core::string((host + ":" + std::to_string(port)).c_str());

    if (!user.empty() && user.size() <= kMaxProxyFieldLength)
    {
        userAndPassword = core::string((user + ":").c_str());
        if (hasPassword && password.size() <= kMaxProxyFieldLength)
            userAndPassword = core::string((user + ":" + password).c_str());
    }
    return true;
}

core::string BundlePathToExecutablePath(const core::string& path)
{
    if (path.empty())
        return core::string();
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return core::string();
    if (!S_ISDIR(info.st_mode))
        return path;
    core::string folder = path;
    while (folder.size() > 1 && folder.c_str()[folder.size() - 1] == '/')
        folder = core::string(folder.c_str(), folder.size() - 1);
    const core::string stem = DeletePathNameExtension(GetLastPathNameComponent(folder));
    if (stem.empty())
        return core::string();
    const core::string candidates[] = {AppendPathName(folder, stem), AppendPathName(folder, stem + ".so")};
    for (const core::string& candidate : candidates)
        if (IsRegularFile(candidate.c_str()))
            return candidate;
    return core::string();
}
