#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the script classes that wrap a native value
// (Gradient): their constructors store a new native value in
// the wrapper's first field (m_Ptr), their finalizers free it.
void Gradient_CUSTOM_Init(ScriptingObjectPtr self);
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportNativeValueBindings();
