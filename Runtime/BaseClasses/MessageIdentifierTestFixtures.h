#pragma once

// Fixtures for tests that number messages. Test code only.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogOutput.h"

// Gives the test a message list of its own: identifiers the test constructs
// register there, CheckIntegrity numbers only them, and the engine's list
// and optimized count come back afterwards untouched. Construct the test's
// identifiers after the fixture (in the test body), never as statics: a
// static identifier would join the engine's list and renumber it.
class PrivateMessageListFixture
{
public:
    PrivateMessageListFixture()
        : m_SavedList(gRegisteredMessageIdentifiers), m_SavedOptimizedCount(gOptimizedMessageCount)
    {
        gRegisteredMessageIdentifiers = nullptr;
        gOptimizedMessageCount = 0;
    }
    ~PrivateMessageListFixture()
    {
        DestroyRegisteredMessageIdentifiersArray(nullptr);
        gRegisteredMessageIdentifiers = m_SavedList;
        gOptimizedMessageCount = m_SavedOptimizedCount;
    }

private:
    MessageIdentifier::RegisteredMessages* m_SavedList;
    int32_t m_SavedOptimizedCount;
};

// Lets a test number the engine's own messages (through CheckIntegrity or
// MessageHandler::Initialize) and puts back, afterwards, the list order,
// every identifier's ID and the optimized count that it found.
class EngineMessageNumberingFixture
{
public:
    EngineMessageNumberingFixture() : m_SavedOptimizedCount(gOptimizedMessageCount)
    {
        if (gRegisteredMessageIdentifiers == nullptr)
            return;
        for (MessageIdentifier* message : *gRegisteredMessageIdentifiers)
        {
            m_SavedOrder.push_back(message);
            m_SavedIDs.push_back(message->messageID);
        }
    }
    ~EngineMessageNumberingFixture()
    {
        for (size_t i = 0; i < m_SavedOrder.size(); ++i)
        {
            (*gRegisteredMessageIdentifiers)[i] = m_SavedOrder[i];
            m_SavedOrder[i]->messageID = m_SavedIDs[i];
        }
        gOptimizedMessageCount = m_SavedOptimizedCount;
    }

private:
    std::vector<MessageIdentifier*> m_SavedOrder;
    std::vector<int32_t> m_SavedIDs;
    int32_t m_SavedOptimizedCount;
};

// Records the text of every log entry, in order, and hands each on to the
// handler that was installed before (the test runner's), so that announced
// failures are still matched.
class RecordedLogEntriesFixture
{
public:
    RecordedLogEntriesFixture() : m_Previous(GetLogEntryHandler())
    {
        ms_Current = this;
        SetLogEntryHandler(Record);
    }
    ~RecordedLogEntriesFixture()
    {
        SetLogEntryHandler(m_Previous);
        ms_Current = nullptr;
    }

    std::vector<std::string> m_LogEntries;

private:
    static bool Record(LogType type, const char* format, va_list args)
    {
        RecordedLogEntriesFixture* self = ms_Current;
        va_list copy;
        va_copy(copy, args);
        char text[4096];
        vsnprintf(text, sizeof(text), format, copy);
        va_end(copy);
        self->m_LogEntries.push_back(text);
        return self->m_Previous != nullptr ? self->m_Previous(type, format, args) : true;
    }

    LogEntryHandler m_Previous;
    static inline RecordedLogEntriesFixture* ms_Current = nullptr;
};
