#include "Runtime/Export/CursorBindings.h"

#include "PlatformDependent/Linux/Cursors.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2.h"

void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ScriptingObjectPtr texture, const Vector2f* hotspot, int mode)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_SetCursor");
    // The texture class is only declared here; the cursors resolve it through
    // their own hooks.
    Texture2D* native = reinterpret_cast<Texture2D*>(Scripting::GetCachedPtrFromScriptingWrapper(texture));
    Cursors::SetCursor(native, hotspot != nullptr ? *hotspot : Vector2f(), mode);
}

bool Cursor_Get_Custom_PropVisible()
{
    ThreadAndSerializationSafeCheck("get_visible");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetShowCursor();
}

void Cursor_Set_Custom_PropVisible(unsigned char visible)
{
    ThreadAndSerializationSafeCheck("set_visible");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(Bindings::FromScriptBool(visible));
}

int Cursor_Get_Custom_PropLockState()
{
    ThreadAndSerializationSafeCheck("get_lockState");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<int>(screen->GetLockCursor()) : 0;
}

void Cursor_Set_Custom_PropLockState(int mode)
{
    ThreadAndSerializationSafeCheck("set_lockState");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(static_cast<CursorLockMode>(mode));
}

void ExportCursorBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Cursor::INTERNAL_CALL_SetCursor",
                                  &Cursor_CUSTOM_INTERNAL_CALL_SetCursor);
    RegisterScriptingInternalCall("KavexEngine.Cursor::get_visible", &Cursor_Get_Custom_PropVisible);
    RegisterScriptingInternalCall("KavexEngine.Cursor::set_visible", &Cursor_Set_Custom_PropVisible);
    RegisterScriptingInternalCall("KavexEngine.Cursor::get_lockState", &Cursor_Get_Custom_PropLockState);
    RegisterScriptingInternalCall("KavexEngine.Cursor::set_lockState", &Cursor_Set_Custom_PropLockState);
}
