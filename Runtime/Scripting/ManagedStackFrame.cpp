#include "Runtime/Scripting/ManagedStackFrame.h"

MonoPmipFunc mono_pmip = nullptr;

bool IsMonoInitialized()
{
    return false;
}

bool TryGetManagedStackFrameDetails(void*, ManagedStackFrame&)
{
    return false;
}
