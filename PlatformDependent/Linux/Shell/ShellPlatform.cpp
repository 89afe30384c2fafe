#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"

ShellPlatform* CreateShellPlatform(ShellBackendKind kind)
{
    switch (kind)
    {
        case kShellBackendHeadless:
            return KAVEX_NEW(HeadlessShellPlatform, kMemDefault)();
        case kShellBackendFake:
            return KAVEX_NEW(FakeShellPlatform, kMemDefault)();
        case kShellBackendX11:
            break; // not in this build yet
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
