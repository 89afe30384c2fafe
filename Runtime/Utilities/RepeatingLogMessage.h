#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// One message already logged: the same text, flags and object are not
// logged again until the state is cleared.
struct RepeatingLogMessage
{
    RepeatingLogMessage(const core::string& text, LogMessageFlags logFlags, int32_t objectInstanceID)
        : message(text), flags(logFlags), instanceID(objectInstanceID)
    {
    }

    bool operator<(const RepeatingLogMessage& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (flags != other.flags)
            return static_cast<int32_t>(flags) < static_cast<int32_t>(other.flags);
        return message < other.message;
    }

    core::string message;
    LogMessageFlags flags;
    int32_t instanceID;
};

typedef std::set<RepeatingLogMessage, std::less<RepeatingLogMessage>,
                 stl_allocator<RepeatingLogMessage, kMemUtilityId, 16>>
    RepeatingLogMessageSet;

// Null before the ordered initialisation and after the clean-up; while it is
// null every message is logged.
extern RuntimeStatic<RepeatingLogMessageSet> s_RepeatingLogMessages;

// Logs the message unless the same text, flags and instance ID were logged
// since the last clear. Safe to call from several threads.
void LogRepeatingStringWithFlags(const core::string& message, LogMessageFlags flags, int32_t instanceID = 0);
// Forgets every remembered message (after a scene load).
void ClearRepeatingLogMessageState();
