#include "Runtime/Utilities/PlayerPrefs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalPreferences.h"

namespace
{
int RemovePlayerPrefsEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// A fresh folder for the store of each test, removed afterwards; the
// process's store is pointed at it and dropped again at the end.
class PlayerPrefsFixture
{
public:
    PlayerPrefsFixture()
    {
        char pattern[] = "/tmp/kavex-player-prefs-XXXXXX";
        root = mkdtemp(pattern);
        path = core::string((root + "/Company/Product/prefs").c_str());
    }
    ~PlayerPrefsFixture()
    {
        PlayerPrefs::ResetStore(core::string((root + "/unused/prefs").c_str()));
        nftw(root.c_str(), RemovePlayerPrefsEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    void WriteFile(const std::string& text)
    {
        mkdir((root + "/Company").c_str(), 0700);
        mkdir((root + "/Company/Product").c_str(), 0700);
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    std::string ReadFile() const
    {
        std::string text;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return text;
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        fclose(file);
        return text;
    }

    int CountFilesInStoreFolder() const
    {
        DIR* directory = opendir((root + "/Company/Product").c_str());
        if (directory == nullptr)
            return 0;
        int count = 0;
        while (dirent* entry = readdir(directory))
            count += entry->d_name[0] != '.';
        closedir(directory);
        return count;
    }

    std::string root;
    core::string path;
};
} // namespace

UNIT_TEST_SUITE(PlayerPrefs)
{
    TEST_FIXTURE(PlayerPrefsFixture, Sync_WritesEveryTypeAndAnyText_AndAFreshStoreReadsItBack)
    {
        struct Case
        {
            const char* key;
            const char* text;
        };
        const Case strings[] = {
            {"plain", "value"},
            {"", "empty key"},
            {"empty value", ""},
            {"a=b", "c=d"},
            {"line\nbreak", "two\nlines\r\n"},
            {"#not a comment", "# nor this"},
            {"back\\slash", "\\n is not a new line"},
            {"unicode \xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"},
            {"s:trailing=", "="},
        };
        const float floats[] = {2.5f, -0.0f, 1e-38f, 3.4028235e38f, 0.1f, -7.25f};
        const int ints[] = {0, 1, -1, 2147483647, -2147483647 - 1};
        {
            PlayerPrefsStore store(path);
            for (const Case& c : strings)
                store.SetString(core::string(c.key), core::string(c.text));
            for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i)
                store.SetFloat(core::string(Format("float %d", static_cast<int>(i)).c_str()), floats[i]);
            for (size_t i = 0; i < sizeof(ints) / sizeof(ints[0]); ++i)
                store.SetInt(core::string(Format("int %d", static_cast<int>(i)).c_str()), ints[i]);
            CHECK(store.Sync());
        }
        struct stat info;
        CHECK_EQUAL(0, stat(path.c_str(), &info));
        CHECK_EQUAL(0600u, static_cast<unsigned>(info.st_mode & 0777));

        PlayerPrefsStore reread(path);
        for (const Case& c : strings)
            CHECK_EQUAL(c.text, reread.GetString(core::string(c.key), core::string("missing")));
        for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i)
        {
            const float read = reread.GetFloat(core::string(Format("float %d", static_cast<int>(i)).c_str()), 99.0f);
            CHECK_EQUAL(floats[i], read);
            CHECK_EQUAL(std::signbit(floats[i]), std::signbit(read));
        }
        for (size_t i = 0; i < sizeof(ints) / sizeof(ints[0]); ++i)
            CHECK_EQUAL(ints[i], reread.GetInt(core::string(Format("int %d", static_cast<int>(i)).c_str()), 99));
    }

    TEST_FIXTURE(PlayerPrefsFixture, Setters_ChangeMemoryOnly_UntilSync)
    {
        PlayerPrefsStore store(path);
        store.SetInt(core::string("a"), 1);
        CHECK_EQUAL(0, CountFilesInStoreFolder());
        CHECK(store.Sync());
        const std::string written = ReadFile();
        store.SetInt(core::string("a"), 2);
        CHECK_EQUAL(written, ReadFile());
        // Nothing changed since: no write at all.
        CHECK(store.Sync());
        const std::string second = ReadFile();
        CHECK(store.Sync());
        CHECK_EQUAL(second, ReadFile());
    }

