#include "Runtime/Misc/DebuggerAttach.h"

#include <cstdlib>

namespace DebuggerAttach
{
const char* const kEnvironmentVariable = "KAVEX_GIVE_CHANCE_TO_ATTACH_DEBUGGER";
const char* const kNativeNotice = "You can attach a native debugger now if you want";
const char* const kManagedNotice = "You can attach a managed debugger now if you want";
} // namespace DebuggerAttach

namespace
{
bool s_AlreadyAskedUserToAttach = false;
bool s_AlreadyAskedUserToAttachManaged = false;
DebuggerAttach::NoticeFunction gDebuggerNotice = DebuggerAttach::PlatformShowNotice;

void GiveDebuggerNoticeOnce(bool& alreadyAsked, const char* text)
{
    if (alreadyAsked)
        return;
    if (getenv(DebuggerAttach::kEnvironmentVariable) == nullptr)
        return;
    // The notice's answer is not looked at: it only pauses.
    gDebuggerNotice(text);
    alreadyAsked = true;
}
} // namespace

void GiveDebuggerChanceToAttachIfRequired()
{
    GiveDebuggerNoticeOnce(s_AlreadyAskedUserToAttach, DebuggerAttach::kNativeNotice);
}

void GiveManagedDebuggerChanceToAttachIfRequired()
{
    GiveDebuggerNoticeOnce(s_AlreadyAskedUserToAttachManaged, DebuggerAttach::kManagedNotice);
}

namespace DebuggerAttach
{
NoticeFunction SetNoticeFunction(NoticeFunction notice)
{
    NoticeFunction previous = gDebuggerNotice;
    gDebuggerNotice = notice != nullptr ? notice : PlatformShowNotice;
    return previous;
}

void ResetAskedFlags()
{
    s_AlreadyAskedUserToAttach = false;
    s_AlreadyAskedUserToAttachManaged = false;
}
} // namespace DebuggerAttach
