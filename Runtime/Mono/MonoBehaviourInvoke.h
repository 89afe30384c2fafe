#pragma once

#include "Runtime/GameCode/CallObjectState.h"

class ICallString;
class MonoBehaviour;
class Object;

// Calls of a behaviour's parameterless methods by name after a delay, once
// or at a rate, as the script API's Invoke family asks. Each request is a
// delayed call on the behaviour carrying a runtime-allocated UTF-8 copy of
// the name; the call runs whether or not the behaviour is enabled, and the
// requests of a destroyed behaviour are dropped with their names. Main
// thread only.

// Schedules the named method `time` seconds from now, then every
// `repeatRate` seconds unless the rate is 0. A rate that is neither 0 nor
// above 0.00001 (negative, NaN included) raises a managed exception into
// the calling script and schedules nothing.
void InvokeDelayed(MonoBehaviour& behaviour, ICallString& methodName, float time, float repeatRate);
// Cancels the behaviour's pending requests of exactly that name.
void CancelInvoke(MonoBehaviour& behaviour, ICallString& methodName);
// Cancels every pending request of the behaviour.
void CancelInvoke(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, ICallString& methodName);

// The delayed-call callback, clean-up and matcher of the requests.
CallObjectState ForwardInvokeDelayed(Object* object, void* methodName);
CallObjectState ForwardInvokeDelayedCleanup(void* methodName);
bool ShouldCancelInvoke(void* a, void* b);
