#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// KavexEngine.RectTransform's 15 calls and DrivenRectTransformTracker's one,
// registered by ExportRectTransformBindings. Main thread; every instance
// call raises a NullReferenceException for a destroyed rect transform.
// Vectors cross as two floats, by pointer for the getters and by reference
// for the setters.
//
// A layout setter stores the value and lays out the rect transform and its
// children, unless both components lie within ten units in the last place
// of the stored ones (+0 and -0 count as equal).

// Always true after the thread check: the player records nothing.
bool DrivenRectTransformTracker_CUSTOM_CanRecordModifications();

void RectTransform_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value);
void RectTransform_CUSTOM_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f& value);
// The object that drives the layout; the player keeps none, so null.
ScriptingObjectPtr RectTransform_Get_Custom_PropDrivenByObject(ScriptingObjectPtr self);
void RectTransform_Set_Custom_PropDrivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr value);
// The driven properties' bits; the player keeps none, so 0.
int RectTransform_Get_Custom_PropDrivenProperties(ScriptingObjectPtr self);
void RectTransform_Set_Custom_PropDrivenProperties(ScriptingObjectPtr self, int value);
