#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/qsort_internal.h"
#include "Runtime/Utilities/vector_map.h"

// Zero-initialised, so identifiers constructed before this file's dynamic
// initialisation find a valid (null) list.
MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers = nullptr;
int32_t gOptimizedMessageCount = 0;

MessageIdentifier::MessageIdentifier(const char* name, Options options_, const Kavex::Type* parameterType_,
                                     const char* scriptParameterName_)
    : messageName(name), scriptParameterName(scriptParameterName_), messageID(-1), parameterType(parameterType_),
      options(options_)
{
    AssertMsg(name != nullptr, "a message needs a name");
    if (gRegisteredMessageIdentifiers == nullptr)
        gRegisteredMessageIdentifiers = KAVEX_NEW(RegisteredMessages, kMemPermanent)();
    gRegisteredMessageIdentifiers->push_back(this);
}

MessageIdentifier::RegisteredMessages* MessageIdentifier::GetRegisteredMessages()
{
    return gRegisteredMessageIdentifiers;
}

int MessageIdentifier::GetOptimizedMessageCount()
{
    return gOptimizedMessageCount;
}

bool ByMessageOptimizationSorter::Compare(const MessageIdentifier* a, const MessageIdentifier* b)
{
    const bool aOptimized = a->HasOption(MessageIdentifier::kOptimizedMessage);
    const bool bOptimized = b->HasOption(MessageIdentifier::kOptimizedMessage);
    if (aOptimized != bOptimized)
        return aOptimized;
    return strcmp(a->messageName, b->messageName) <= 0;
}

namespace
{
bool SameMessageScriptParameterName(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}

// Logs each difference of a later definition from the first definition of
// the same name, independently, in a fixed order.
void ReportMessageConflicts(const MessageIdentifier& reference, const MessageIdentifier& other)
{
    const core::string name(other.messageName, kMemString);
    const core::string definitionText = "There are conflicting definitions of the message: " + name +
                                        ". The parameter of one message has to be the same across all definitions of "
                                        "that message.";
    if (reference.parameterType != other.parameterType)
        ErrorString(definitionText);
    if (!SameMessageScriptParameterName(reference.scriptParameterName, other.scriptParameterName))
        ErrorString(definitionText);
    if (reference.options != other.options)
        ErrorString("There are conflicting options of the message: " + name);
}
} // namespace

void MessageIdentifier::CheckIntegrity()
{
    RegisteredMessages* messages = gRegisteredMessageIdentifiers;
    if (messages == nullptr)
    {
        gOptimizedMessageCount = 0;
        return;
    }

    {
        typedef std::pair<core::string, const MessageIdentifier*> Entry;
        vector_map<core::string, const MessageIdentifier*, std::less<core::string>,
                   stl_allocator<Entry, kMemTempAllocId>>
            firstDefinitions;
        for (const MessageIdentifier* message : *messages)
        {
            core::string name(message->messageName, kMemString);
            const auto found = firstDefinitions.find(name);
            if (found == firstDefinitions.end())
                firstDefinitions.insert(Entry(std::move(name), message));
            else
                ReportMessageConflicts(*found->second, *message);
        }
    }

    QSort(messages->begin(), messages->end(), ByMessageOptimizationSorter());

    int32_t optimizedCount = 0;
    for (size_t i = 0; i < messages->size(); ++i)
    {
        MessageIdentifier& message = *(*messages)[i];
        message.messageID = static_cast<int32_t>(i);
        if (message.HasOption(kOptimizedMessage))
            ++optimizedCount;
    }
    gOptimizedMessageCount = optimizedCount;
}

void DestroyRegisteredMessageIdentifiersArray(void*)
{
    KAVEX_DELETE(gRegisteredMessageIdentifiers, kMemPermanent);
    gRegisteredMessageIdentifiers = nullptr;
}

static RegisterRuntimeInitializeAndCleanup sInit_MessageIdentifier(nullptr, DestroyRegisteredMessageIdentifiersArray,
                                                                   0);
