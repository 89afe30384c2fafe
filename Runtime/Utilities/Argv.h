#pragma once

#include <vector>

#include "Runtime/Core/Containers/StringFwd.h"

// The process's command line, stored once at start-up and queried by every
// subsystem. Options are single-hyphen words matched without regard to
// ASCII case; the array and its strings are not copied.
void SetupArgv(int argc, const char** argv);
bool HasARGV(const core::string& name);
std::vector<core::string> GetValuesForARGV(const core::string& name);
core::string GetFirstValueForARGV(const core::string& name);
int GetArgc();
const char** GetArgv();
const char* GetValueFromCommandLine(int index, const char** argv);
std::vector<core::string> GetAllArguments();
bool IsBatchmode();
void SetIsBatchmode(bool value);
bool IsTestRun();
bool IsHumanControllingUs();
void PrintARGV();
void SetRelaunchApplicationArguments(const std::vector<core::string>& arguments);
std::vector<core::string> GetRelaunchApplicationArguments();
void CheckBatchModeErrorString(const core::string& error);
