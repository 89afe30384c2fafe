#include "Runtime/Utilities/Argv.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct KnownArguments
{
    bool batchMode;
    bool testRun;
    bool automated;
};

int argc = 0;
const char** argv = nullptr;
KnownArguments knownArgs = {false, false, false};
std::vector<core::string> relaunchArguments;

bool IsValue(const char* argument)
{
    if (argument == nullptr || argument[0] == '\0')
        return false;
    if (argument[0] != '-')
        return true;
    return argument[1] == '\0' || (argument[1] >= '0' && argument[1] <= '9');
}

bool IsOption(const char* argument, const core::string& option)
{
    return argument != nullptr && StrICmp(argument, option.c_str()) == 0;
}
} // namespace

void SetupArgv(int count, const char** arguments)
{
    argc = count;
    argv = arguments;
    knownArgs.batchMode = HasARGV("batchmode");
    knownArgs.testRun = HasARGV("runTests") || HasARGV("runEditorTests");
    knownArgs.automated = HasARGV("automated");

    if (HasARGV("stackTraceLogType"))
    {
        core::string mode = GetFirstValueForARGV("stackTraceLogType");
        if (mode == "None")
            SetStackTraceLogType(kStackTraceLogNone);
        else if (mode == "ScriptOnly")
            SetStackTraceLogType(kStackTraceLogScriptOnly);
        else if (mode == "Full")
            SetStackTraceLogType(kStackTraceLogFull);
    }
}

bool HasARGV(const core::string& name)
{
    const core::string option = "-" + name;
    for (int i = 0; i < argc; ++i)
        if (IsOption(argv[i], option))
            return true;
    return false;
}

std::vector<core::string> GetValuesForARGV(const core::string& name)
{
    const core::string option = "-" + name;
    std::vector<core::string> values;
    values.reserve(argc);
    bool found = false;
    for (int i = 0; i < argc; ++i)
    {
        if (!found)
        {
            found = IsOption(argv[i], option);
            continue;
        }
        if (!IsValue(argv[i]))
            break;
        values.push_back(core::string(argv[i], kMemString));
    }
    return values;
}

core::string GetFirstValueForARGV(const core::string& name)
{
    std::vector<core::string> values = GetValuesForARGV(name);
    return values.empty() ? core::string(kMemString) : values[0];
}

int GetArgc()
{
    return argc;
}

const char** GetArgv()
{
    return argv;
}

const char* GetValueFromCommandLine(int index, const char** arguments)
{
    return IsValue(arguments[index]) ? arguments[index] : nullptr;
}

std::vector<core::string> GetAllArguments()
{
    std::vector<core::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(core::string(argv[i], kMemString));
    return arguments;
}

bool IsBatchmode()
{
    return knownArgs.batchMode;
}

void SetIsBatchmode(bool value)
{
    knownArgs.batchMode = value;
}

bool IsTestRun()
{
    return knownArgs.testRun;
}

bool IsHumanControllingUs()
{
    return !(knownArgs.batchMode || knownArgs.testRun || knownArgs.automated);
}

void PrintARGV()
{
    // The value after a password option never reaches the log, whatever the
    // letter case of the option.
    bool hideNext = false;
    for (int i = 0; i < argc; ++i)
    {
        printf_console("%s\n", hideNext ? "(hidden)" : argv[i]);
        hideNext = StrICmp(argv[i], "-password") == 0;
    }
}

void SetRelaunchApplicationArguments(const std::vector<core::string>& arguments)
{
    relaunchArguments = arguments;
}

std::vector<core::string> GetRelaunchApplicationArguments()
{
    return relaunchArguments;
}

void CheckBatchModeErrorString(const core::string& error)
{
    if (error.empty())
        return;
    ErrorString(error);
    if (knownArgs.batchMode)
    {
        ResetStdout();
        printf_console("\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
        exit(1);
    }
}
