#pragma once

namespace Kavex
{
class Type;
}

// Where native types and scripts stand in the wake-up and update order.
//
// Per native type: a custom awake queue (kNoCustomAwakeQueue when it has
// none, so the awake-from-load queue chooses by kind) and a default execution
// order (0 when never set). Per script behaviour: the execution order of its
// script, which the scripting host supplies through the resolver; until a
// resolver is installed every object answers its type's default order.
//
// Settings are made at class initialisation on the main thread and read from
// there afterwards; nothing here locks.
class ExecutionOrderManager
{
public:
    enum
    {
        kNoCustomAwakeQueue = 16
    };

    // Answers true and writes the order when the object is a script
    // behaviour (its script's order, 0 without script); false otherwise.
    typedef bool (*ScriptOrderResolver)(int instanceID, const Kavex::Type* type, int& order);

    // Gives the type a custom awake queue (kNoCustomAwakeQueue for none) and
    // a default order, replacing any earlier setting.
    static void SetDefaultExecutionOrderFor(const Kavex::Type* type, int awakeQueue, int order);
    // The type's custom awake queue, kNoCustomAwakeQueue when none.
    static int GetCustomAwakeFromLoadQueueFor(const Kavex::Type* type);
    // The type's default order, 0 when never set.
    static int GetDefaultExecutionOrderFor(const Kavex::Type* type);
    // For a script behaviour the order of its script, else the type's default.
    static int GetScriptExecutionOrder(int instanceID, const Kavex::Type* type);

    // Installs the resolver (null removes it); returns the previous one.
    static ScriptOrderResolver SetScriptOrderResolver(ScriptOrderResolver resolver);
    // Forgets every per-type setting made after start-up (tests).
    static void RemoveDefaultExecutionOrderFor(const Kavex::Type* type);
};
