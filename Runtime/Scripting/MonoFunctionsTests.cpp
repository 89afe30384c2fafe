#include "Runtime/Scripting/MonoFunctions.h"

#include <unistd.h>

#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Binds the stand-in runtimes built beside the player, with the console
// captured. The process's own binding (when the runtime is up) is saved and
// put back afterwards, so the test leaves every pointer as it found it.
// The log preprocessor calls into the runtime, so it is off while the
// process's binding is away, as it is once the runtime has shut down.
struct MonoBindingFixture
{
    MonoBindingFixture() : savedModule(g_MonoModule), savedPreprocessor(GetLogPreprocessor())
    {
        RegisterLogPreprocessor(nullptr);
        SaveOrRestore(true);
        g_MonoModule = nullptr;
    }
    ~MonoBindingFixture()
    {
        UnloadMono();
        SaveOrRestore(false);
        g_MonoModule = savedModule;
        RegisterLogPreprocessor(savedPreprocessor);
    }

    static std::string RuntimePath(const char* variant)
    {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        self[length > 0 ? length : 0] = '\0';
        std::string folder(self);
        folder.erase(folder.rfind('/') + 1);
        return folder + "TestRuntimes/libKavexTestMonoRuntime" + variant + ".so";
    }
    static bool Bind(const char* variant) { return LoadMono(core::string(RuntimePath(variant).c_str())); }

    static int BoundCount()
    {
        int count = 0;
        for (int i = 0; i < kMonoFunctionCount; ++i)
            count += IsMonoFunctionBound(i) ? 1 : 0;
        return count;
    }

    // The pointers themselves are saved through the name table: the binding
    // has no other way in, and a test must not leave the real runtime
    // unbound for the tests after it.
    void SaveOrRestore(bool save);

    Testing::ConsoleCapture console;
    void* savedModule;
    LogPreprocessor savedPreprocessor;
    void* savedPointers[512];
};

#define DO_API(ret, name, params) reinterpret_cast<void**>(&name),
void** const kMonoBindingTestPointers[] = {
#include "Runtime/Scripting/MonoFunctionList.h"
};
#undef DO_API

void MonoBindingFixture::SaveOrRestore(bool save)
{
    for (int i = 0; i < kMonoFunctionCount; ++i)
    {
        if (save)
        {
            savedPointers[i] = *kMonoBindingTestPointers[i];
            *kMonoBindingTestPointers[i] = nullptr;
        }
        else
            *kMonoBindingTestPointers[i] = savedPointers[i];
    }
}
} // namespace

UNIT_TEST_SUITE(MonoBinding)
{
    TEST(Table_Has223NamesFromSuspendToBacktrace)
    {
        CHECK_EQUAL(224, kMonoFunctionCount);
        CHECK_EQUAL(std::string("mono_thread_suspend_all_other_threads"), GetMonoFunctionName(0));
        CHECK_EQUAL(std::string("mono_kavex_backtrace_from_context"), GetMonoFunctionName(kMonoFunctionCount - 1));
        CHECK(GetMonoFunctionName(kMonoFunctionCount) == nullptr);
        CHECK(GetMonoFunctionName(-1) == nullptr);
    }

    TEST_FIXTURE(MonoBindingFixture, LoadMono_PathThatIsNoLibrary_PrintsOneLineAndBindsNothing)
    {
        CHECK(!LoadMono("/nonexistent/libmono.so"));
        CHECK_EQUAL(std::string("Unable to load mono library from /nonexistent/libmono.so\n"), console.Text());
        CHECK_EQUAL(0, BoundCount());
        CHECK(g_MonoModule == nullptr);
    }

    TEST_FIXTURE(MonoBindingFixture, LoadMono_EveryNameExported_IsSilentAndBindsAll)
    {
        CHECK(Bind("Full"));
        CHECK_EQUAL(std::string(), console.Text());
        CHECK_EQUAL(kMonoFunctionCount, BoundCount());
        CHECK(g_MonoModule != nullptr);
    }

    TEST_FIXTURE(MonoBindingFixture, LoadMono_SecondCallWithSamePath_ReusesTheHandle)
    {
        CHECK(Bind("Full"));
        void* first = g_MonoModule;
        CHECK(Bind("Full"));
        CHECK(first == g_MonoModule);
    }

    TEST_FIXTURE(MonoBindingFixture, LoadMono_NamesMissingInTheMiddle_EachIsReportedAndNothingStaysBound)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not load symbol mono_object_new : ");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not load symbol mono_gchandle_free : ");
        CHECK(!Bind("LacksMiddle"));
        // Every name was attempted after the first missing one.
        CHECK_EQUAL(std::string("mono: function mono_object_new not found\n"
                                "mono: function mono_gchandle_free not found\n"
                                "mono: function lookup failed\n"),
                    console.Text());
        CHECK(g_MonoModule == nullptr);
        // The library is closed: no pointer into it may survive.
        CHECK_EQUAL(0, BoundCount());
    }

    TEST_FIXTURE(MonoBindingFixture, LoadMono_LastNameMissing_ItsLineComesBeforeTheFailure)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Could not load symbol mono_kavex_backtrace_from_context : ");
        CHECK(!Bind("LacksLast"));
        CHECK_EQUAL(std::string("mono: function mono_kavex_backtrace_from_context not found\n"
                                "mono: function lookup failed\n"),
                    console.Text());
        CHECK_EQUAL(0, BoundCount());
    }

    TEST_FIXTURE(MonoBindingFixture, UnloadMono_ClearsEveryPointerAndClosesTheLibrary)
    {
        CHECK(Bind("Full"));
        UnloadMono();
        CHECK_EQUAL(0, BoundCount());
        CHECK(g_MonoModule == nullptr);
    }
}
