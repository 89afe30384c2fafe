#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class Object;
class TypeManager;

// Receives a message: the receiver is the object the message is delivered
// to (a component, or the object given to SendMessageDirect); the callback
// casts it to its own class.
typedef void (*MessageCallback)(void* receiver, int messageID, MessageData& data);
// Whether this receiver would act on the message; only types with an
// all-messages callback (script components) have one.
typedef bool (*CanHandleMessageCallback)(void* receiver, int messageID, MessageData& data);

// The callbacks of one type, indexed by message ID. The tables may be
// shorter than the number of messages (no callback for the higher IDs).
class MessageForwarder
{
public:
    MessageForwarder() : m_AllMessagesCallback(nullptr), m_CanHandleCallback(nullptr) {}

    // Calls the message's callback when it has one, else the all-messages
    // callback; with neither it does nothing. Senders call it only for a
    // (type, message) whose handled bit is set.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;
    // The message's own callback; else, with an all-messages callback,
    // whether the message is offered to scripts.
    bool HasMessageCallback(const MessageIdentifier& message) const;
    // As HasMessageCallback, but the all-messages case asks the can-handle
    // callback about this receiver (with an empty MessageData).
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;
    // Null when none was given or the ID is beyond the table.
    const Kavex::Type* GetExpectedParameterType(int messageID) const;
    MessageCallback GetMessageCallback(int messageID) const;
    MessageCallback GetAllMessagesCallback() const { return m_AllMessagesCallback; }
    size_t GetTableLength() const { return m_Callbacks.size(); }

    // Grows both tables to messageID + 1 when shorter and stores the pair;
    // a second registration replaces the first. messageID >= 0.
    void RegisterMessageCallback(int messageID, MessageCallback callback, const Kavex::Type* parameterType);
    void RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle);
    // Fills the empty entries of this forwarder from a base type's (callback
    // and parameter type as a pair), and the all-messages pair when this one
    // has none.
    void AddBaseMessages(const MessageForwarder& base);

private:
    typedef std::vector<MessageCallback, stl_allocator<MessageCallback, kMemPermanentId>> Callbacks;
    typedef std::vector<const Kavex::Type*, stl_allocator<const Kavex::Type*, kMemPermanentId>> ParameterTypes;

    void GrowTables(size_t length);

    Callbacks m_Callbacks;
    ParameterTypes m_ExpectedParameterTypes; // same length as m_Callbacks
    MessageCallback m_AllMessagesCallback;
    CanHandleMessageCallback m_CanHandleCallback; // set together with m_AllMessagesCallback
};

// Which types handle which messages, and through which function. Classes
// register callbacks in their class initialisation; ResolveCallbacks then
// lets every type inherit its bases' callbacks, checks parameter types and
// stores the answer as one bit per (message ID, runtime type index), laid
// out message-major so that testing many receivers for one message reads one
// row. A callback registered after ResolveCallbacks reaches HandleMessage
// and WillHandleMessage, but not senders that test the bits, until the next
// ResolveCallbacks.
//
// Thread contract: registration, resolution and Cleanup run on the main
// thread at start-up and shutdown; between them the handler is only read,
// from the sending thread, without locks.
class MessageHandler
{
public:
    // Empty: no registry, no forwarders, both counts 0.
    MessageHandler();

    // The engine's handler. Further instances over a private registry and
    // base type work the same way and are independent.
    static MessageHandler* Get() { return &ms_Instance; }

    // Stores both and numbers the messages (MessageIdentifier::CheckIntegrity).
    void Initialize(TypeManager* typeManager, const Kavex::Type* baseType);

    // The type must be numbered and the message numbered. Grows the
    // forwarder table to cover the type and every type derived from the base
    // type; a later registration for the same pair replaces the earlier.
    // parameterType may be null (not checked at resolution).
    void RegisterMessageCallback(const Kavex::Type* type, const MessageIdentifier& message, MessageCallback callback,
                                 const Kavex::Type* parameterType = nullptr);
    void RegisterAllMessagesCallback(const Kavex::Type* type, MessageCallback callback,
                                     CanHandleMessageCallback canHandle);

    // Inheritance, the parameter-type check (an error per mismatch, and that
    // type does not handle the message) and the bit matrix.
    void ResolveCallbacks();

    // The handled bit: a type index or message outside the matrix (also
    // before ResolveCallbacks, or a message never numbered) is not handled.
    bool HasMessageCallback(unsigned typeIndex, const MessageIdentifier& message) const
    {
        const unsigned messageID = static_cast<unsigned>(message.messageID);
        if (typeIndex >= m_TypeCount || messageID >= m_MessageCount)
            return false;
        return m_HandledMessages.test(static_cast<size_t>(messageID) * m_TypeCount + typeIndex);
    }
    // The forwarder's answer for this receiver, without the bit matrix.
    // typeIndex must be within the forwarder table.
    bool WillHandleMessage(void* receiver, unsigned typeIndex, const MessageIdentifier& message) const;

    // Delivers the message to one receiver of the given type when its bit is
    // set, with kMemDefault's allocation root current during the callback,
    // so that what the callback allocates is not charged to the sender.
    // Returns whether the receiver handled it.
    bool DeliverMessage(void* receiver, unsigned typeIndex, const MessageIdentifier& message, MessageData& data) const;

    // messageID must be numbered (below the number of messages).
    const Kavex::Type* MessageIDToParameterType(int messageID) const;
    const MessageIdentifier& MessageIDToMessageIdentifier(int messageID) const;

    // typeIndex must be within the forwarder table.
    const MessageForwarder& GetMessageForwarder(unsigned typeIndex) const;
    size_t GetForwarderCount() const { return m_Forwarders.size(); }
    // The matrix dimensions as of the last ResolveCallbacks.
    unsigned GetTypeCount() const { return m_TypeCount; }
    unsigned GetMessageCount() const { return m_MessageCount; }
    const dynamic_bitset& GetHandledMessages() const { return m_HandledMessages; }

    // Forgets the registry and base type, frees the bits, destroys every
    // forwarder (the table keeps its capacity) and zeroes both counts.
    void Cleanup();

    static MessageHandler ms_Instance;

private:
    typedef std::vector<MessageForwarder, stl_allocator<MessageForwarder, kMemPermanentId>> Forwarders;

    MessageForwarder* PrepareForwarder(const Kavex::Type* type);

    TypeManager* m_TypeManager;
    const Kavex::Type* m_BaseType;
    dynamic_bitset m_HandledMessages; // bit (messageID * m_TypeCount + typeIndex)
    Forwarders m_Forwarders;          // indexed by runtime type index
    unsigned m_TypeCount;
    unsigned m_MessageCount;
};

// True when data carries a value of the message's parameter type (the same
// type record). Senders may test it; the dispatch does not.
bool CheckMessageDataType(int messageID, MessageData& data);

// Delivers the message to this one object, by the runtime type index in its
// flag word, when its type handles the message. Does not consult the
// execution restrictions.
void SendMessageDirect(Object& object, const MessageIdentifier& message, MessageData& data);
