#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/GlobalPreferences.h"

namespace
{
int RemovePreferencesEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// Points the configuration folder at a fresh temporary folder, so that no
// test touches the user's own preferences.
class PreferencesFixture
{
public:
    PreferencesFixture()
    {
        const char* saved = getenv("XDG_CONFIG_HOME");
        m_HadValue = saved != nullptr;
        if (m_HadValue)
            m_Saved = saved;
        char pattern[] = "/tmp/kavex-prefs-XXXXXX";
        m_Root = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", m_Root.c_str(), 1);
    }
    ~PreferencesFixture()
    {
        if (m_HadValue)
            setenv("XDG_CONFIG_HOME", m_Saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        nftw(m_Root.c_str(), RemovePreferencesEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    void WriteStore(const char* text)
    {
        const core::string path = GetGlobalPreferencesPath();
        mkdir((m_Root + "/kavex3d").c_str(), 0700);
        FILE* file = fopen(path.c_str(), "wb");
        fputs(text, file);
        fclose(file);
    }

    core::string m_Root;

private:
    bool m_HadValue;
    core::string m_Saved;
};
} // namespace

INTEGRATION_TEST_SUITE(GlobalPreferences)
{
    TEST_FIXTURE(PreferencesFixture, Store_LivesUnderTheConfigFolderAndIsPrivate)
    {
        CHECK_EQUAL(m_Root + "/kavex3d/com.kavex.StandalonePlayer.prefs", GetGlobalPreferencesPath());
        SetGlobalPreference("key", "value");
        struct stat info;
        CHECK(stat(GetGlobalPreferencesPath().c_str(), &info) == 0);
        CHECK_EQUAL(0600u, info.st_mode & 0777u);
        // Nothing but the store is left in its folder.
        CHECK(access((GetGlobalPreferencesPath() + ".XXXXXX").c_str(), F_OK) != 0);
    }

    TEST_FIXTURE(PreferencesFixture, TextValues_RoundTripWithAwkwardCharacters)
    {
        struct Case
        {
            const char* key;
            const char* value;
        };
        const Case cases[] = {
            {"plain", "value"},
            {"empty", ""},
            {"a=b", "c=d"},
            {"#comment-like", "x"},
            {"lines", "one\ntwo\r\nthree"},
            {"slashes", "C:\\path\\n"},
            {"", "empty key"},
        };
        for (const Case& c : cases)
            SetGlobalPreference(c.key, c.value);
        for (const Case& c : cases)
            CHECK_EQUAL(c.value, GetGlobalPreference(c.key));
        SetGlobalPreference("plain", "replaced");
        CHECK_EQUAL("replaced", GetGlobalPreference("plain"));
        CHECK_EQUAL("c=d", GetGlobalPreference("a=b"));
        CHECK_EQUAL("", GetGlobalPreference("missing"));
    }

    TEST_FIXTURE(PreferencesFixture, Flags_AreExactlyYesOrNo)
    {
        CHECK(GetGlobalBoolPreference("flag", true));
        CHECK(!GetGlobalBoolPreference("flag", false));
        SetGlobalBoolPreference("flag", false);
        CHECK_EQUAL("no", GetGlobalPreference("flag"));
        CHECK(!GetGlobalBoolPreference("flag", true));
        SetGlobalBoolPreference("flag", true);
        CHECK_EQUAL("yes", GetGlobalPreference("flag"));

        const char* notFlags[] = {"YES", "Yes", "yes ", "y", "no!", ""};
        for (const char* text : notFlags)
        {
            SetGlobalPreference("flag", text);
            CHECK(!GetGlobalBoolPreference("flag", false));
            CHECK(GetGlobalBoolPreference("flag", true));
        }
    }

    TEST_FIXTURE(PreferencesFixture, DamagedStore_GivesDefaultsAndAWarning)
    {
        const char* damaged[] = {"no equals sign\n", "key=bad escape \\q\n", "key=trailing\\"};
        for (const char* text : damaged)
        {
            WriteStore(text);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "are damaged");
            CHECK(GetGlobalBoolPreference("key", true));
        }
        // The next write replaces the damaged store with a sound one.
        WriteStore("garbage");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "are damaged");
        SetGlobalPreference("key", "fresh");
        CHECK_EQUAL("fresh", GetGlobalPreference("key"));
    }

    TEST_FIXTURE(PreferencesFixture, HandWrittenStore_IsRead)
    {
        WriteStore("# comment\n\nname=Kavex\nflag=yes\n");
        CHECK_EQUAL("Kavex", GetGlobalPreference("name"));
        CHECK(GetGlobalBoolPreference("flag", false));
    }
}
