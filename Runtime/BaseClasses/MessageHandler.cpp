#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"

// ---------------------------------------------------------------------------
// MessageForwarder

void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    if (MessageCallback callback = GetMessageCallback(messageID))
        callback(receiver, messageID, data);
    else if (m_AllMessagesCallback != nullptr)
        m_AllMessagesCallback(receiver, messageID, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    return m_AllMessagesCallback != nullptr && message.HasOption(MessageIdentifier::kSendToScripts);
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_AllMessagesCallback == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts))
        return false;
    if (m_CanHandleCallback == nullptr)
        return false;
    MessageData empty;
    return m_CanHandleCallback(receiver, message.messageID, empty);
}

MessageCallback MessageForwarder::GetMessageCallback(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_Callbacks.size())
        return nullptr;
    return m_Callbacks[messageID];
}

const Kavex::Type* MessageForwarder::GetExpectedParameterType(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_ExpectedParameterTypes.size())
        return nullptr;
    return m_ExpectedParameterTypes[messageID];
}

void MessageForwarder::GrowTables(size_t length)
{
    if (m_Callbacks.size() < length)
    {
        m_Callbacks.resize(length, nullptr);
        m_ExpectedParameterTypes.resize(length, nullptr);
    }
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback callback,
                                               const Kavex::Type* parameterType)
{
    AssertMsg(messageID >= 0, "a message callback needs a numbered message (MessageHandler::Initialize first)");
    if (messageID < 0)
        return;
    GrowTables(static_cast<size_t>(messageID) + 1);
    m_Callbacks[messageID] = callback;
    m_ExpectedParameterTypes[messageID] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle)
{
    m_AllMessagesCallback = callback;
    m_CanHandleCallback = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    GrowTables(std::max(m_Callbacks.size(), base.m_Callbacks.size()));
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        if (m_Callbacks[i] == nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_ExpectedParameterTypes[i] = base.m_ExpectedParameterTypes[i];
        }
    }
    if (m_AllMessagesCallback == nullptr)
    {
        m_AllMessagesCallback = base.m_AllMessagesCallback;
        m_CanHandleCallback = base.m_CanHandleCallback;
    }
}

// ---------------------------------------------------------------------------
// MessageHandler

MessageHandler MessageHandler::ms_Instance;

MessageHandler::MessageHandler()
    : m_TypeManager(nullptr), m_BaseType(nullptr), m_HandledMessages(kMemPermanent),
      m_Forwarders(stl_allocator<MessageForwarder, kMemPermanentId>(get_current_allocation_root_reference_internal())),
      m_TypeCount(0), m_MessageCount(0)
{
}

void MessageHandler::Initialize(TypeManager* typeManager, const Kavex::Type* baseType)
{
    m_TypeManager = typeManager;
    m_BaseType = baseType;
    MessageIdentifier::CheckIntegrity();
}

MessageForwarder* MessageHandler::PrepareForwarder(const Kavex::Type* type)
{
    AssertMsg(type != nullptr, "a message callback needs a type");
    if (type == nullptr)
        return nullptr;
    const uint32_t typeIndex = type->GetRuntimeTypeIndex();
    AssertMsg(typeIndex < RTTI::kMaxRuntimeTypeCount, "a message callback needs a numbered type");
    if (typeIndex >= RTTI::kMaxRuntimeTypeCount)
        return nullptr;

    // One forwarder per type below the base type once anything registers,
    // whether or not that type registers itself.
    size_t length = static_cast<size_t>(typeIndex) + 1;
    if (m_BaseType != nullptr && m_BaseType->GetDescendantCount() != 0)
        length =
            std::max(length, static_cast<size_t>(m_BaseType->GetRuntimeTypeIndex()) + m_BaseType->GetDescendantCount());
    if (m_Forwarders.size() < length)
        m_Forwarders.resize(length);
    return &m_Forwarders[typeIndex];
}

void MessageHandler::RegisterMessageCallback(const Kavex::Type* type, const MessageIdentifier& message,
                                             MessageCallback callback, const Kavex::Type* parameterType)
{
    if (MessageForwarder* forwarder = PrepareForwarder(type))
        forwarder->RegisterMessageCallback(message.messageID, callback, parameterType);
}

void MessageHandler::RegisterAllMessagesCallback(const Kavex::Type* type, MessageCallback callback,
                                                 CanHandleMessageCallback canHandle)
{
    if (MessageForwarder* forwarder = PrepareForwarder(type))
        forwarder->RegisterAllMessagesCallback(callback, canHandle);
}

static ProfilerInformation gMessageHandlerResolveCallbacks("MessageHandler ResolveCallbacks", kProfilerScripts,
                                                           ProfilerInformation::kNone);

