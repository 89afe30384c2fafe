#include "Runtime/Scripting/MonoFunctions.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Modules/DynamicLibrary.h"

#define DO_API(ret, name, params) ret(*name) params = nullptr;
#include "Runtime/Scripting/MonoFunctionList.h"
#undef DO_API

void* g_MonoModule = nullptr;

namespace
{
struct MonoFunctionSlot
{
    const char* name;
    void** pointer;
};

// Function pointers are stored through void**: the platform's loader hands
// out object pointers, and POSIX guarantees the two convert.
#define DO_API(ret, name, params) {#name, reinterpret_cast<void**>(&name)},
const MonoFunctionSlot kMonoFunctionSlots[] = {
#include "Runtime/Scripting/MonoFunctionList.h"
};
#undef DO_API
} // namespace

const int kMonoFunctionCount = static_cast<int>(sizeof(kMonoFunctionSlots) / sizeof(kMonoFunctionSlots[0]));

bool LoadMono(const core::string& libraryPath)
{
    g_MonoModule = LoadDynamicLibrary(libraryPath);
    if (g_MonoModule == nullptr)
    {
        printf_console("Unable to load mono library from %s\n", libraryPath.c_str());
        return false;
    }

    bool allFound = true;
    for (const MonoFunctionSlot& slot : kMonoFunctionSlots)
    {
        const core::string name(slot.name);
        *slot.pointer = LookupSymbol(g_MonoModule, name.c_str());
        if (*slot.pointer == nullptr)
        {
            printf_console("mono: function %s not found\n", slot.name);
            allFound = false;
        }
    }
    if (allFound)
        return true;

    printf_console("mono: function lookup failed\n");
    // The pointers that were found point into the library about to close:
    // none may survive it.
    UnloadMono();
    return false;
}

void UnloadMono()
{
    for (const MonoFunctionSlot& slot : kMonoFunctionSlots)
        *slot.pointer = nullptr;
    if (g_MonoModule != nullptr)
    {
        UnloadDynamicLibrary(g_MonoModule);
        g_MonoModule = nullptr;
    }
}

const char* GetMonoFunctionName(int index)
{
    return index >= 0 && index < kMonoFunctionCount ? kMonoFunctionSlots[index].name : nullptr;
}

bool IsMonoFunctionBound(int index)
{
    return index >= 0 && index < kMonoFunctionCount && *kMonoFunctionSlots[index].pointer != nullptr;
}
