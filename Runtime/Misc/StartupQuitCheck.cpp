#include "Runtime/Misc/StartupQuitCheck.h"

namespace
{
StartupQuitCheck g_StartupQuitCheck = nullptr;
}

void SetStartupQuitCheck(StartupQuitCheck check)
{
    g_StartupQuitCheck = check;
}

void CheckStartupQuitBeforeFile(const char* nextFile)
{
    if (g_StartupQuitCheck != nullptr)
        g_StartupQuitCheck(nextFile);
}