void MessageHandler::ResolveCallbacks()
{
    PROFILER_AUTO(&gMessageHandlerResolveCallbacks);

    // Every type walks its whole base chain, nearest base first, and only
    // empty entries are filled: a type ends with its own callback, else the
    // nearest base's.
    if (m_TypeManager != nullptr)
    {
        const size_t numbered = std::min<size_t>(m_Forwarders.size(), m_TypeManager->GetRuntimeTypeCount());
        for (size_t i = 0; i < numbered; ++i)
        {
            const RTTI* type = m_TypeManager->RuntimeTypeIndexToRTTI(static_cast<uint32_t>(i));
            if (type == nullptr)
                continue;
            for (const RTTI* base = type->base; base != nullptr; base = base->base)
            {
                const uint32_t baseIndex = base->derivedFromInfo.typeIndex;
                if (baseIndex < m_Forwarders.size() && baseIndex != i)
                    m_Forwarders[i].AddBaseMessages(m_Forwarders[baseIndex]);
            }
        }
    }

    const MessageIdentifier::RegisteredMessages* messages = MessageIdentifier::GetRegisteredMessages();
    m_MessageCount = messages != nullptr ? static_cast<unsigned>(messages->size()) : 0;
    m_TypeCount = static_cast<unsigned>(m_Forwarders.size());
    m_HandledMessages.resize(static_cast<size_t>(m_MessageCount) * m_TypeCount, false);

    for (unsigned t = 0; t < m_TypeCount; ++t)
    {
        const MessageForwarder& forwarder = m_Forwarders[t];
        for (unsigned m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = *(*messages)[m];
            const bool ownEntry = forwarder.GetMessageCallback(static_cast<int>(m)) != nullptr;
            bool handled = ownEntry || (forwarder.GetAllMessagesCallback() != nullptr &&
                                        message.HasOption(MessageIdentifier::kSendToScripts));
            const Kavex::Type* expected = forwarder.GetExpectedParameterType(static_cast<int>(m));
            if (handled && expected != nullptr && expected != message.parameterType)
            {
                char text[4096];
                snprintf(text, sizeof(text),
                         "The message: %s in the class with type index: %d uses a parameter type that is different "
                         "from the message's parameter type: %s != %s.",
                         message.messageName, static_cast<int>(t), expected->GetName(),
                         message.parameterType != nullptr ? message.parameterType->GetName() : "null");
                ErrorString(text);
                handled = false;
            }
            m_HandledMessages.set(static_cast<size_t>(m) * m_TypeCount + t, handled);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, unsigned typeIndex, const MessageIdentifier& message) const
{
    AssertMsg(typeIndex < m_Forwarders.size(), "the type index is beyond the forwarder table");
    if (typeIndex >= m_Forwarders.size())
        return false;
    return m_Forwarders[typeIndex].WillHandleMessage(receiver, message);
}

bool MessageHandler::DeliverMessage(void* receiver, unsigned typeIndex, const MessageIdentifier& message,
                                    MessageData& data) const
{
    if (!HasMessageCallback(typeIndex, message))
        return false;
    // The matrix is never wider than the forwarder table: the table only
    // grows between resolutions, and Cleanup empties both.
    Assert(typeIndex < m_Forwarders.size());
    const bool pushed = push_allocation_root(kMemDefault, false);
    m_Forwarders[typeIndex].HandleMessage(receiver, message.messageID, data);
    if (pushed)
        pop_allocation_root();
    return true;
}

const Kavex::Type* MessageHandler::MessageIDToParameterType(int messageID) const
{
    return MessageIDToMessageIdentifier(messageID).parameterType;
}

const MessageIdentifier& MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    const MessageIdentifier::RegisteredMessages* messages = MessageIdentifier::GetRegisteredMessages();
    AssertMsg(messages != nullptr && messageID >= 0 && static_cast<size_t>(messageID) < messages->size(),
              "the message ID is not numbered");
    return *(*messages)[messageID];
}

const MessageForwarder& MessageHandler::GetMessageForwarder(unsigned typeIndex) const
{
    AssertMsg(typeIndex < m_Forwarders.size(), "the type index is beyond the forwarder table");
    return m_Forwarders[typeIndex];
}

void MessageHandler::Cleanup()
{
    m_TypeManager = nullptr;
    m_BaseType = nullptr;
    m_HandledMessages.resize(0);
    m_Forwarders.clear();
    m_TypeCount = 0;
    m_MessageCount = 0;
}

// ---------------------------------------------------------------------------

bool CheckMessageDataType(int messageID, MessageData& data)
{
    return MessageHandler::Get()->MessageIDToParameterType(messageID) == data.type;
}

void SendMessageDirect(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler::Get()->DeliverMessage(&object, object.GetRuntimeTypeIndex(), message, data);
}
