#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Logging/PlayerLogLocation.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Sets or unsets an environment variable for one test and restores it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* previous = getenv(name);
        m_WasSet = previous != nullptr;
        if (m_WasSet)
            m_Previous = previous;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_WasSet)
            setenv(m_Name, m_Previous.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_WasSet;
    std::string m_Previous;
};

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

unsigned FolderPermissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}
} // namespace

UNIT_TEST_SUITE(PlayerLogLocation)
{
    TEST(ComposePlayerLogPath_FollowsTheXdgConfigRule)
    {
        struct Case
        {
            const char* xdgConfigHome; // null: unset
            const char* home;
            const char* expected; // null: no player log
        };
        const Case cases[] = {
            {"/xdg/config", "/home/u", "/xdg/config/kavex3d/Player.log"},
            {"/xdg/config", "", "/xdg/config/kavex3d/Player.log"},
            {"/xdg/config", nullptr, "/xdg/config/kavex3d/Player.log"},
            {nullptr, "/home/u", "/home/u/.config/kavex3d/Player.log"},
            {"", "/home/u", "/home/u/.config/kavex3d/Player.log"},
            {"relative/config", "/home/u", "/home/u/.config/kavex3d/Player.log"},
            {"./config", "/home/u", "/home/u/.config/kavex3d/Player.log"},
            {nullptr, "", nullptr},
            {nullptr, nullptr, nullptr},
            {"", "", nullptr},
            {"relative/config", "", nullptr},
        };
        for (const Case& c : cases)
        {
            char path[256] = "untouched";
            const bool composed = ComposePlayerLogPath(c.xdgConfigHome, c.home, path, sizeof(path));
            CHECK_EQUAL(c.expected != nullptr, composed);
            CHECK_EQUAL(c.expected != nullptr ? c.expected : "", std::string(path));
        }
    }

    TEST(ComposePlayerLogPath_RefusesAPathThatDoesNotFit)
    {
        const char* const expected = "/h/.config/kavex3d/Player.log";
        const size_t length = strlen(expected);
        char path[64];
        // The capacity counts the terminating NUL: one byte short refuses.
        CHECK(!ComposePlayerLogPath(nullptr, "/h", path, length));
        CHECK_EQUAL("", std::string(path));
        CHECK(ComposePlayerLogPath(nullptr, "/h", path, length + 1));
        CHECK_EQUAL(expected, std::string(path));
        CHECK(!ComposePlayerLogPath(nullptr, "/h", path, 0));
    }

    TEST(PreparePlayerLogPath_CreatesTheMissingFoldersUnderTheConfigRoot)
    {
        char root[] = "/tmp/kavex-log-location-XXXXXX";
        CHECK(mkdtemp(root) != nullptr);
        const std::string configRoot = std::string(root) + "/nested/config";
        {
            ScopedEnvironment xdg("XDG_CONFIG_HOME", configRoot.c_str());
            ScopedEnvironment home("HOME", "");
            char path[512];
            CHECK(PreparePlayerLogPath(path, sizeof(path)));
            CHECK_EQUAL(configRoot + "/kavex3d/Player.log", std::string(path));
            CHECK(IsFolder(configRoot + "/kavex3d"));
            // Every folder it made is the user's alone, like the rest of
            // the config root.
            for (const std::string& made : {std::string(root) + "/nested", configRoot, configRoot + "/kavex3d"})
                CHECK_EQUAL(0700u, FolderPermissions(made));
            // Existing folders are no failure.
            CHECK(PreparePlayerLogPath(path, sizeof(path)));
        }
        {
            ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
            ScopedEnvironment home("HOME", "");
            char path[512];
            CHECK(!PreparePlayerLogPath(path, sizeof(path)));
        }
        rmdir((configRoot + "/kavex3d").c_str());
        rmdir(configRoot.c_str());
        rmdir((std::string(root) + "/nested").c_str());
        rmdir(root);
    }
}
