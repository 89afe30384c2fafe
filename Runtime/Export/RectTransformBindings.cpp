#include "Runtime/Export/RectTransformBindings.h"

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
// Out-pointers and references the runtime hands over are never null; a
// reflection call can pass one.
void RaiseIfNoValue(const void* value)
{
    if (value == nullptr)
        Scripting::RaiseArgumentNullException("value");
}

UI::RectTransform& RectOrRaise(ScriptingObjectPtr self)
{
    return Bindings::GetSelfOrRaise<UI::RectTransform>(self);
}

typedef Vector2f (UI::RectTransform::*LayoutGetter)() const;
typedef void (UI::RectTransform::*LayoutSetter)(const Vector2f&);

void GetLayoutValue(const char* member, LayoutGetter get, ScriptingObjectPtr self, Vector2f* value)
{
    ThreadAndSerializationSafeCheck(member);
    UI::RectTransform& rect = RectOrRaise(self);
    RaiseIfNoValue(value);
    *value = (rect.*get)();
}

void SetLayoutValue(const char* member, LayoutSetter set, ScriptingObjectPtr self, const Vector2f& value)
{
    ThreadAndSerializationSafeCheck(member);
    UI::RectTransform& rect = RectOrRaise(self);
    RaiseIfNoValue(&value);
    (rect.*set)(value);
}
} // namespace

bool DrivenRectTransformTracker_CUSTOM_CanRecordModifications()
{
    ThreadAndSerializationSafeCheck("CanRecordModifications");
    return true;
}

void RectTransform_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_rect");
    UI::RectTransform& rect = RectOrRaise(self);
    RaiseIfNoValue(value);
    *value = rect.GetRect();
}

#define KAVEX_RECT_LAYOUT_BINDINGS(name, Name)                                                    \
    void RectTransform_CUSTOM_INTERNAL_get_##name(ScriptingObjectPtr self, Vector2f* value)       \
    {                                                                                             \
        GetLayoutValue("INTERNAL_get_" #name, &UI::RectTransform::Get##Name, self, value);        \
    }                                                                                             \
    void RectTransform_CUSTOM_INTERNAL_set_##name(ScriptingObjectPtr self, const Vector2f& value) \
    {                                                                                             \
        SetLayoutValue("INTERNAL_set_" #name, &UI::RectTransform::Set##Name, self, value);        \
    }

KAVEX_RECT_LAYOUT_BINDINGS(anchorMin, AnchorMin)
KAVEX_RECT_LAYOUT_BINDINGS(anchorMax, AnchorMax)
KAVEX_RECT_LAYOUT_BINDINGS(anchoredPosition, AnchoredPosition)
KAVEX_RECT_LAYOUT_BINDINGS(sizeDelta, SizeDelta)
KAVEX_RECT_LAYOUT_BINDINGS(pivot, Pivot)

#undef KAVEX_RECT_LAYOUT_BINDINGS

ScriptingObjectPtr RectTransform_Get_Custom_PropDrivenByObject(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_drivenByObject");
    UI::RectTransform& rect = RectOrRaise(self);
    return Scripting::ScriptingWrapperFor(const_cast<Object*>(rect.GetDrivenByObject()));
}

void RectTransform_Set_Custom_PropDrivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    ThreadAndSerializationSafeCheck("set_drivenByObject");
    UI::RectTransform& rect = RectOrRaise(self);
    rect.SetDrivenByObject(Bindings::GetObjectArgument<Object>(value));
}

int RectTransform_Get_Custom_PropDrivenProperties(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_drivenProperties");
    return RectOrRaise(self).GetDrivenProperties();
}

void RectTransform_Set_Custom_PropDrivenProperties(ScriptingObjectPtr self, int value)
{
    ThreadAndSerializationSafeCheck("set_drivenProperties");
    RectOrRaise(self).SetDrivenProperties(static_cast<UI::RectTransform::DrivenProperties>(value));
}

void ExportRectTransformBindings()
{
    RegisterScriptingInternalCall("KavexEngine.DrivenRectTransformTracker::CanRecordModifications",
                                  &DrivenRectTransformTracker_CUSTOM_CanRecordModifications);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_rect",
                                  &RectTransform_CUSTOM_INTERNAL_get_rect);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_anchorMin",
                                  &RectTransform_CUSTOM_INTERNAL_get_anchorMin);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_set_anchorMin",
                                  &RectTransform_CUSTOM_INTERNAL_set_anchorMin);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_anchorMax",
                                  &RectTransform_CUSTOM_INTERNAL_get_anchorMax);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_set_anchorMax",
                                  &RectTransform_CUSTOM_INTERNAL_set_anchorMax);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_anchoredPosition",
                                  &RectTransform_CUSTOM_INTERNAL_get_anchoredPosition);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_set_anchoredPosition",
                                  &RectTransform_CUSTOM_INTERNAL_set_anchoredPosition);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_sizeDelta",
                                  &RectTransform_CUSTOM_INTERNAL_get_sizeDelta);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_set_sizeDelta",
                                  &RectTransform_CUSTOM_INTERNAL_set_sizeDelta);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_get_pivot",
                                  &RectTransform_CUSTOM_INTERNAL_get_pivot);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::INTERNAL_set_pivot",
                                  &RectTransform_CUSTOM_INTERNAL_set_pivot);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::get_drivenByObject",
                                  &RectTransform_Get_Custom_PropDrivenByObject);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::set_drivenByObject",
                                  &RectTransform_Set_Custom_PropDrivenByObject);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::get_drivenProperties",
                                  &RectTransform_Get_Custom_PropDrivenProperties);
    RegisterScriptingInternalCall("KavexEngine.RectTransform::set_drivenProperties",
                                  &RectTransform_Set_Custom_PropDrivenProperties);
}
