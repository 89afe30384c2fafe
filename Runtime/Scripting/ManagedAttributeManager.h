#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Answers questions about the attributes of script classes by asking the
// engine's managed "AttributeHelperEngine" (through the core scripting
// classes): the default execution order, the required components and the
// class that forbids several instances on one game object. Nothing is
// cached: every query runs the managed method again, on the calling thread
// (attached to the runtime). A managed exception is logged and gives 0 or
// null.
class ManagedAttributeManager
{
public:
    // Create and free the one manager; the engine's start-up (before
    // graphics) and clean-up call them.
    static void InitializeClass();
    static void CleanupClass();

    // "GetDefaultExecutionOrderFor" of the class's type object.
    int GetDefaultExecutionOrder(ScriptingClassPtr klass);
    // "GetRequiredComponents": an array of type objects, or null.
    ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass);
    // The class of the type object "GetParentTypeDisallowingMultipleInclusion"
    // returns; null when it returns null.
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
};

// The manager; null outside InitializeClass ... CleanupClass.
ManagedAttributeManager* GetManagedAttributeManager();

// The three queries without a manager.
int CallManagedGetDefaultExecutionOrder(ScriptingClassPtr klass);
ScriptingArrayPtr CallManagedGetRequiredComponents(ScriptingClassPtr klass);
ScriptingClassPtr CallManagedGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
