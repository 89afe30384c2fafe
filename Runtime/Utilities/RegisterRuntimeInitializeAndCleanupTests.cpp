#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Every callback appends "i<order>" or "c<order>" to the trace; the order is
// passed as user data.
std::string g_Trace;
OrderedCallbackRegistry* g_Registry;

void TraceInitialize(void* userData)
{
    g_Trace += "i" + std::to_string(reinterpret_cast<intptr_t>(userData)) + " ";
}

void TraceCleanup(void* userData)
{
    g_Trace += "c" + std::to_string(reinterpret_cast<intptr_t>(userData)) + " ";
}

void* Tag(int order)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(order));
}

// Registers a further record with order -50 while the walk runs.
void RegisterAnotherFromInitializer(void* userData)
{
    TraceInitialize(userData);
    g_Registry->Register(TraceInitialize, TraceCleanup, -50, Tag(-50));
}

int g_LogPipe = -1;

void WriteLogToPipe(const core::string& text, int, const char*, int, LogMessageFlags, int, int, void (*)(const CppLogEntry&))
{
    if (write(g_LogPipe, text.c_str(), text.size()) < 0)
        _exit(1);
}

struct RegistryFixture
{
    RegistryFixture() : registry(new OrderedCallbackRegistry())
    {
        g_Trace.clear();
        g_Registry = registry;
    }
    ~RegistryFixture() { delete registry; }

    void Add(int order, bool withInitialize = true, bool withCleanup = true)
    {
        registry->Register(withInitialize ? TraceInitialize : nullptr, withCleanup ? TraceCleanup : nullptr, order,
                           Tag(order));
    }

    OrderedCallbackRegistry* registry;
};
} // namespace

UNIT_TEST_SUITE(OrderedInitialization)
{
    TEST_FIXTURE(RegistryFixture, EmptyRegistry_RunsNothing)
    {
        registry->ExecuteInitializations();
        registry->ExecuteCleanup();
        CHECK_EQUAL("", g_Trace);
        CHECK_EQUAL(0, registry->count);
    }

    // Registration sequences and the traces of one initialisation followed
    // by one clean-up.
    PARAMETRIC_TEST_SOURCE(InitializesAscendingAndCleansUpDescending, (std::vector<int>, const char*))
    {
        testCase.WithValues(std::vector<int>{1, -1, 0}, "i-1 i0 i1 c1 c0 c-1 ");
        testCase.WithValues(std::vector<int>{0, -100}, "i-100 i0 c0 c-100 ");
        testCase.WithValues(std::vector<int>{2147483647, -2147483647 - 1}, "i-2147483648 i2147483647 c2147483647 c-2147483648 ");
        testCase.WithValues(std::vector<int>{5}, "i5 c5 ");
    }

    PARAMETRIC_TEST(InitializesAscendingAndCleansUpDescending, (std::vector<int> orders, const char* expected))
    {
        RegistryFixture fixture;
        for (int order : orders)
            fixture.Add(order);
        fixture.registry->ExecuteInitializations();
        fixture.registry->ExecuteCleanup();
        CHECK_EQUAL(expected, g_Trace);
    }

    TEST_FIXTURE(RegistryFixture, NullCallbacks_AreSkippedAndCleanupIgnoresTheFlag)
    {
        Add(1, false, true);
        Add(2, true, false);
        registry->ExecuteInitializations();
        CHECK_EQUAL("i2 ", g_Trace);
        registry->ExecuteCleanup();
        CHECK_EQUAL("i2 c1 ", g_Trace);
    }

    TEST_FIXTURE(RegistryFixture, SecondRun_InitializesOnlyRecordsAddedSince)
    {
        Add(3);
        registry->ExecuteInitializations();
        Add(-3);
        registry->ExecuteInitializations();
        CHECK_EQUAL("i3 i-3 ", g_Trace);
        g_Trace.clear();
        registry->ExecuteCleanup();
        CHECK_EQUAL("c3 c-3 ", g_Trace);
        // Clean-up leaves the registry: it runs again in full.
        registry->ExecuteCleanup();
        CHECK_EQUAL("c3 c-3 c3 c-3 ", g_Trace);
    }

    TEST_FIXTURE(RegistryFixture, InitializerRegisteringAnother_RunsItLaterInTheSameWalk)
    {
        registry->Register(RegisterAnotherFromInitializer, nullptr, 0, Tag(0));
        Add(1);
        registry->ExecuteInitializations();
        // Appended behind the sorted records, so it runs after order 1.
        CHECK_EQUAL("i0 i1 i-50 ", g_Trace);
        CHECK_EQUAL(3, registry->count);
    }

    TEST_FIXTURE(RegistryFixture, FiveHundredthRegistration_Succeeds)
    {
        for (int i = 0; i < OrderedCallbackRegistry::kMaxCallbacks; ++i)
            registry->Register(nullptr, nullptr, 0, nullptr);
        CHECK_EQUAL(500, registry->count);
    }

    TEST_FIXTURE(RegistryFixture, FiveHundredFirstRegistration_LogsAndExitsWithMinusOne)
    {
        for (int i = 0; i < OrderedCallbackRegistry::kMaxCallbacks; ++i)
            registry->Register(nullptr, nullptr, 0, nullptr);
        int pipeEnds[2];
        CHECK_EQUAL(0, pipe(pipeEnds));
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeEnds[0]);
            g_LogPipe = pipeEnds[1];
            RegisterLogToConsole(WriteLogToPipe);
            registry->Register(nullptr, nullptr, 0, nullptr);
            _exit(0);
        }
        close(pipeEnds[1]);
        std::string output;
        char buffer[512];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
            output.append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
        int status = 0;
        CHECK_EQUAL(child, waitpid(child, &status, 0));
        CHECK(WIFEXITED(status));
        CHECK_EQUAL(255, WEXITSTATUS(status));
        CHECK(output.find("RegisterRuntimeInitializeAndCleanup::Register has reached the limit 500 MaxLimit 500") !=
              std::string::npos);
    }
}
