#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"

ShellPlatform* CreateShellPlatform(ShellBackendKind kind)
{
    switch (kind)
    {
        case kShellBackendHeadless:
            return KAVEX_NEW(HeadlessShellPlatform, kMemDefault)();
    }
    return nullptr;
}

void DestroyShellPlatform(ShellPlatform* platform)
{
    if (platform == nullptr)
        return;
    platform->Shutdown();
    KAVEX_DELETE(platform, kMemDefault);
}
