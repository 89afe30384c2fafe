#include "Runtime/Network/PlayerConnection.h"

#include <random>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

const char* const PlayerConnection::kApplicationQuitMessage = "ApplicationQuit";

namespace
{
PlayerConnection* s_PlayerConnection = nullptr;
}

PlayerConnection::PlayerConnection(const core::string& dataPath, bool enableDebugging)
    : m_DataPath(dataPath), m_EnableDebugging(enableDebugging), m_LocalGuid(std::random_device()()), m_PollCount(0)
{
}

void PlayerConnection::Initialize(const core::string& dataPath, bool enableDebugging)
{
    if (s_PlayerConnection != nullptr)
        return;
    s_PlayerConnection = KAVEX_NEW(PlayerConnection, kMemNetwork)(dataPath, enableDebugging);
}

void PlayerConnection::Cleanup()
{
    if (s_PlayerConnection == nullptr)
        return;
    KAVEX_DELETE(s_PlayerConnection, kMemNetwork);
    s_PlayerConnection = nullptr;
}

PlayerConnection& PlayerConnection::Get()
{
    AssertMsg(s_PlayerConnection != nullptr, "the player connection is not initialised");
    return *s_PlayerConnection;
}

bool PlayerConnection::IsInitialized()
{
    return s_PlayerConnection != nullptr;
}

void PlayerConnection::Poll()
{
    ++m_PollCount;
}

bool PlayerConnection::SendToAll(const char* messageId, const void* data, size_t size)
{
    (void)messageId;
    (void)data;
    (void)size;
    return false;
}

void InstallPlayerConnectionLogging(bool install)
{
    (void)install;
}
