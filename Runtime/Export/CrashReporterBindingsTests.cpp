#include "Runtime/Export/CrashReporterBindings.h"

#include <string>

#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string CrashReportScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(CrashReporterBindings)
{
    // The list is empty and never null; nothing is read or removed; the
    // calls need no main thread.
    TEST(ScriptTable_NoReports_OnTheMainThreadAndOnAWorker)
    {
        CHECK_EQUAL("", CrashReportScriptText(TestScripts::CallStatic("CrashReportCalls", "Run", nullptr, 0)));
        CHECK_EQUAL("", CrashReportScriptText(TestScripts::CallStatic("CrashReportCalls", "RunOnWorker", nullptr, 0)));
    }

    // Slots 4 and 8 both run the exporter: the second run changes nothing.
    TEST(Export_RunTwice_KeepsOneRegistrationOfEachCall)
    {
        ExportCrashReporterBindings();
        const size_t count = GetScriptingInternalCallCount();
        ExportCrashReporterBindings();
        CHECK_EQUAL(count, GetScriptingInternalCallCount());
        CHECK(FindScriptingInternalCall<ScriptingArrayPtr()>("KavexEngine.CrashReport::GetReports") ==
              &CrashReport_CUSTOM_GetReports);
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.CrashReport::GetReportData"));
    }
}
