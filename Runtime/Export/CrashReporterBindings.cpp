#include "Runtime/Export/CrashReporterBindings.h"

#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

ScriptingArrayPtr CrashReport_CUSTOM_GetReports()
{
    return scripting_array_new(GetCommonScriptingClasses().string, sizeof(ScriptingStringPtr), 0);
}

ScriptingStringPtr CrashReport_CUSTOM_GetReportData(ScriptingStringPtr, double* time)
{
    if (time != nullptr)
        *time = 0.0;
    return nullptr;
}

bool CrashReport_CUSTOM_RemoveReport(ScriptingStringPtr)
{
    return false;
}

// The registration table runs this twice; the second run registers the same
// names with the same functions, which changes nothing.
void ExportCrashReporterBindings()
{
    RegisterScriptingInternalCall("KavexEngine.CrashReport::GetReports", &CrashReport_CUSTOM_GetReports);
    RegisterScriptingInternalCall("KavexEngine.CrashReport::GetReportData", &CrashReport_CUSTOM_GetReportData);
    RegisterScriptingInternalCall("KavexEngine.CrashReport::RemoveReport", &CrashReport_CUSTOM_RemoveReport);
}
