#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

// The base of the engine's settings and services that exist once: global
// managers once per program (loaded from the global managers file at
// start-up), level managers once per scene. Every manager is reached
// through its slot of the manager context (ManagerContext.h).
class GameManager : public Object
{
    KAVEX_DECLARE_OBJECT(GameManager, Object);

public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    // Empties every slot of the manager context that holds this manager, so
    // a destroyed manager is never reached through the context.
    void MainThreadCleanup() override;

    // Whether the manager goes with the scene's managers into a build.
    virtual bool ShouldWriteForBuild() const { return true; }
    // Hooks of the legacy networking managers; nothing by default.
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}

    void ThreadedCleanup() {}

protected:
    ~GameManager() override {}
};

// The stored forms of both manager kinds below are empty (a concrete
// manager stores its own fields): the type tree is a "Base" node named
// after the kind, the tolerant reader opens that node, the stream readers
// only charge what they allocate to the manager, and the writer and the
// reference remapper visit nothing.
#define KAVEX_DECLARE_MANAGER_KIND_TRANSFERS()                                         \
public:                                                                                \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;       \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;        \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;                \
    void VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer) override;         \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;         \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;                   \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;        \
                                                                                       \
private:

// Managers that exist once per program (slots 0 to 23 of the context).
class GlobalGameManager : public GameManager
{
    KAVEX_DECLARE_OBJECT(GlobalGameManager, GameManager);
    KAVEX_DECLARE_MANAGER_KIND_TRANSFERS();

public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    // The class name of the manager's type ("TagManager"); managers have
    // no names of their own.
    const char* GetName() const override;

    void ThreadedCleanup() {}

protected:
    ~GlobalGameManager() override {}
};

// Managers that come with each scene (slots 24 to 27 of the context).
class LevelGameManager : public GameManager
{
    KAVEX_DECLARE_OBJECT(LevelGameManager, GameManager);
    KAVEX_DECLARE_MANAGER_KIND_TRANSFERS();

public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    const char* GetName() const override;

    void ThreadedCleanup() {}

protected:
    ~LevelGameManager() override {}
};