    TEST_FIXTURE(PlayerPrefsFixture, AtInKeys_NamesTheSameValueAsUnderscore)
    {
        PlayerPrefsStore store(path);
        store.SetInt(core::string("a@b"), 5);
        CHECK_EQUAL(5, store.GetInt(core::string("a_b"), 0));
        CHECK(store.HasKey(core::string("a_b")));
        store.SetString(core::string("@@x@"), core::string("v"));
        CHECK_EQUAL("v", store.GetString(core::string("__x_"), core::string()));
        store.DeleteKey(core::string("a_b"));
        CHECK(!store.HasKey(core::string("a@b")));
        CHECK_EQUAL("a_b_", GetPreferencesKey(core::string("a@b@")));
        CHECK_EQUAL("Aa_-", GetPreferencesKey(core::string("Aa_-")));
    }

    TEST_FIXTURE(PlayerPrefsFixture, Getters_AcceptOnlyTheirOwnType)
    {
        PlayerPrefsStore store(path);
        store.SetFloat(core::string("f"), 2.5f);
        store.SetInt(core::string("i"), 3);
        store.SetString(core::string("s"), core::string("12"));
        struct Case
        {
            const char* key;
            int intAnswer;
            float floatAnswer;
            const char* stringAnswer;
        };
        // Defaults: 7, 1.5, "default".
        const Case cases[] = {
            {"f", 7, 2.5f, "default"},       {"i", 3, 1.5f, "default"}, {"s", 7, 1.5f, "12"},
            {"missing", 7, 1.5f, "default"}, {"", 7, 1.5f, "default"},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.intAnswer, store.GetInt(core::string(c.key), 7));
            CHECK_EQUAL(c.floatAnswer, store.GetFloat(core::string(c.key), 1.5f));
            CHECK_EQUAL(c.stringAnswer, store.GetString(core::string(c.key), core::string("default")));
        }
        // A new value of another type replaces the old one.
        store.SetString(core::string("i"), core::string("now text"));
        CHECK_EQUAL(7, store.GetInt(core::string("i"), 7));
    }

    TEST_FIXTURE(PlayerPrefsFixture, RegisteredDefaults_AnswerWithoutBeingStored_AndOutliveDeletion)
    {
        PlayerPrefsValue width;
        width.type = kPlayerPrefsInt;
        width.intValue = 1024;
        PlayerPrefsStore store(path);
        store.RegisterDefault(core::string("Screenmanager Resolution Width"), width);
        CHECK(store.HasKey(core::string("Screenmanager Resolution Width")));
        CHECK_EQUAL(1024, store.GetInt(core::string("Screenmanager Resolution Width"), 0));

        store.SetInt(core::string("Screenmanager Resolution Width"), 640);
        store.SetInt(core::string("other"), 1);
        CHECK_EQUAL(640, store.GetInt(core::string("Screenmanager Resolution Width"), 0));
        store.DeleteKey(core::string("Screenmanager Resolution Width"));
        CHECK(store.HasKey(core::string("Screenmanager Resolution Width")));
        CHECK_EQUAL(1024, store.GetInt(core::string("Screenmanager Resolution Width"), 0));

        store.DeleteAll();
        CHECK(!store.HasKey(core::string("other")));
        CHECK_EQUAL(1024, store.GetInt(core::string("Screenmanager Resolution Width"), 0));
        CHECK(store.Sync());
        CHECK(ReadFile().find("Screenmanager") == std::string::npos);
    }

