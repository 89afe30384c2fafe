#pragma once

#include "Runtime/Core/Containers/String.h"

// The player's connection to an editor or profiler on another machine. This
// build has no network transport for it: the connection is made, polled and
// cleaned up at the usual points, but it never listens, never connects and
// never has a peer, so every send goes nowhere and nothing waits.
//
// Main thread only.
class PlayerConnection
{
public:
    // The message a quitting player sends to every peer, without payload.
    static const char* const kApplicationQuitMessage;

    // Makes the connection for a player whose data folder is dataPath.
    // Nothing when it exists already.
    static void Initialize(const core::string& dataPath, bool enableDebugging);
    // Destroys it; nothing when there is none.
    static void Cleanup();
    // The connection; asserts that Initialize ran. IsInitialized tells.
    static PlayerConnection& Get();
    static bool IsInitialized();

    // Services the open connections, then the connect or listen mode.
    void Poll();
    bool IsConnected() const { return false; }
    // The configuration's wait-on-start-up setting ("listen <guid>
    // <debugging> <waitonstartup>"); never set without a configuration.
    bool GetWaitOnStartup() const { return false; }
    // Sends the message with `size` bytes to every peer; false: none heard.
    bool SendToAll(const char* messageId, const void* data, size_t size);
    // Returns once every queued message has been sent.
    void WaitForFinish() {}
    void DisconnectAll() {}

    const core::string& GetDataPath() const { return m_DataPath; }
    // Whether scripts may be debugged: the configuration's debugging
    // setting, or the value given to Initialize when there is none.
    bool IsDebuggingEnabled() const { return m_EnableDebugging; }
    // This player's connection identifier, drawn at random when the
    // connection is made; the script debugger's port derives from it.
    unsigned GetLocalGuid() const { return m_LocalGuid; }
    // How often Poll has run; lets callers see that the loop serviced it.
    unsigned GetPollCount() const { return m_PollCount; }

private:
    PlayerConnection(const core::string& dataPath, bool enableDebugging);

    core::string m_DataPath;
    bool m_EnableDebugging;
    unsigned m_LocalGuid;
    unsigned m_PollCount;
};

// Forwards the log to connected peers; with no peer there is nothing to do.
void InstallPlayerConnectionLogging(bool install);

// The profiler's side of the connection: it has nothing to stream without a
// peer.
class ProfilerConnection
{
public:
    static void Initialize() {}
    static void Cleanup() {}
};
