#pragma once

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The behaviour that runs a script. Until the managed side exists this is
// its native part only: no script, no class, no managed instance. It joins
// each of the three update managers whose method its script defines
// (GetScriptUpdateMethods), one list node per manager, under its script's
// execution order (ExecutionOrderManager::GetScriptExecutionOrder), and
// forwards the managers' calls to the script's methods (native overrides of
// Update, FixedUpdate and LateUpdate stand for them).
//
// Main thread only.
class MonoBehaviour : public Behaviour
{
    KAVEX_DECLARE_OBJECT(MonoBehaviour, Behaviour);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // The script methods that make a behaviour join a manager.
    enum ScriptUpdateMethod : uint32_t
    {
        kNoScriptUpdateMethods = 0,
        kScriptUpdate = 1u << 0,
        kScriptFixedUpdate = 1u << 1,
        kScriptLateUpdate = 1u << 2
    };

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    // Marks the behaviour as being destroyed, before anything is destroyed.
    void WillDestroyComponent() override;
    bool IsDestroying() const { return m_IsDestroying; }

    // The script's managed class; null without a script (always, here).
    ScriptingClassPtr GetClass() const { return nullptr; }
    // The instance ID of the script asset, 0 for none; set by the reader.
    int GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int instanceID) { m_ScriptInstanceID = instanceID; }
    // The script's class name, empty without a script.
    const char* GetScriptClassName() const { return ""; }

    // The manager nodes, for tests and diagnostics.
    bool IsInUpdateList() const { return m_UpdateNode.is_linked(); }
    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.is_linked(); }
    bool IsInLateUpdateList() const { return m_LateUpdateNode.is_linked(); }

    void ThreadedCleanup() {}

protected:
    ~MonoBehaviour() override;

    // Which of Update, FixedUpdate and LateUpdate the script defines (bits
    // of ScriptUpdateMethod); none without a script. Asked each time the
    // behaviour joins the managers.
    virtual uint32_t GetScriptUpdateMethods() const { return kNoScriptUpdateMethods; }

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    int m_ScriptInstanceID;
    bool m_IsDestroying;
};
