#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The AnimationCurve calls of the Math group that native tests reach
// directly: the release is safe to call twice, since it swaps the wrapper's
// field to null before it frees the curve.
void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys);
void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self);
