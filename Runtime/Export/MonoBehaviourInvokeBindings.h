#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the script class MonoBehaviour (core module) that
// call its methods by name later: Invoke, InvokeRepeating, CancelInvoke and
// IsInvoking. Each runs the thread and serialization check under its
// script-side name; a wrapper without its native behaviour raises a
// NullReferenceException.

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time);
void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time,
                                          float repeatRate);
void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName);
void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self);
bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName);
bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportMonoBehaviourInvokeBindings();
