#include "Runtime/Scripting/ManagedStackFrame.h"

namespace
{
bool (*s_IsMonoInitialized)() = nullptr;
ManagedStackFrameDetailsFunc s_ManagedStackFrameDetails = nullptr;
} // namespace

bool IsMonoInitialized()
{
    return s_IsMonoInitialized != nullptr && s_IsMonoInitialized();
}

bool TryGetManagedStackFrameDetails(void* address, ManagedStackFrame& frame)
{
    return IsMonoInitialized() && s_ManagedStackFrameDetails != nullptr && s_ManagedStackFrameDetails(address, frame);
}

void SetManagedStackFrameHooks(bool (*isInitialized)(), ManagedStackFrameDetailsFunc details)
{
    s_IsMonoInitialized = isInitialized;
    s_ManagedStackFrameDetails = details;
}
