#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/OpenWithDefaultApp.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
int RemoveLaunchTreeItem(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// A scratch folder with a recorder program: a script that writes each of
// its arguments on a line of "<script>.out" (written aside and renamed, so
// the file appears complete). The recorder stands in for the desktop opener
// and for launched programs, so the tests see the argument array as the
// program received it.
class LaunchFixture
{
public:
    LaunchFixture()
    {
        std::string pattern = "/tmp/kavex-launch-XXXXXX";
        m_Root = mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
        m_Recorder = m_Root + "/recorder";
        FILE* script = fopen(m_Recorder.c_str(), "w");
        if (script != nullptr)
        {
            fputs("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n",
                  script);
            fclose(script);
        }
        chmod(m_Recorder.c_str(), 0755);
        launching::SetDesktopOpener(m_Recorder.c_str());
    }
    ~LaunchFixture()
    {
        launching::SetDesktopOpener(nullptr);
        nftw(m_Root.c_str(), RemoveLaunchTreeItem, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string Path(const char* relative) const { return m_Root + "/" + relative; }
    void MakeFile(const char* relative) const
    {
        FILE* file = fopen(Path(relative).c_str(), "w");
        if (file != nullptr)
            fclose(file);
    }

    // The recorder's arguments, one a line, once it has run; empty when it
    // did not run within the limit. The recorder is a process of its own:
    // by default the limit is WaitUntil's, which no loaded machine reaches.
    std::string WaitForRecord(std::chrono::milliseconds limit =
                                  std::chrono::milliseconds(static_cast<long>(kWaitUntilTimeoutSeconds * 1000))) const
    {
        const std::string out = m_Recorder + ".out";
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do
        {
            FILE* file = fopen(out.c_str(), "r");
            if (file != nullptr)
            {
                std::string text;
                char buffer[256];
                size_t count;
                while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
                    text.append(buffer, count);
                fclose(file);
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::string();
    }
    bool Recorded() const { return access((m_Recorder + ".out").c_str(), F_OK) == 0; }

    std::string m_Root;
    std::string m_Recorder;
};
} // namespace

UNIT_TEST_SUITE(Launching)
{
    // Texts that are web addresses reach the opener byte for byte as one
    // argument, whatever a shell would make of them.
    PARAMETRIC_TEST_SOURCE(OpenWithDefaultApp_WebAddress_ReachesTheOpenerAsOneArgument, (const char*))
    {
        testCase.WithValues("http://example.com/a?b=1&c=2");
        testCase.WithValues("https://example.com/;touch /tmp/kavex-pwned;$(id)`id`");
        testCase.WithValues("http://x/ 'quoted' \"double\" | cat");
        testCase.WithValues("http://");
        testCase.WithValues("https://a");
    }
    PARAMETRIC_TEST_FIXTURE(LaunchFixture, OpenWithDefaultApp_WebAddress_ReachesTheOpenerAsOneArgument,
                            (const char* address))
    {
        CHECK(OpenWithDefaultApp(core::string(address)));
        CHECK_EQUAL(std::string(address) + "\n", WaitForRecord());
    }

    TEST_FIXTURE(LaunchFixture, OpenWithDefaultApp_CapitalScheme_IsAPathMadeAbsolute)
    {
        CHECK(!OpenWithDefaultApp(core::string("")));
        CHECK(!Recorded());
        char previous[4096];
        CHECK(getcwd(previous, sizeof(previous)) != nullptr);
        CHECK_EQUAL(0, chdir(m_Root.c_str()));
        const bool opened = OpenWithDefaultApp(core::string("HTTP://example.com"));
        CHECK_EQUAL(0, chdir(previous));
        CHECK(opened);
        CHECK_EQUAL(m_Root + "/HTTP://example.com\n", WaitForRecord());
    }

    TEST_FIXTURE(LaunchFixture, OpenWithDefaultApp_File_IsHandedOverAbsoluteWithLinksResolved)
    {
        MakeFile("-rf target");
        CHECK_EQUAL(0, symlink((m_Root + "/-rf target").c_str(), Path("link").c_str()));
        char previous[4096];
        CHECK(getcwd(previous, sizeof(previous)) != nullptr);
        CHECK_EQUAL(0, chdir(m_Root.c_str()));
        const bool opened = OpenWithDefaultApp(core::string("link"));
        CHECK_EQUAL(0, chdir(previous));
        CHECK(opened);
        CHECK_EQUAL(m_Root + "/-rf target\n", WaitForRecord());
    }

    TEST_FIXTURE(LaunchFixture, OpenWithDefaultApp_OpenerThatCannotStart_IsFalse)
    {
        launching::SetDesktopOpener("/nonexistent/kavex-opener");
        CHECK(!OpenWithDefaultApp(core::string("https://example.com")));
    }

    TEST_FIXTURE(LaunchFixture, OpenFileWithApplication_StartsTheProgramWithTheResolvedFile)
    {
        MakeFile("doc;rm x.txt");
        CHECK(OpenFileWithApplication(core::string(Path("doc;rm x.txt").c_str()), core::string(m_Recorder.c_str())));
        CHECK_EQUAL(Path("doc;rm x.txt") + "\n", WaitForRecord());
    }

    TEST_FIXTURE(LaunchFixture, OpenFileWithApplication_MissingFileOrProgram_StartsNothing)
    {
        MakeFile("doc");
        CHECK(!OpenFileWithApplication(core::string(Path("missing").c_str()), core::string(m_Recorder.c_str())));
        CHECK(!OpenFileWithApplication(core::string(Path("doc").c_str()), core::string(Path("no-program").c_str())));
        CHECK(!Recorded());
    }

    TEST_FIXTURE(LaunchFixture, LaunchApplication_Waiting_PassesTheArgumentsInOrder)
    {
        const std::vector<core::string> arguments = {core::string("one two"), core::string("$(id)"), core::string(""),
                                                     core::string("--flag")};
        CHECK(LaunchApplication(core::string(m_Recorder.c_str()), arguments, true, true));
        // Waiting means the program has finished: its record is there now.
        CHECK_EQUAL(std::string("one two\n$(id)\n\n--flag\n"), WaitForRecord(std::chrono::milliseconds(0)));
    }

    PARAMETRIC_TEST_SOURCE(LaunchApplication_Waiting_IsTrueExactlyForExitStatusZero, (const char*, bool))
    {
        testCase.WithValues("/bin/true", true);
        testCase.WithValues("/bin/false", false);
        testCase.WithValues("/nonexistent/program", false);
        testCase.WithValues("/tmp", false);
    }
    PARAMETRIC_TEST(LaunchApplication_Waiting_IsTrueExactlyForExitStatusZero, (const char* program, bool expected))
    {
        CHECK_EQUAL(expected, LaunchApplication(core::string(program), std::vector<core::string>(), false, true));
    }

    TEST(LaunchApplication_FromAThreadBlockingTheTerminationSignals_StartsAProgramThatBlocksNone)
    {
        // The batch player blocks SIGTERM and SIGINT; what it starts must
        // still stop on them.
        sigset_t termination;
        sigemptyset(&termination);
        sigaddset(&termination, SIGTERM);
        sigaddset(&termination, SIGINT);
        sigset_t saved;
        pthread_sigmask(SIG_BLOCK, &termination, &saved);
        const bool noneBlocked = LaunchApplication(
            core::string("/bin/sh"),
            {core::string("-c"), core::string("grep -q '^SigBlk:[[:space:]]*0*$' /proc/self/status")}, false, true);
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        CHECK(noneBlocked);
    }

    TEST_FIXTURE(LaunchFixture, LaunchApplication_NotWaiting_IsTrueAndStartsTheProgram)
    {
        CHECK(LaunchApplication(core::string(m_Recorder.c_str()), {core::string("a b")}, false, false));
        CHECK_EQUAL(std::string("a b\n"), WaitForRecord());
        // What cannot be started is not detected without waiting.
        CHECK(LaunchApplication(core::string("/nonexistent/program"), {}, false, false));
    }

    TEST(GetDefaultApplicationForFile_MissingFile_IsEmpty)
    {
        CHECK(GetDefaultApplicationForFile(core::string("/nonexistent/kavex-file.txt")).empty());
    }
}
