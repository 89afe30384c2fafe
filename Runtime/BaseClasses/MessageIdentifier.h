#pragma once

#include <cstdint>

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace Kavex
{
class Type;
}

// One engine message ("OnTransformChanged", "OnTriggerEnter", ...): a static
// object defined by the part of the engine that sends it. Every identifier
// adds itself to one global list while static objects are constructed; at
// engine start CheckIntegrity sorts that list and gives every identifier its
// message ID, its position in the sorted list. Optimized messages sort
// first, so their IDs (0 to GetOptimizedMessageCount() - 1) double as bit
// numbers of 32-bit supported-message masks.
//
// Thread contract: construction happens during static construction,
// CheckIntegrity on the main thread before any callback is registered;
// afterwards identifiers and the list are read-only and read from any thread
// without locks. Identifiers are never copied or destroyed while the engine
// runs; an identifier constructed after CheckIntegrity keeps the ID -1.
class MessageIdentifier
{
public:
    enum Options : int32_t
    {
        kNoOptions = 0,
        // Offered to script components; the only messages that reach an
        // all-messages callback.
        kSendToScripts = 1 << 0,
        // The value 2 is not used.
        // A disabled script component does not receive it.
        kSkipDisabledBehaviours = 1 << 2,
        // Numbered among the first IDs; owns the bit 1 << messageID of
        // supported-message masks.
        kOptimizedMessage = 1 << 3
    };

    typedef dynamic_array<MessageIdentifier*> RegisteredMessages;

    // Stores the values, sets messageID to -1 and appends this identifier to
    // the global list (which the first identifier creates). The texts are
    // static and not owned.
    explicit MessageIdentifier(const char* name, Options options = kNoOptions,
                               const Kavex::Type* parameterType = nullptr, const char* scriptParameterName = nullptr);

    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    bool HasOption(Options option) const { return (options & option) != 0; }

    // The global list, null before any identifier exists. After
    // CheckIntegrity entry i is the identifier whose messageID is i.
    static RegisteredMessages* GetRegisteredMessages();
    // The number of identifiers with kOptimizedMessage; 0 before
    // CheckIntegrity.
    static int GetOptimizedMessageCount();
    // Reports conflicting definitions of one name (errors, nothing merged),
    // sorts the list (optimized first, then by name in byte order) and
    // numbers it. Called once, by MessageHandler::Initialize.
    static void CheckIntegrity();

    // The message name, also the name of the script method that receives it.
    const char* messageName;
    // When not null: the script class, in the engine's script namespace,
    // that a receiving script method takes in place of the native type.
    const char* scriptParameterName;
    // -1 until CheckIntegrity has run; afterwards the position in the sorted
    // list. The constants are const objects; only the numbering writes this.
    mutable int32_t messageID;
    // The native type of the value carried in MessageData; null for none.
    // Compared by identity only, so a record never registered serves too.
    const Kavex::Type* parameterType;
    // Bits of Options.
    int32_t options;
};

constexpr MessageIdentifier::Options operator|(MessageIdentifier::Options a, MessageIdentifier::Options b)
{
    return static_cast<MessageIdentifier::Options>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// The sort order of CheckIntegrity: optimized messages before the others,
// then by name. Compare is true when a may stand before b (equal names
// compare true both ways; the engine's quicksort bounds its scans by
// position, so that is safe).
struct ByMessageOptimizationSorter
{
    static bool Compare(const MessageIdentifier* a, const MessageIdentifier* b);
    bool operator()(const MessageIdentifier* a, const MessageIdentifier* b) const { return Compare(a, b); }
};

// Frees the global list (its storage when the array owns it, then the array
// object) and sets it to null; the identifiers themselves are untouched. Runs
// with the runtime clean-ups (order 0); the argument is unused.
void DestroyRegisteredMessageIdentifiersArray(void* userData);

// The global state behind the list. Exposed so that a test can number a set
// of identifiers of its own: it swaps both out, constructs its identifiers,
// and puts the engine's back afterwards.
extern MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers;
extern int32_t gOptimizedMessageCount;