    TEST_FIXTURE(PlayerPrefsFixture, DamagedFile_GivesAnEmptyStoreAndOneWarning_AndIsReplacedBySync)
    {
        // A good value before the damage is dropped with it.
        const std::string good = "# Kavex player preferences\ni:kept=1\n";
        const std::string damaged[] = {
            "not ours at all\ni:kept=1\n",
            good + "x:key=1\n",           // unknown type
            good + "i:key=twelve\n",      // not a number
            good + "i:key=99999999999\n", // beyond an int
            good + "f:key=\n",            // no number
            good + "s:key\n",             // no '='
            good + "s:key=bad \\q escape\n",
            good + "s:key=ends in \\",
            good + "i:key=1\r\n",
        };
        for (const std::string& text : damaged)
        {
            WriteFile(text);
            PlayerPrefsStore store(path);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "are damaged or unreadable");
            CHECK(!store.HasKey(core::string("key")));
            CHECK_EQUAL(5, store.GetInt(core::string("kept"), 5));
            // Read once: no second warning.
            CHECK(!store.HasKey(core::string("key")));
            CHECK(store.Sync());
            PlayerPrefsStore reread(path);
            CHECK(!reread.HasKey(core::string("key")));
        }
    }

    TEST_FIXTURE(PlayerPrefsFixture, AMissingFileIsAnEmptyStore_Silently)
    {
        PlayerPrefsStore store(path);
        CHECK(!store.HasKey(core::string("anything")));
        CHECK(store.Sync());
        CHECK_EQUAL(0, CountFilesInStoreFolder());
    }

    TEST_FIXTURE(PlayerPrefsFixture, FailedSync_LeavesTheOldFileAndNoTemporary_AndTriesAgainLater)
    {
        PlayerPrefsStore store(path);
        store.SetString(core::string("small"), core::string("old"));
        CHECK(store.Sync());
        const std::string old = ReadFile();

        // A file-size limit below the new store's size makes the write of
        // the temporary file fail part-way.
        store.SetString(core::string("large"), core::string(std::string(64 * 1024, 'x').c_str()));
        rlimit saved;
        CHECK_EQUAL(0, getrlimit(RLIMIT_FSIZE, &saved));
        void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 4096;
        CHECK_EQUAL(0, setrlimit(RLIMIT_FSIZE, &limited));
        // One line, with the step, the path and the system's error.
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureWarning,
            (core::string("could not be written: writing failed for '") + path + "': " + strerror(EFBIG)).c_str());
        const bool synced = store.Sync();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);

        CHECK(!synced);
        CHECK_EQUAL(old, ReadFile());
        CHECK_EQUAL(1, CountFilesInStoreFolder());
        CHECK(store.Sync());
        PlayerPrefsStore reread(path);
        CHECK_EQUAL(64 * 1024u, reread.GetString(core::string("large"), core::string()).size());
    }

    TEST_FIXTURE(PlayerPrefsFixture, ProcessStore_LivesUnderTheConfigRootPerGame_AndResetRereads)
    {
        const core::string root = GetGlobalPreferencesPath();
        const core::string own = PlayerPrefs::GetPreferencesPath();
        CHECK(own.find("/kavex3d/") != core::string::npos);
        CHECK(own.find("/prefs") == own.size() - 6);
        CHECK(own != root);

        PlayerPrefs::ResetStore(path);
        CHECK(PlayerPrefs::SetInt(core::string("n@x"), 4));
        CHECK(PlayerPrefs::SetFloat(core::string("f"), 0.5f));
        CHECK(PlayerPrefs::SetString(core::string("s"), core::string("t")));
        PlayerPrefs::Sync();
        PlayerPrefs::ResetStore(path);
        CHECK_EQUAL(4, PlayerPrefs::GetInt(core::string("n_x")));
        CHECK_EQUAL(0.5f, PlayerPrefs::GetFloat(core::string("f")));
        CHECK_EQUAL("t", PlayerPrefs::GetString(core::string("s")));
        PlayerPrefs::DeleteAll();
        CHECK(!PlayerPrefs::HasKey(core::string("s")));
    }

    TEST_FIXTURE(PlayerPrefsFixture, ProcessStore_FollowsTheGamesNames)
    {
        const char* saved = getenv("XDG_CONFIG_HOME");
        const std::string savedValue = saved != nullptr ? saved : "";
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        PlayerPrefs::ResetStore();

        SetApplicationCompanyAndProductNames(core::string("Acme"), core::string("First"));
        PlayerPrefs::SetInt(core::string("level"), 3);
        // Defaults registered at launch, before the settings name the game,
        // keep answering for the game's own store.
        PlayerPrefs::RegisterDefaultInt(core::string("launchDefault"), 7);
        SetApplicationCompanyAndProductNames(core::string("Acme"), core::string("Second"));
        CHECK_EQUAL(0, PlayerPrefs::GetInt(core::string("level")));
        CHECK(PlayerPrefs::HasKey(core::string("launchDefault")));
        CHECK_EQUAL(7, PlayerPrefs::GetInt(core::string("launchDefault")));
        CHECK(PlayerPrefs::GetPreferencesPath().find("/kavex3d/Acme/Second/prefs") != core::string::npos);
        SetApplicationCompanyAndProductNames(core::string("Acme"), core::string("First"));
        CHECK_EQUAL(3, PlayerPrefs::GetInt(core::string("level")));
        struct stat info;
        CHECK_EQUAL(0, stat((root + "/kavex3d/Acme/First/prefs").c_str(), &info));

        SetApplicationCompanyAndProductNames(core::string(), core::string());
        PlayerPrefs::ResetStore(path);
        if (saved != nullptr)
            setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
}
