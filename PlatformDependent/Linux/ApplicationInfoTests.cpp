#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "PlatformDependent/Linux/ApplicationInfo.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::SavedEnvironmentVariable;
using LocalFileSystemTesting::ScratchTree;

namespace
{
int64_t StatSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Every proxy variable (and the tests' own) saved, cleared for the test and restored after it.
class ProxyEnvironmentFixture
{
public:
    ProxyEnvironmentFixture()
    {
        for (const char* name : kNames)
        {
            m_Saved.emplace_back(new SavedEnvironmentVariable(name));
            unsetenv(name);
        }
    }
    ~ProxyEnvironmentFixture()
    {
        for (SavedEnvironmentVariable* saved : m_Saved)
            delete saved;
    }
    static void Set(const char* name, const char* value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
    }

private:
    static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                             "no_proxy",    "NO_PROXY",   "KAVEX_NO_SUCH_PROXY"};
    std::vector<SavedEnvironmentVariable*> m_Saved;
};
} // namespace

UNIT_TEST_SUITE(ApplicationInfo)
{
    TEST(ExecutableAndLibraries_AreTheFilesTheLoaderMapped)
    {
        const core::string executable = GetApplicationExecutablePath();
        CHECK(!executable.empty());
        CHECK_EQUAL(StatSize(executable.c_str()), GetApplicationExecutableFileSize());

        const std::vector<core::string> libraries = GetLoadedDylibs();
        int64_t expected = 0;
        bool sawCLibrary = false;
        for (const core::string& library : libraries)
        {
            CHECK(library != executable);
            CHECK_EQUAL('/', library.c_str()[0]);
            sawCLibrary |= strstr(library.c_str(), "libc.so") != nullptr;
            const int64_t size = StatSize(library.c_str());
            expected += size > 0 ? size : 0;
        }
        // System libraries count as well.
        CHECK(sawCLibrary);
        CHECK_EQUAL(expected, GetLoadedDylibFileSize());
        CHECK(expected > 0);
    }

    TEST(GetFileSize_MissingOrEmptyPath_IsMinusOne)
    {
        CHECK_EQUAL(-1, GetFileSize(core::string("/nonexistent/kavex")));
        CHECK_EQUAL(-1, GetFileSize(core::string()));
    }

    TEST(Holder_IsCreatedByTheStartUpWithTheBuildIdentity)
    {
        ApplicationInfo* info = GetApplicationInfo();
        CHECK(info != nullptr);
        if (info == nullptr)
            return;
        CHECK_EQUAL(ApplicationInfo::kDefaultIdentifier, info->GetApplicationIdentifier());
        CHECK_EQUAL(ApplicationInfo::kDefaultVersion, info->GetVersion());
        CHECK(info->GetInstallerName().empty());
        CHECK_EQUAL(0, info->GetInstallMode());
        const int sandbox = info->GetSandboxType();
        CHECK(sandbox == kSandboxTypeNotSandboxed || sandbox == kSandboxTypeSandboxed);
    }

    TEST(DetectSandboxType_AnyMarkerFileOrVariable_MeansSandboxed)
    {
        ScratchTree tree;
        tree.MakeFile("marker");
        SavedEnvironmentVariable saved("KAVEX_TEST_SANDBOX");
        unsetenv("KAVEX_TEST_SANDBOX");
        const std::string marker = tree.Path("marker");
        const std::string missing = tree.Path("missing");
        CHECK_EQUAL(kSandboxTypeNotSandboxed,
                    ApplicationInfo::DetectSandboxType({missing.c_str()}, {"KAVEX_TEST_SANDBOX"}));
        CHECK_EQUAL(kSandboxTypeSandboxed,
                    ApplicationInfo::DetectSandboxType({missing.c_str(), marker.c_str()}, {"KAVEX_TEST_SANDBOX"}));
        setenv("KAVEX_TEST_SANDBOX", "", 1);
        CHECK_EQUAL(kSandboxTypeSandboxed,
                    ApplicationInfo::DetectSandboxType({missing.c_str()}, {"KAVEX_TEST_SANDBOX"}));
    }

    TEST(GetSandboxType_IsComputedOnce)
    {
        SavedEnvironmentVariable saved("SNAP");
        unsetenv("SNAP");
        ApplicationInfo info;
        const int first = info.GetSandboxType();
        setenv("SNAP", "/snap/kavex/1", 1);
        CHECK_EQUAL(first, info.GetSandboxType());
        // A fresh object sees the change.
        CHECK_EQUAL(kSandboxTypeSandboxed, ApplicationInfo().GetSandboxType());
    }

    // (environment as "name=value" settings joined by '|', address) ->
    // (proxy, credentials); the result is true exactly when a proxy is given.
    PARAMETRIC_TEST_SOURCE(GetProxyForURL_ReadsTheEnvironment, (const char*, const char*, const char*, const char*))
    {
        testCase.WithValues("http_proxy=http://proxy.lan:3128", "http://example.com/x", "proxy.lan:3128", "");
        testCase.WithValues("HTTP_PROXY=proxy.lan:8080/", "http://example.com", "proxy.lan:8080", "");
        testCase.WithValues("https_proxy=http://u:p%40ss@sec.lan:443", "https://example.com", "sec.lan:443",
                            "u:p%40ss");
        testCase.WithValues("https_proxy=http://user@sec.lan:443", "https://example.com", "sec.lan:443", "user:");
        // The scheme picks the variable; all_proxy serves the rest.
        testCase.WithValues("https_proxy=sec.lan:443", "http://example.com", "", "");
        testCase.WithValues("all_proxy=socks5://any.lan:1080", "ftp://example.com", "any.lan:1080", "");
        // No port, no host, a bad port: no proxy.
        testCase.WithValues("http_proxy=http://proxy.lan", "http://example.com", "", "");
        testCase.WithValues("http_proxy=:3128", "http://example.com", "", "");
        testCase.WithValues("http_proxy=proxy.lan:99999", "http://example.com", "", "");
        testCase.WithValues("http_proxy=proxy.lan:80x", "http://example.com", "", "");
        // no_proxy: the host, a domain below an entry, every host, ports ignored.
        testCase.WithValues("http_proxy=proxy.lan:3128|no_proxy=example.com", "http://example.com:8080/", "", "");
        testCase.WithValues("http_proxy=proxy.lan:3128|no_proxy=localhost, .example.com", "http://a.b.example.com", "",
                            "");
        testCase.WithValues("http_proxy=proxy.lan:3128|no_proxy=*", "http://example.com", "", "");
        testCase.WithValues("http_proxy=proxy.lan:3128|no_proxy=ample.com", "http://example.com", "proxy.lan:3128", "");
        testCase.WithValues("http_proxy=proxy.lan:3128|no_proxy=EXAMPLE.com", "http://user@Example.COM/", "", "");
        // Nothing configured.
        testCase.WithValues("KAVEX_NO_SUCH_PROXY=x:1", "http://example.com", "", "");
    }
    PARAMETRIC_TEST_FIXTURE(
        ProxyEnvironmentFixture, GetProxyForURL_ReadsTheEnvironment,
        (const char* environment, const char* url, const char* expectedProxy, const char* expectedCredentials))
    {
        const std::string settings(environment);
        for (size_t start = 0; start < settings.size();)
        {
            const size_t end = std::min(settings.find('|', start), settings.size());
            const std::string setting = settings.substr(start, end - start);
            const size_t equals = setting.find('=');
            Set(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str());
            start = end + 1;
        }
        core::string proxy("stale"), credentials("stale");
        CHECK_EQUAL(expectedProxy[0] != '\0', GetProxyForURL(core::string(url), proxy, credentials));
        CHECK_EQUAL(expectedProxy, proxy);
        CHECK_EQUAL(expectedCredentials, credentials);
    }

    TEST_FIXTURE(ProxyEnvironmentFixture, GetProxyForURL_OverlongCredentials_AreLeftOut)
    {
        const std::string user(256, 'u');
        Set("http_proxy", ("http://" + user + ":pw@proxy.lan:3128").c_str());
        core::string proxy, credentials;
        CHECK(GetProxyForURL(core::string("http://example.com"), proxy, credentials));
        CHECK_EQUAL("proxy.lan:3128", proxy);
        CHECK(credentials.empty());

        const std::string password(256, 'p');
        Set("http_proxy", ("http://me:" + password + "@proxy.lan:3128").c_str());
        CHECK(GetProxyForURL(core::string("http://example.com"), proxy, credentials));
        CHECK_EQUAL("me:", credentials);
    }

    TEST(BundlePathToExecutablePath_FileFolderAndNeither)
    {
        ScratchTree tree;
        tree.MakeFile("plain.so");
        tree.MakeFolders("Tool.bundle");
        tree.MakeFile("Tool.bundle/Tool");
        tree.MakeFolders("Lib.bundle");
        tree.MakeFile("Lib.bundle/Lib.so");
        tree.MakeFolders("Empty.bundle");
        tree.MakeFolders("Odd.bundle/Odd");
        CHECK_EQUAL(tree.CorePath("plain.so"), BundlePathToExecutablePath(tree.CorePath("plain.so")));
        CHECK_EQUAL(tree.CorePath("Tool.bundle/Tool"), BundlePathToExecutablePath(tree.CorePath("Tool.bundle")));
        CHECK_EQUAL(tree.CorePath("Lib.bundle/Lib.so"), BundlePathToExecutablePath(tree.CorePath("Lib.bundle/")));
        CHECK(BundlePathToExecutablePath(tree.CorePath("Empty.bundle")).empty());
        // A folder of the executable's name is no executable.
        CHECK(BundlePathToExecutablePath(tree.CorePath("Odd.bundle")).empty());
        CHECK(BundlePathToExecutablePath(tree.CorePath("missing")).empty());
        CHECK(BundlePathToExecutablePath(core::string()).empty());
    }
}
