#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;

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
    // Tells a script object that is destroyed outside its game object's
    // destruction (engine shutdown) that it is going; marks it destroying.
    void WillDestroyScriptableObject() { m_IsDestroying = true; }

    // The script's managed class; null without a script. Nothing produces
    // a class until the scripting runtime exists, so this stays null.
    ScriptingClassPtr GetClass() const { return m_Class; }
    // Give the behaviour a script asset, or a class. With the managed side
    // these may run script code (and destroy the behaviour); here they only
    // record what they are given.
    void SetScript(MonoScript* script) { m_Script = script; }
    void SetClass(ScriptingClassPtr klass) { m_Class = klass; }
    MonoScript* GetScript() const { return m_Script; }
    // The instance ID of the script asset, 0 for none; set by the reader.
    int GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int instanceID) { m_ScriptInstanceID = instanceID; }
    // The script's class name and its namespace-qualified name; empty
    // without a script (always, here).
    core::string GetScriptClassName() const { return core::string(); }
    core::string GetScriptFullClassName() const { return core::string(); }
    // The script cache's kind of class (0 script component, 1 and 2
    // scriptable objects, negative when invalid); -1 without a cache, which
    // is always the case here.
    int GetScriptType() const { return -1; }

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
    MonoScript* m_Script;
    ScriptingClassPtr m_Class;
    int m_ScriptInstanceID;
    bool m_IsDestroying;
};
