#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "PlatformDependent/Linux/Shell/X11ShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"

ShellPlatform* CreateShellPlatform(ShellBackendKind kind)
{
    switch (kind)
    {
        case kShellBackendHeadless:
            return KAVEX_NEW(HeadlessShellPlatform, kMemDefault)();
        case kShellBackendX11:
            return KAVEX_NEW(X11ShellPlatform, kMemDefault)();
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
