#include "Runtime/Utilities/RepeatingLogMessage.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"

RuntimeStatic<RepeatingLogMessageSet> s_RepeatingLogMessages(kMemUtility, 16, "LogMessages", "");

namespace
{
// The render thread reports through here too: the look-up, the insertion
// and the clearing happen under this lock.
Mutex& RepeatingLogMessageMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
} // namespace

void LogRepeatingStringWithFlags(const core::string& message, LogMessageFlags flags, int32_t instanceID)
{
    {
        Mutex::AutoLock lock(RepeatingLogMessageMutex());
        RepeatingLogMessageSet* messages = s_RepeatingLogMessages.GetPointer();
        if (messages != nullptr && !messages->insert(RepeatingLogMessage(message, flags, instanceID)).second)
            return;
    }
    // Logged outside the lock: a log callback may report again.
    DebugStringToFile(message, 0, "", 0, flags, instanceID, 0, nullptr);
}

void ClearRepeatingLogMessageState()
{
    Mutex::AutoLock lock(RepeatingLogMessageMutex());
    RepeatingLogMessageSet* messages = s_RepeatingLogMessages.GetPointer();
    if (messages != nullptr)
        messages->clear();
}
