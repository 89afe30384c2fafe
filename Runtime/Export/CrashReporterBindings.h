#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The script class CrashReport: this player stores no crash reports, so the
// list is always empty. The three calls touch no engine state and may be
// called from any thread (no main-thread check).

// A new empty array of managed strings, never null.
ScriptingArrayPtr CrashReport_CUSTOM_GetReports();
// Writes 0 to *time and returns null.
ScriptingStringPtr CrashReport_CUSTOM_GetReportData(ScriptingStringPtr id, double* time);
// Removes nothing; false.
bool CrashReport_CUSTOM_RemoveReport(ScriptingStringPtr id);
