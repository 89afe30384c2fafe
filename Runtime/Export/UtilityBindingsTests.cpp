#include "Runtime/Export/UtilityBindings.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string CallUtilityTable(const char* method)
{
    MonoObject* result = TestScripts::CallStatic("UtilityBindingTable", method, nullptr, 0);
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "";
}

const char kUtilityWorkerTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, "
    "instead move initialization code to the Awake or Start function.";
} // namespace

INTEGRATION_TEST_SUITE(UtilityBindings)
{
    TEST(ScriptTable_EveryCallGivesItsRow)
    {
        CHECK_EQUAL("", CallUtilityTable("Check"));
    }

    TEST(WorkerThread_OnlyTheLogWriterRuns)
    {
        std::string expected = "returned";
        for (const char* member : {"PropertyNameFromString", "INTERNAL_CALL_Parse"})
        {
            const std::string message = std::string(member) + kUtilityWorkerTail;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message.c_str());
            expected += "\nKavexEngine.KavexException|" + message;
        }
        CHECK_EQUAL(expected, CallUtilityTable("FromWorkerThread"));
    }

    // The ids of the sample names for the outside check (another CRC-32
    // over the same UTF-8 bytes), written to the file that
    // KAVEX_PROPERTY_NAME_IDS names; nothing when it is not set.
    TEST(PropertyNameIds_AreWrittenForTheOutsideCheck)
    {
        const char* path = getenv("KAVEX_PROPERTY_NAME_IDS");
        if (path == nullptr || *path == '\0')
            return;
        const std::string lines = CallUtilityTable("SampleIds");
        FILE* file = fopen(path, "w");
        CHECK(file != nullptr);
        if (file == nullptr)
            return;
        fprintf(file, "%s\n", lines.c_str());
        CHECK_EQUAL(0, fclose(file));
    }
}
